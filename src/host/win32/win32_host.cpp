#include "host/win32/win32_host.h"

#include <windows.h>
#include <ime.h>
#include <mmsystem.h>

// mmsystem.h maps this name to its ANSI form; the seam member has the plain name.
#undef mciSendString

namespace orbiton {

// The seam's constants are the SDK's.
static_assert(KEY_ALL_ACCESS_ == KEY_ALL_ACCESS);
static_assert(REG_OPTION_NON_VOLATILE_ == REG_OPTION_NON_VOLATILE);
static_assert(REG_SZ_ == REG_SZ);
static_assert(ERROR_SUCCESS_ == ERROR_SUCCESS);
static_assert(ERROR_FILE_NOT_FOUND_ == ERROR_FILE_NOT_FOUND);
static_assert(ERROR_MORE_DATA_ == ERROR_MORE_DATA);
static_assert(VK_LBUTTON_ == VK_LBUTTON && VK_RBUTTON_ == VK_RBUTTON);
static_assert(VK_RETURN_ == VK_RETURN && VK_CAPITAL_ == VK_CAPITAL);
static_assert(GW_HWNDNEXT_ == GW_HWNDNEXT && GW_HWNDPREV_ == GW_HWNDPREV);
static_assert(SW_HIDE_ == SW_HIDE && SW_SHOWNORMAL_ == SW_SHOWNORMAL);
static_assert(SW_SHOWMAXIMIZED_ == SW_SHOWMAXIMIZED && SW_MINIMIZE_ == SW_MINIMIZE);
static_assert(WM_DESTROY_ == WM_DESTROY && WM_PAINT_ == WM_PAINT && WM_CLOSE_ == WM_CLOSE);
static_assert(WM_QUIT_ == WM_QUIT && WM_ERASEBKGND_ == WM_ERASEBKGND && WM_ACTIVATE_ == WM_ACTIVATE);
static_assert(WM_SETTEXT_ == WM_SETTEXT && WM_COMMAND_ == WM_COMMAND);
static_assert(WM_KEYDOWN_ == WM_KEYDOWN && WM_KEYUP_ == WM_KEYUP);
static_assert(WM_SYSKEYDOWN_ == WM_SYSKEYDOWN && WM_SYSKEYUP_ == WM_SYSKEYUP);
static_assert(WM_SYSCOMMAND_ == WM_SYSCOMMAND && WM_TIMER_ == WM_TIMER);
static_assert(WM_NCRBUTTONDOWN_ == WM_NCRBUTTONDOWN && WM_LBUTTONDOWN_ == WM_LBUTTONDOWN);
static_assert(WM_LBUTTONUP_ == WM_LBUTTONUP && WM_LBUTTONDBLCLK_ == WM_LBUTTONDBLCLK);
static_assert(WM_USER_ == WM_USER && LB_SETCURSEL_ == LB_SETCURSEL && SC_SCREENSAVE_ == SC_SCREENSAVE);
static_assert(MB_OK_ == MB_OK && MB_OKCANCEL_ == MB_OKCANCEL);
static_assert(MB_ICONERROR_ == MB_ICONERROR && MB_ICONQUESTION_ == MB_ICONQUESTION);
static_assert(IDOK_ == IDOK && IDCANCEL_ == IDCANCEL);
static_assert(SWP_NOSIZE_ == SWP_NOSIZE && SWP_NOMOVE_ == SWP_NOMOVE && SWP_NOACTIVATE_ == SWP_NOACTIVATE);
static_assert(EWX_LOGOFF_ == EWX_LOGOFF && EWX_SHUTDOWN_ == EWX_SHUTDOWN && EWX_REBOOT_ == EWX_REBOOT);
static_assert(GMEM_MOVEABLE_ == GMEM_MOVEABLE && GMEM_DDESHARE_ == GMEM_DDESHARE);
static_assert(VER_PLATFORM_WIN32s_ == VER_PLATFORM_WIN32s);
static_assert(VER_PLATFORM_WIN32_WINDOWS_ == VER_PLATFORM_WIN32_WINDOWS);
static_assert(VER_PLATFORM_WIN32_NT_ == VER_PLATFORM_WIN32_NT);
static_assert(SM_CXSCREEN_ == SM_CXSCREEN && SM_CYSCREEN_ == SM_CYSCREEN && SM_CYCAPTION_ == SM_CYCAPTION);
static_assert(CS_VREDRAW_ == CS_VREDRAW && CS_HREDRAW_ == CS_HREDRAW);
static_assert(WS_VISIBLE_ == WS_VISIBLE && WS_BORDER_ == WS_BORDER);
static_assert(WS_SYSMENU_ == WS_SYSMENU && WS_MINIMIZEBOX_ == WS_MINIMIZEBOX);
static_assert(CW_USEDEFAULT_ == CW_USEDEFAULT && WHITE_BRUSH_ == WHITE_BRUSH);
static_assert(SRCCOPY_ == SRCCOPY);
static_assert(KF_ALTDOWN_ == KF_ALTDOWN);
static_assert(IME_SETOPEN_ == IME_SETOPEN && IME_GETOPEN_ == IME_GETOPEN);
static_assert(sizeof(ImeStruct) == sizeof(IMESTRUCT) && alignof(ImeStruct) == alignof(IMESTRUCT));
static_assert(sizeof(void*) != 4 || sizeof(ImeStruct) == 32, "the 32-byte request of the 32-bit system");
static_assert(offsetof(ImeStruct, fnc) == offsetof(IMESTRUCT, fnc));
static_assert(offsetof(ImeStruct, wParam) == offsetof(IMESTRUCT, wParam));
static_assert(offsetof(ImeStruct, wCount) == offsetof(IMESTRUCT, wCount));
static_assert(offsetof(ImeStruct, dchSource) == offsetof(IMESTRUCT, dchSource));
static_assert(offsetof(ImeStruct, dchDest) == offsetof(IMESTRUCT, dchDest));
static_assert(offsetof(ImeStruct, lParam1) == offsetof(IMESTRUCT, lParam1));
static_assert(offsetof(ImeStruct, lParam2) == offsetof(IMESTRUCT, lParam2));
static_assert(offsetof(ImeStruct, lParam3) == offsetof(IMESTRUCT, lParam3));

namespace {

HWND hwnd(Hwnd w) { return reinterpret_cast<HWND>(w); }
HKEY hkey(Hkey k) { return reinterpret_cast<HKEY>(k); }
Hwnd handle(HWND w) { return reinterpret_cast<Hwnd>(w); }
HINSTANCE hinst(Hinstance i) { return reinterpret_cast<HINSTANCE>(i); }

// The one window procedure the program registers, with its context.
WindowProcedure gProcedure = nullptr;
void* gContext = nullptr;

LRESULT CALLBACK trampoline(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gProcedure == nullptr) return DefWindowProcA(w, msg, wParam, lParam);
    return gProcedure(gContext, handle(w), msg, wParam, lParam);
}

// The last message fetched, so that dispatch hands the system the real one.
MSG gLastMessage{};

// The paint in progress; painting never nests.
PAINTSTRUCT gPaint{};

HDC hdc(Hdc dc) { return reinterpret_cast<HDC>(dc); }

}  // namespace

Win32Host::Win32Host() {
    // Not every system has the input method call; look it up once.
    if (HMODULE user32 = GetModuleHandleA("user32.dll"))
        sendIme = reinterpret_cast<SendImeProc>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SendIMEMessageExA")));
}

long Win32Host::regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) {
    HKEY out = nullptr;
    const LONG rc = RegOpenKeyExA(hkey(key), subKey, 0, access, &out);
    *result = rc == ERROR_SUCCESS ? reinterpret_cast<Hkey>(out) : 0;
    return rc;
}

long Win32Host::regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options,
                               uint32_t access, Hkey* result) {
    HKEY out = nullptr;
    DWORD disposition = 0;
    const LONG rc = RegCreateKeyExA(hkey(key), subKey, 0, const_cast<char*>(keyClass), options, access,
                                    nullptr, &out, &disposition);
    *result = rc == ERROR_SUCCESS ? reinterpret_cast<Hkey>(out) : 0;
    return rc;
}

long Win32Host::regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    DWORD t = 0, s = size ? *size : 0;
    const LONG rc = RegQueryValueExA(hkey(key), name, nullptr, &t, data, size ? &s : nullptr);
    if (type) *type = t;
    if (size) *size = s;
    return rc;
}

long Win32Host::regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    return RegSetValueExA(hkey(key), name, 0, type, data, size);
}

long Win32Host::regCloseKey(Hkey key) { return RegCloseKey(hkey(key)); }

int16_t Win32Host::getKeyState(int virtualKey) { return GetKeyState(virtualKey); }
int16_t Win32Host::getAsyncKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

bool Win32Host::getCursorPos(Point& out) {
    POINT p{};
    if (!GetCursorPos(&p)) return false;
    out = {p.x, p.y};
    return true;
}

bool Win32Host::setCursorPos(int32_t x, int32_t y) { return SetCursorPos(x, y) != 0; }

Hwnd Win32Host::getWindow(Hwnd from, uint32_t relation) { return handle(GetWindow(hwnd(from), relation)); }

int Win32Host::getWindowText(Hwnd w, char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return GetWindowTextA(hwnd(w), buffer, capacity);
}

int Win32Host::getClassName(Hwnd w, char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return GetClassNameA(hwnd(w), buffer, capacity);
}

Hwnd Win32Host::getForegroundWindow() { return handle(GetForegroundWindow()); }
bool Win32Host::setForegroundWindow(Hwnd w) { return SetForegroundWindow(hwnd(w)) != 0; }
bool Win32Host::showWindow(Hwnd w, int command) { return ShowWindow(hwnd(w), command) != 0; }
bool Win32Host::isWindowVisible(Hwnd w) { return IsWindowVisible(hwnd(w)) != 0; }
bool Win32Host::isIconic(Hwnd w) { return IsIconic(hwnd(w)) != 0; }
bool Win32Host::isWindowEnabled(Hwnd w) { return IsWindowEnabled(hwnd(w)) != 0; }
Hwnd Win32Host::getParent(Hwnd w) { return handle(GetParent(hwnd(w))); }

bool Win32Host::getWindowRect(Hwnd w, Rect& out) {
    RECT r{};
    if (!GetWindowRect(hwnd(w), &r)) return false;
    out = {r.left, r.top, r.right, r.bottom};
    return true;
}

Hwnd Win32Host::getDlgItem(Hwnd w, int id) { return handle(GetDlgItem(hwnd(w), id)); }
Hwnd Win32Host::getDesktopWindow() { return handle(GetDesktopWindow()); }
Hwnd Win32Host::findWindow(const char* className, const char* title) { return handle(FindWindowA(className, title)); }

bool Win32Host::setWindowPos(Hwnd w, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
    return SetWindowPos(hwnd(w), hwnd(insertAfter), x, y, cx, cy, flags) != 0;
}

bool Win32Host::postMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PostMessageA(hwnd(w), msg, wParam, lParam) != 0;
}

intptr_t Win32Host::sendMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return SendMessageA(hwnd(w), msg, wParam, lParam);
}

intptr_t Win32Host::defWindowProc(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProcA(hwnd(w), msg, wParam, lParam);
}

int Win32Host::messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) {
    return MessageBoxA(hwnd(owner), text, caption, style);
}

bool Win32Host::messageBeep(uint32_t type) { return MessageBeep(type) != 0; }
bool Win32Host::exitWindowsEx(uint32_t flags, uint32_t reason) { return ExitWindowsEx(flags, reason) != 0; }
uint32_t Win32Host::winExec(const char* commandLine, int show) { return WinExec(commandLine, show); }

uint32_t Win32Host::mciSendString(const char* command, char* returnBuffer, uint32_t returnSize, Hwnd callback) {
    return mciSendStringA(command, returnBuffer, returnSize, hwnd(callback));
}

int Win32Host::loadString(Hinstance instance, uint32_t id, char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return LoadStringA(hinst(instance), id, buffer, capacity);
}

Hglobal Win32Host::globalAlloc(uint32_t flags, size_t bytes) { return reinterpret_cast<Hglobal>(GlobalAlloc(flags, bytes)); }
void* Win32Host::globalLock(Hglobal block) { return GlobalLock(reinterpret_cast<HGLOBAL>(block)); }
bool Win32Host::globalUnlock(Hglobal block) { return GlobalUnlock(reinterpret_cast<HGLOBAL>(block)) != 0; }
Hglobal Win32Host::globalFree(Hglobal block) { return reinterpret_cast<Hglobal>(GlobalFree(reinterpret_cast<HGLOBAL>(block))); }
bool Win32Host::hasSendImeMessageEx() { return sendIme != nullptr; }

intptr_t Win32Host::sendImeMessageEx(Hwnd w, intptr_t request) {
    return sendIme ? sendIme(hwnd(w), request) : 0;
}

uint32_t Win32Host::getVersionPlatformId() {
    OSVERSIONINFOA info{};
    static_assert(sizeof info == 148);
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    return info.dwPlatformId;
}

int Win32Host::getSystemMetrics(int index) { return GetSystemMetrics(index); }

Hicon Win32Host::loadIcon(Hinstance instance, uintptr_t id) {
    return reinterpret_cast<Hicon>(LoadIconA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hcursor Win32Host::loadCursor(Hinstance instance, uintptr_t id) {
    return reinterpret_cast<Hcursor>(LoadCursorA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hgdiobj Win32Host::getStockObject(int index) { return reinterpret_cast<Hgdiobj>(GetStockObject(index)); }

bool Win32Host::registerClass(const WindowClass& c) {
    gProcedure = c.procedure;
    gContext = c.context;
    WNDCLASSA wc{};
    wc.style = c.style;
    wc.lpfnWndProc = trampoline;
    wc.hInstance = hinst(c.instance);
    wc.hIcon = reinterpret_cast<HICON>(c.icon);
    wc.hCursor = reinterpret_cast<HCURSOR>(c.cursor);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(c.background);
    wc.lpszClassName = c.className;
    return RegisterClassA(&wc) != 0;
}

Hwnd Win32Host::createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                               int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent,
                               Hinstance instance) {
    return handle(CreateWindowExA(exStyle, className, title, style, x, y, width, height, hwnd(parent),
                                  nullptr, hinst(instance), nullptr));
}

Hbitmap Win32Host::loadBitmap(Hinstance instance, uintptr_t id) {
    return reinterpret_cast<Hbitmap>(LoadBitmapA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hdc Win32Host::beginPaint(Hwnd w, PaintInfo& out) {
    const HDC dc = BeginPaint(hwnd(w), &gPaint);
    out.dc = reinterpret_cast<Hdc>(dc);
    out.update = {gPaint.rcPaint.left, gPaint.rcPaint.top, gPaint.rcPaint.right, gPaint.rcPaint.bottom};
    return out.dc;
}

bool Win32Host::endPaint(Hwnd w, const PaintInfo&) { return EndPaint(hwnd(w), &gPaint) != 0; }
Hdc Win32Host::createCompatibleDC(Hdc dc) { return reinterpret_cast<Hdc>(CreateCompatibleDC(hdc(dc))); }

Hgdiobj Win32Host::selectObject(Hdc dc, Hgdiobj object) {
    return reinterpret_cast<Hgdiobj>(SelectObject(hdc(dc), reinterpret_cast<HGDIOBJ>(object)));
}

bool Win32Host::bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                       uint32_t rop) {
    return BitBlt(hdc(dest), x, y, width, height, hdc(source), sourceX, sourceY, rop) != 0;
}

bool Win32Host::deleteDC(Hdc dc) { return DeleteDC(hdc(dc)) != 0; }

bool Win32Host::deleteObject(Hgdiobj object) { return DeleteObject(reinterpret_cast<HGDIOBJ>(object)) != 0; }
uintptr_t Win32Host::setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) { return SetTimer(hwnd(w), id, periodMs, nullptr); }
bool Win32Host::killTimer(Hwnd w, uintptr_t id) { return KillTimer(hwnd(w), id) != 0; }
bool Win32Host::updateWindow(Hwnd w) { return UpdateWindow(hwnd(w)) != 0; }

int Win32Host::getMessage(Msg& out) {
    const BOOL rc = GetMessageA(&gLastMessage, nullptr, 0, 0);
    out = {handle(gLastMessage.hwnd), gLastMessage.message, gLastMessage.wParam, gLastMessage.lParam};
    return rc;
}

namespace {

// The system's own record of the message when it is the one just fetched
// (with its time and point), otherwise one built from the fields.
MSG systemMessage(const Msg& m) {
    if (handle(gLastMessage.hwnd) == m.hwnd && gLastMessage.message == m.message &&
        gLastMessage.wParam == m.wParam && gLastMessage.lParam == m.lParam)
        return gLastMessage;
    MSG out{};
    out.hwnd = hwnd(m.hwnd);
    out.message = m.message;
    out.wParam = m.wParam;
    out.lParam = m.lParam;
    return out;
}

}  // namespace

bool Win32Host::translateMessage(const Msg& m) {
    const MSG msg = systemMessage(m);
    return TranslateMessage(&msg) != 0;
}

intptr_t Win32Host::dispatchMessage(const Msg& m) {
    const MSG msg = systemMessage(m);
    return DispatchMessageA(&msg);
}
void Win32Host::postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

}  // namespace orbiton
