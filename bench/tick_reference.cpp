// tick_reference: the least a panel like ORBITON's must ask of the system on
// each tick, and nothing else, to measure orbiton.exe against (see
// tick_cost.sh).
//
// Every 50 ms: the cursor position; the four button-state reads of a tick
// on which the tracker samples the buttons (GetKeyState, GetAsyncKeyState,
// right and left); IsIconic; and while not minimised the activity dot on
// the window's own device context: five pixels restored, five read, five
// drawn. No gesture logic, no picture: the window paints nothing but its
// class background.
#include <windows.h>

#include "shell/panel_face.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTickMs = 50;
constexpr COLORREF kDotColour = 0x0000FFFF;
constexpr POINT kCross[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

int gDotIndex = 0;
COLORREF gSaved[5] = {0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0};
// What the reads give, kept so that they are not optimised away.
volatile LONG gSink = 0;

void onTick(HWND w) {
    POINT cursor;
    GetCursorPos(&cursor);
    const SHORT buttons = GetKeyState(VK_RBUTTON) | GetKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON) |
                          GetAsyncKeyState(VK_LBUTTON);
    gSink = gSink + cursor.x + cursor.y + buttons;
    if (IsIconic(w)) return;
    HDC dc = GetDC(w);
    orbiton::Point at = orbiton::kDotPath[gDotIndex];
    for (int i = 0; i < 5; ++i) SetPixel(dc, at.x + kCross[i].x, at.y + kCross[i].y, gSaved[i]);
    gDotIndex = (gDotIndex + 1) % 16;
    at = orbiton::kDotPath[gDotIndex];
    for (int i = 0; i < 5; ++i) gSaved[i] = GetPixel(dc, at.x + kCross[i].x, at.y + kCross[i].y);
    for (int i = 0; i < 5; ++i) SetPixel(dc, at.x + kCross[i].x, at.y + kCross[i].y, kDotColour);
    ReleaseDC(w, dc);
}

LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER: onTick(w); return 0;
    case WM_DESTROY:
        KillTimer(w, kTimerId);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(w, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "OrbitonTickReference";
    RegisterClassA(&wc);
    // The panel's style and size, away from the panel (which takes the
    // first default place) so that neither covers the other.
    HWND w = CreateWindowExA(0, wc.lpszClassName, "tick reference",
                             WS_VISIBLE | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX, 400, 100, 200,
                             GetSystemMetrics(SM_CYCAPTION) + 100, nullptr, nullptr, instance, nullptr);
    SetTimer(w, kTimerId, kTickMs, nullptr);
    ShowWindow(w, showCommand);
    UpdateWindow(w);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
