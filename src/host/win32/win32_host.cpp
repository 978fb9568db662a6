#include "host/win32/win32_host.h"
#include "host/win32/open_file_request.h"

#include <windows.h>
#include <ime.h>
#include <mmsystem.h>
#include <commdlg.h>

#include <cstdlib>
#include <cstring>

// mmsystem.h maps this name to its ANSI form; the seam member has the plain name.
#undef mciSendString

namespace orbiton {

// The seam's constants are the SDK's.
static_assert(KEY_ALL_ACCESS_ == KEY_ALL_ACCESS);
static_assert(REG_OPTION_NON_VOLATILE_ == REG_OPTION_NON_VOLATILE);
static_assert(REG_SZ_ == REG_SZ);
static_assert(ERROR_SUCCESS_ == ERROR_SUCCESS);
static_assert(ERROR_FILE_NOT_FOUND_ == ERROR_FILE_NOT_FOUND);
static_assert(ERROR_ACCESS_DENIED_ == ERROR_ACCESS_DENIED && ERROR_KEY_DELETED_ == ERROR_KEY_DELETED);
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
static_assert(WM_INITDIALOG_ == WM_INITDIALOG);
static_assert(HELP_CONTENTS_ == HELP_CONTENTS);
static_assert(SW_SHOW_ == SW_SHOW);
static_assert(LB_ADDSTRING_ == LB_ADDSTRING && LB_GETCURSEL_ == LB_GETCURSEL && LB_GETCOUNT_ == LB_GETCOUNT);
static_assert(LB_ERR_ == LB_ERR);
static_assert(BST_UNCHECKED_ == BST_UNCHECKED && BST_CHECKED_ == BST_CHECKED);
static_assert(BN_CLICKED_ == BN_CLICKED && LBN_SELCHANGE_ == LBN_SELCHANGE);
static_assert(OFN_HIDEREADONLY_ == OFN_HIDEREADONLY);
static_assert(SMTO_BLOCK_ == SMTO_BLOCK && SMTO_ABORTIFHUNG_ == SMTO_ABORTIFHUNG);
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

// Handles cross the seam as their values.
HWND hwnd(Hwnd w) { return reinterpret_cast<HWND>(w.value); }
HKEY hkey(Hkey k) { return reinterpret_cast<HKEY>(k.value); }
HINSTANCE hinst(Hinstance i) { return reinterpret_cast<HINSTANCE>(i.value); }
HDC hdc(Hdc dc) { return reinterpret_cast<HDC>(dc.value); }
HGLOBAL hglobal(Hglobal g) { return reinterpret_cast<HGLOBAL>(g.value); }
HBITMAP hbitmap(Hbitmap b) { return reinterpret_cast<HBITMAP>(b.value); }

template <typename H>
H handle(const void* p) {
    return H{reinterpret_cast<uintptr_t>(p)};
}
Hwnd window(HWND w) { return handle<Hwnd>(w); }

RECT nativeRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect seamRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// ---- Window and dialog procedures ----------------------------------------
//
// Every window of the program has the same trampoline as its class's
// procedure, and the class asks for no extra bytes. The program's procedure
// and context for one window are given at its creation (CREATESTRUCT's
// parameter); on WM_NCCREATE the trampoline keeps a copy of them in the
// window's user data, finds them there for every later message and frees
// the copy with the window's last message, WM_NCDESTROY. Messages that
// arrive before WM_NCCREATE get default processing.

WindowBinding* bindingOf(HWND w) { return reinterpret_cast<WindowBinding*>(GetWindowLongPtrA(w, GWLP_USERDATA)); }

LRESULT CALLBACK windowTrampoline(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // malloc, not new: operator new's failure is an exception, and its
        // machinery would come along. A failed copy leaves the window unbound.
        if (const auto* given = static_cast<const WindowBinding*>(create->lpCreateParams)) {
            if (auto* copy = static_cast<WindowBinding*>(std::malloc(sizeof(WindowBinding)))) {
                *copy = *given;
                SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(copy));
            }
        }
    }
    WindowBinding* binding = bindingOf(w);
    if (binding == nullptr || binding->procedure == nullptr) return DefWindowProcA(w, msg, wParam, lParam);
    const LRESULT result = binding->procedure(binding->context, window(w), msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
        std::free(binding);
    }
    return result;
}

// A modal dialog's procedure and context travel in its init parameter,
// which WM_INITDIALOG delivers; the trampoline keeps it in DWLP_USER. The
// record lives on the stack of dialogBoxParam, which returns only after the
// dialog is gone. Messages before WM_INITDIALOG (WM_SETFONT) are not handled.
struct DialogBinding {
    DialogProcedure procedure;
    void* context;
};

INT_PTR CALLBACK dialogTrampoline(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) SetWindowLongPtrA(d, DWLP_USER, lParam);
    const auto* binding = reinterpret_cast<const DialogBinding*>(GetWindowLongPtrA(d, DWLP_USER));
    if (binding == nullptr) return FALSE;
    // The program sees its own context as the init parameter.
    if (msg == WM_INITDIALOG) lParam = reinterpret_cast<LPARAM>(binding->context);
    return binding->procedure(binding->context, window(d), msg, wParam, lParam);
}

// ---- Messages and paint structures, whole ----------------------------------

MSG nativeMessage(const Msg& m) {
    MSG out{};
    out.hwnd = hwnd(m.hwnd);
    out.message = m.message;
    out.wParam = m.wParam;
    out.lParam = m.lParam;
    out.time = m.time;
    out.pt = {m.pt.x, m.pt.y};
    return out;
}

Msg seamMessage(const MSG& m) {
    return {window(m.hwnd), m.message, m.wParam, m.lParam, static_cast<uint32_t>(m.time), {m.pt.x, m.pt.y}};
}

static_assert(sizeof(PaintInfo::reserved) == sizeof(PAINTSTRUCT::rgbReserved));

PAINTSTRUCT nativePaint(const PaintInfo& p) {
    PAINTSTRUCT out{};
    out.hdc = hdc(p.dc);
    out.fErase = p.erase;
    out.rcPaint = nativeRect(p.update);
    out.fRestore = p.restore;
    out.fIncUpdate = p.incUpdate;
    std::memcpy(out.rgbReserved, p.reserved, sizeof out.rgbReserved);
    return out;
}

PaintInfo seamPaint(const PAINTSTRUCT& p) {
    PaintInfo out;
    out.dc = handle<Hdc>(p.hdc);
    out.erase = p.fErase != 0;
    out.update = seamRect(p.rcPaint);
    out.restore = p.fRestore != 0;
    out.incUpdate = p.fIncUpdate != 0;
    std::memcpy(out.reserved, p.rgbReserved, sizeof out.reserved);
    return out;
}

// A function of a DLL that only rarely used actions need, looked up on its
// first use: until then neither that DLL nor what it loads in turn costs
// start-up time or memory. Null while the DLL or the function cannot be
// found; the next call tries again.
template <typename Function>
Function loadOnFirstUse(Function& cached, const char* dll, const char* name) {
    if (cached == nullptr) {
        if (HMODULE module = LoadLibraryA(dll))
            cached = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    return cached;
}

}  // namespace

// ---- Registry ----------------------------------------------------------------

long Win32Host::regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) {
    HKEY out = nullptr;
    const LONG rc = RegOpenKeyExA(hkey(key), subKey, 0, access, &out);
    *result = rc == ERROR_SUCCESS ? handle<Hkey>(out) : Hkey{};
    return rc;
}

long Win32Host::regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options,
                               uint32_t access, Hkey* result) {
    HKEY out = nullptr;
    DWORD disposition = 0;
    const LONG rc = RegCreateKeyExA(hkey(key), subKey, 0, const_cast<char*>(keyClass), options, access,
                                    nullptr, &out, &disposition);
    *result = rc == ERROR_SUCCESS ? handle<Hkey>(out) : Hkey{};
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

// ---- Input -------------------------------------------------------------------

int16_t Win32Host::getKeyState(int virtualKey) { return GetKeyState(virtualKey); }
int16_t Win32Host::getAsyncKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

bool Win32Host::getCursorPos(Point& out) {
    POINT p{};
    if (!GetCursorPos(&p)) return false;
    out = {p.x, p.y};
    return true;
}

bool Win32Host::setCursorPos(int32_t x, int32_t y) { return SetCursorPos(x, y) != 0; }

// ---- Windowing ---------------------------------------------------------------

Hwnd Win32Host::getWindow(Hwnd from, uint32_t relation) { return window(GetWindow(hwnd(from), relation)); }

int Win32Host::getWindowText(Hwnd w, char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return GetWindowTextA(hwnd(w), buffer, capacity);
}

int Win32Host::getClassName(Hwnd w, char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return GetClassNameA(hwnd(w), buffer, capacity);
}

Hwnd Win32Host::getForegroundWindow() { return window(GetForegroundWindow()); }
bool Win32Host::setForegroundWindow(Hwnd w) { return SetForegroundWindow(hwnd(w)) != 0; }
bool Win32Host::showWindow(Hwnd w, int command) { return ShowWindow(hwnd(w), command) != 0; }
bool Win32Host::isWindowVisible(Hwnd w) { return IsWindowVisible(hwnd(w)) != 0; }
bool Win32Host::isIconic(Hwnd w) { return IsIconic(hwnd(w)) != 0; }
bool Win32Host::isWindowEnabled(Hwnd w) { return IsWindowEnabled(hwnd(w)) != 0; }
Hwnd Win32Host::getParent(Hwnd w) { return window(GetParent(hwnd(w))); }

bool Win32Host::getWindowRect(Hwnd w, Rect& out) {
    RECT r{};
    if (!GetWindowRect(hwnd(w), &r)) return false;
    out = seamRect(r);
    return true;
}

Hwnd Win32Host::getDlgItem(Hwnd w, int id) { return window(GetDlgItem(hwnd(w), id)); }
Hwnd Win32Host::getDesktopWindow() { return window(GetDesktopWindow()); }
Hwnd Win32Host::findWindow(const char* className, const char* title) { return window(FindWindowA(className, title)); }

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

bool Win32Host::sendMessageTimeout(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam, uint32_t flags,
                                   uint32_t timeoutMs, intptr_t& result) {
    DWORD_PTR answer = 0;
    const LRESULT ok = SendMessageTimeoutA(hwnd(w), msg, wParam, lParam, flags, timeoutMs, &answer);
    result = static_cast<intptr_t>(answer);
    return ok != 0;
}

Hwnd Win32Host::findWindowEx(Hwnd parent, Hwnd childAfter, const char* className, const char* title) {
    return window(FindWindowExA(hwnd(parent), hwnd(childAfter), className, title));
}

bool Win32Host::invalidateRect(Hwnd w, bool erase) { return InvalidateRect(hwnd(w), nullptr, erase) != 0; }

Hicon Win32Host::setClassIcon(Hwnd w, Hicon icon) {
#ifdef _WIN64
    return Hicon{static_cast<uintptr_t>(SetClassLongPtrA(hwnd(w), GCLP_HICON, static_cast<LONG_PTR>(icon.value)))};
#else
    return Hicon{static_cast<uintptr_t>(SetClassLongA(hwnd(w), GCL_HICON, static_cast<LONG>(icon.value)))};
#endif
}

bool Win32Host::registerClass(const WindowClass& c) {
    WNDCLASSA wc{};
    wc.style = c.style;
    wc.lpfnWndProc = windowTrampoline;
    wc.hInstance = hinst(c.instance);
    wc.hIcon = reinterpret_cast<HICON>(c.icon.value);
    wc.hCursor = reinterpret_cast<HCURSOR>(c.cursor.value);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(c.background.value);
    wc.lpszClassName = c.className;
    return RegisterClassA(&wc) != 0;
}

Hwnd Win32Host::createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                               int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent,
                               Hinstance instance, WindowBinding binding) {
    // The binding is read on WM_NCCREATE, inside this call.
    return window(CreateWindowExA(exStyle, className, title, style, x, y, width, height, hwnd(parent), nullptr,
                                  hinst(instance), &binding));
}

bool Win32Host::updateWindow(Hwnd w) { return UpdateWindow(hwnd(w)) != 0; }

// ---- Painting ----------------------------------------------------------------

Hdc Win32Host::beginPaint(Hwnd w, PaintInfo& out) {
    PAINTSTRUCT paint{};
    BeginPaint(hwnd(w), &paint);
    out = seamPaint(paint);
    return out.dc;
}

bool Win32Host::endPaint(Hwnd w, const PaintInfo& info) {
    const PAINTSTRUCT paint = nativePaint(info);
    return EndPaint(hwnd(w), &paint) != 0;
}

Hdc Win32Host::getDC(Hwnd w) { return handle<Hdc>(GetDC(hwnd(w))); }
int Win32Host::releaseDC(Hwnd w, Hdc dc) { return ReleaseDC(hwnd(w), hdc(dc)); }
Hdc Win32Host::createCompatibleDC(Hdc dc) { return handle<Hdc>(CreateCompatibleDC(hdc(dc))); }

Hbitmap Win32Host::selectObject(Hdc dc, Hbitmap bitmap) {
    return handle<Hbitmap>(SelectObject(hdc(dc), hbitmap(bitmap)));
}

bool Win32Host::bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                       uint32_t rop) {
    return BitBlt(hdc(dest), x, y, width, height, hdc(source), sourceX, sourceY, rop) != 0;
}

bool Win32Host::deleteDC(Hdc dc) { return DeleteDC(hdc(dc)) != 0; }
bool Win32Host::deleteObject(Hbitmap bitmap) { return DeleteObject(hbitmap(bitmap)) != 0; }
Colorref Win32Host::getPixel(Hdc dc, int x, int y) { return GetPixel(hdc(dc), x, y); }
Colorref Win32Host::setPixel(Hdc dc, int x, int y, Colorref colour) { return SetPixel(hdc(dc), x, y, colour); }

// ---- Resources ---------------------------------------------------------------

int Win32Host::loadString(Hinstance instance, uint32_t id, char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return LoadStringA(hinst(instance), id, buffer, capacity);
}

Hicon Win32Host::loadIcon(Hinstance instance, uintptr_t id) {
    return handle<Hicon>(LoadIconA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hcursor Win32Host::loadCursor(Hinstance instance, uintptr_t id) {
    return handle<Hcursor>(LoadCursorA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hbitmap Win32Host::loadBitmap(Hinstance instance, uintptr_t id) {
    return handle<Hbitmap>(LoadBitmapA(hinst(instance), MAKEINTRESOURCEA(id)));
}

Hgdiobj Win32Host::getStockObject(int index) { return handle<Hgdiobj>(GetStockObject(index)); }

// ---- Dialogs -----------------------------------------------------------------

int Win32Host::messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) {
    return MessageBoxA(hwnd(owner), text, caption, style);
}

intptr_t Win32Host::dialogBoxParam(Hinstance instance, uintptr_t templateId, Hwnd owner, DialogProcedure procedure,
                                   void* context) {
    DialogBinding binding{procedure, context};
    return DialogBoxParamA(hinst(instance), MAKEINTRESOURCEA(templateId), hwnd(owner), dialogTrampoline,
                           reinterpret_cast<LPARAM>(&binding));
}

bool Win32Host::endDialog(Hwnd dialog, intptr_t result) { return EndDialog(hwnd(dialog), result) != 0; }

intptr_t Win32Host::sendDlgItemMessage(Hwnd dialog, int id, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return SendDlgItemMessageA(hwnd(dialog), id, msg, wParam, lParam);
}

int Win32Host::getDlgItemText(Hwnd dialog, int id, char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return static_cast<int>(GetDlgItemTextA(hwnd(dialog), id, buffer, capacity));
}

bool Win32Host::setDlgItemText(Hwnd dialog, int id, const char* text) {
    return SetDlgItemTextA(hwnd(dialog), id, text) != 0;
}

bool Win32Host::checkDlgButton(Hwnd dialog, int id, uint32_t check) {
    return CheckDlgButton(hwnd(dialog), id, check) != 0;
}

uint32_t Win32Host::isDlgButtonChecked(Hwnd dialog, int id) { return IsDlgButtonChecked(hwnd(dialog), id); }

bool Win32Host::getOpenFileName(OpenFileName& request) {
    // Without the common dialogs the user cannot choose: as if cancelled.
    const auto chooser = loadOnFirstUse(chooseFile, "comdlg32.dll", "GetOpenFileNameA");
    if (chooser == nullptr) return false;
    OPENFILENAMEA ofn = openFileRequestOf(request);
    return chooser(&ofn) != 0;
}

OPENFILENAMEA openFileRequestOf(const OpenFileName& request) {
    OPENFILENAMEA ofn{};
    // The form Windows 95 and NT 4.0 accept, which ends at the template
    // name; they reject the longer one of later systems, which take both.
    // Nothing the program sets lies in the fields after it.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = hwnd(request.owner);
    ofn.lpstrFilter = request.filter;
    ofn.nFilterIndex = request.filterIndex;
    ofn.lpstrFile = request.file;
    ofn.nMaxFile = request.fileCapacity;
    ofn.lpstrInitialDir = request.initialDir;
    ofn.lpstrTitle = request.title;
    ofn.Flags = request.flags;
    ofn.lpstrDefExt = request.defaultExtension;
    return ofn;
}

// ---- Media, programs ---------------------------------------------------------

bool Win32Host::messageBeep(uint32_t type) { return MessageBeep(type) != 0; }

uint32_t Win32Host::mciSendString(const char* command, char* returnBuffer, uint32_t returnSize, Hwnd callback) {
    const auto send = loadOnFirstUse(sendMci, "winmm.dll", "mciSendStringA");
    if (send != nullptr) return send(command, returnBuffer, returnSize, hwnd(callback));
    // No multimedia library: the command fails as one whose driver cannot load.
    if (returnBuffer != nullptr && returnSize > 0) returnBuffer[0] = '\0';
    return MCIERR_CANNOT_LOAD_DRIVER;
}

uint32_t Win32Host::winExec(const char* commandLine, int show) { return WinExec(commandLine, show); }

bool Win32Host::winHelp(Hwnd w, const char* helpFile, uint32_t command, uintptr_t data) {
    return WinHelpA(hwnd(w), helpFile, command, data) != 0;
}

// ---- Message loop --------------------------------------------------------------

int Win32Host::getMessage(Msg& out) {
    MSG m{};
    const BOOL rc = GetMessageA(&m, nullptr, 0, 0);
    out = seamMessage(m);
    return rc;
}

bool Win32Host::translateMessage(const Msg& m) {
    const MSG msg = nativeMessage(m);
    return TranslateMessage(&msg) != 0;
}

intptr_t Win32Host::dispatchMessage(const Msg& m) {
    const MSG msg = nativeMessage(m);
    return DispatchMessageA(&msg);
}

void Win32Host::postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }
uintptr_t Win32Host::setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) { return SetTimer(hwnd(w), id, periodMs, nullptr); }
bool Win32Host::killTimer(Hwnd w, uintptr_t id) { return KillTimer(hwnd(w), id) != 0; }

// ---- System ------------------------------------------------------------------

uint32_t Win32Host::getVersionPlatformId() {
    OSVERSIONINFOA info{};
    static_assert(sizeof info == 148);
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    return info.dwPlatformId;
}

int Win32Host::getSystemMetrics(int index) { return GetSystemMetrics(index); }
bool Win32Host::exitWindowsEx(uint32_t flags, uint32_t reason) { return ExitWindowsEx(flags, reason) != 0; }

// ---- Global memory and the input method ------------------------------------------

Hglobal Win32Host::globalAlloc(uint32_t flags, size_t bytes) { return handle<Hglobal>(GlobalAlloc(flags, bytes)); }
void* Win32Host::globalLock(Hglobal block) { return GlobalLock(hglobal(block)); }
bool Win32Host::globalUnlock(Hglobal block) { return GlobalUnlock(hglobal(block)) != 0; }
Hglobal Win32Host::globalFree(Hglobal block) { return handle<Hglobal>(GlobalFree(hglobal(block))); }
// Not every system has the input method call; it is looked up when an
// input method action first asks, not at start.
bool Win32Host::hasSendImeMessageEx() {
    return loadOnFirstUse(sendIme, "user32.dll", "SendIMEMessageExA") != nullptr;
}

intptr_t Win32Host::sendImeMessageEx(Hwnd w, Hglobal request) {
    // The system takes the block's own handle as the request.
    const auto send = loadOnFirstUse(sendIme, "user32.dll", "SendIMEMessageExA");
    return send ? send(hwnd(w), static_cast<intptr_t>(request.value)) : 0;
}

// ---- Files beside the program, and opening the user guide ----------------------
// Wide calls, their texts converted from and to code page 932, named here
// explicitly: the program's paths are code page 932 bytes whatever the
// system's code page is.

static_assert(INVALID_FILE_ATTRIBUTES_ == INVALID_FILE_ATTRIBUTES && FILE_ATTRIBUTE_DIRECTORY_ == FILE_ATTRIBUTE_DIRECTORY);
static_assert(MAX_PATH_ == MAX_PATH && MB_ICONINFORMATION_ == MB_ICONINFORMATION);

namespace {

constexpr UINT kPathCodePage = 932;
// ShellExecute's SE_ERR_DLLNOTFOUND, when the shell library cannot be loaded.
constexpr uintptr_t kNoShellLibrary = 32;
// The longest texts these calls pass: a path beside the program, quoted.
constexpr int kWidePathCapacity = 2 * MAX_PATH + 32;

// A code page 932 text as UTF-16 in out; false when it does not fit or is
// no valid code page 932 text. A null text stays null.
bool widePath(const char* text, wchar_t* out, int capacity, const wchar_t*& result) {
    result = nullptr;
    if (text == nullptr) return true;
    if (MultiByteToWideChar(kPathCodePage, MB_ERR_INVALID_CHARS, text, -1, out, capacity) == 0) return false;
    result = out;
    return true;
}

}  // namespace

int Win32Host::getModuleFileName(Hinstance instance, char* buffer, int capacity) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(instance.value), path, MAX_PATH);
    // A path that fills the buffer may have been cut (and, before Vista,
    // is left unterminated): not used.
    if (length == 0 || length >= MAX_PATH || capacity <= 0) return 0;
    // A character without a code page 932 form would come back as '?',
    // naming another file: not used either.
    BOOL defaulted = FALSE;
    const int bytes = WideCharToMultiByte(kPathCodePage, WC_NO_BEST_FIT_CHARS, path, static_cast<int>(length), buffer,
                                          capacity - 1, nullptr, &defaulted);
    if (bytes == 0 || defaulted) return 0;
    buffer[bytes] = '\0';
    return bytes;
}

uint32_t Win32Host::getFileAttributes(const char* path) {
    wchar_t wide[kWidePathCapacity];
    const wchar_t* name = nullptr;
    if (!widePath(path, wide, kWidePathCapacity, name) || name == nullptr) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(name);
}

uintptr_t Win32Host::shellExecute(Hwnd owner, const char* verb, const char* file, const char* parameters,
                                  const char* directory, int show) {
    const auto open = loadOnFirstUse(shellOpen, "shell32.dll", "ShellExecuteW");
    if (open == nullptr) return kNoShellLibrary;
    wchar_t wideVerb[16], wideFile[kWidePathCapacity], wideParameters[kWidePathCapacity], wideDirectory[kWidePathCapacity];
    const wchar_t *v, *f, *p, *d;
    if (!widePath(verb, wideVerb, 16, v) || !widePath(file, wideFile, kWidePathCapacity, f) ||
        !widePath(parameters, wideParameters, kWidePathCapacity, p) ||
        !widePath(directory, wideDirectory, kWidePathCapacity, d))
        return ERROR_FILE_NOT_FOUND;
    return reinterpret_cast<uintptr_t>(open(hwnd(owner), v, f, p, d, show));
}

}  // namespace orbiton
