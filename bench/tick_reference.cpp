// tick_reference: the least a panel like ORBITON's must ask of the system on
// each tick, and nothing else, to measure orbiton.exe against (see
// tick_cost.sh, requests.sh and startup_cost.sh).
//
//   tick_reference.exe [STOPMODE [TIMER]]   as the program's "stopmode" (1)
//                                           and "timer" (50 ms)
//
// Every tick, in the program's order:
// - in stop modes 2 and 3, the CapsLock state (GetKeyState, read a second
//   time when it changed); a change pauses or resumes as there;
// - while not paused, IsIconic, and while not minimised the activity dot on
//   the window's own device context: five pixels restored, five read, five
//   drawn;
// - the cursor position, and the four button-state reads (GetKeyState and
//   GetAsyncKeyState, right and left) on the ticks on which the tracker
//   samples the buttons: moving ticks inside a chain whose guard holds.
//   Which ticks those are is the tracker's decision, so the program's own
//   CircleTracker makes it here, over the default settings (those of
//   orbiton.exe without stored gestures) with the given period and the
//   default timeout in ticks of it, reading the keys through the
//   system; a completed circle is accepted as the program must accept one
//   (the walk from the panel for an open "確認" box, the size test, the beep
//   when it is on) and then runs nothing, as every slot of orbiton.exe
//   without stored gestures;
// - a tick that ends early or whose cursor did not move goes on to
//   DefWindowProcA.
// No picture, no registry, no sound: the window paints nothing but its class
// background.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "actions/action_runner.h"
#include "gesture/circle_tracker.h"
#include "gesture/gesture_acceptance.h"
#include "settings/config_model.h"
#include "shell/panel_face.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr COLORREF kDotColour = 0x0000FFFF;
constexpr int kTitleCapacity = 80;  // the program's title buffer for window searches
constexpr POINT kCross[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The button reads go straight to the system; the tracker never moves the cursor.
struct SystemKeys final : orbiton::Input {
    int16_t getKeyState(int virtualKey) override { return GetKeyState(virtualKey); }
    int16_t getAsyncKeyState(int virtualKey) override { return GetAsyncKeyState(virtualKey); }
    bool getCursorPos(orbiton::Point&) override { return false; }
    bool setCursorPos(int32_t, int32_t) override { return false; }
};

// Acceptance's own calls, and no action.
struct AcceptOnly final : orbiton::GestureSink {
    HWND panel = nullptr;
    const orbiton::ConfigModel* model = nullptr;
    void onGesture(const orbiton::GestureEvent& event) override {
        if (confirmBoxOpen()) return;
        if (orbiton::isTooSmall(event, model->settings.minRadius)) return;
        if (model->settings.beep) MessageBeep(MB_OK);
    }
    // The panel and the windows below it, then the panel and those above it.
    bool confirmBoxOpen() const {
        const size_t length = std::strlen(orbiton::kConfirmCaption);
        for (UINT relation : {GW_HWNDNEXT, GW_HWNDPREV}) {
            for (HWND w = panel; w != nullptr; w = GetWindow(w, relation)) {
                char title[kTitleCapacity];
                GetWindowTextA(w, title, kTitleCapacity);
                title[kTitleCapacity - 1] = '\0';
                if (std::strncmp(orbiton::kConfirmCaption, title, length) == 0) return true;
            }
        }
        return false;
    }
};

struct Reference {
    int stopMode = 1;
    bool paused = false;
    SHORT lastCaps = 0;
    int dotIndex = 0;
    COLORREF saved[5] = {0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0};
    orbiton::ConfigModel model;
    orbiton::CircleTracker tracker;
    SystemKeys keys;
    AcceptOnly accept;
};

Reference* gReference = nullptr;

// False when the tick ends here (CapsLock held down).
bool checkCapsLock(Reference& r) {
    SHORT s = GetKeyState(VK_CAPITAL);
    if (s == r.lastCaps) return true;
    s = GetKeyState(VK_CAPITAL);
    if (s < 0) return false;
    r.lastCaps = s;
    r.paused = r.stopMode == 2 ? s != 1 : s != 0;
    return true;
}

void stepDot(Reference& r, HWND w) {
    if (IsIconic(w)) return;
    HDC dc = GetDC(w);
    orbiton::Point at = orbiton::kDotPath[r.dotIndex];
    for (int i = 0; i < 5; ++i) SetPixel(dc, at.x + kCross[i].x, at.y + kCross[i].y, r.saved[i]);
    r.dotIndex = (r.dotIndex + 1) % 16;
    at = orbiton::kDotPath[r.dotIndex];
    for (int i = 0; i < 5; ++i) r.saved[i] = GetPixel(dc, at.x + kCross[i].x, at.y + kCross[i].y);
    for (int i = 0; i < 5; ++i) SetPixel(dc, at.x + kCross[i].x, at.y + kCross[i].y, kDotColour);
    ReleaseDC(w, dc);
}

LRESULT onTick(Reference& r, HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (r.stopMode > 1 && !checkCapsLock(r)) return DefWindowProcA(w, msg, wParam, lParam);
    if (r.paused) return DefWindowProcA(w, msg, wParam, lParam);
    stepDot(r, w);
    POINT p;
    orbiton::Point cursor = r.tracker.previous;
    if (GetCursorPos(&p)) cursor = {p.x, p.y};
    const bool moved = cursor != r.tracker.previous;
    r.tracker.onSample(cursor, r.keys, r.model, r.accept);
    if (!moved) return DefWindowProcA(w, msg, wParam, lParam);
    return 0;
}

LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER: return onTick(*gReference, w, msg, wParam, lParam);
    case WM_DESTROY:
        KillTimer(w, kTimerId);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(w, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    Reference reference;
    char* rest = commandLine;
    reference.stopMode = static_cast<int>(std::strtol(commandLine, &rest, 10));
    if (reference.stopMode < 1) reference.stopMode = 1;
    // The period and the timeout in ticks of it, as the program's load makes them.
    const long tickMs = std::strtol(rest, nullptr, 10);
    if (tickMs > 0) reference.model.settings.tickMs = static_cast<int32_t>(tickMs);
    reference.model.settings.timeoutTicks =
        orbiton::timeoutTicksFor(orbiton::kDefaultTimeoutMs, reference.model.settings.tickMs);
    gReference = &reference;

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
    reference.accept.panel = w;
    reference.accept.model = &reference.model;
    SetTimer(w, kTimerId, static_cast<UINT>(reference.model.settings.tickMs), nullptr);
    ShowWindow(w, showCommand);
    UpdateWindow(w);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
