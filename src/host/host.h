// The seam between the program's decisions and the operating system.
//
// Every member is one platform call, named after it, taking and returning
// plain values; texts are the program's code page 932 bytes, which the
// Win32 host converts for the system's wide calls. The seam is made of small roles (the registry, input,
// windowing, painting, ...); a part of the program asks for the narrowest
// role it uses, and Host is all of them. The Win32 host forwards each member
// to the real API; the test host models a desktop in memory. Handles are
// distinct opaque types; the constants the program uses are defined here
// once, with their Windows values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orbiton {

// An opaque handle of one kind. Kinds do not mix: a window cannot be passed
// where a key or a device context is expected. 0 (or nullptr) is "no handle",
// as NULL is on the platform.
template <typename Kind>
struct Handle {
    uintptr_t value = 0;

    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    constexpr explicit Handle(uintptr_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }

    friend constexpr bool operator==(Handle a, Handle b) { return a.value == b.value; }
    friend constexpr bool operator!=(Handle a, Handle b) { return a.value != b.value; }
    friend constexpr bool operator<(Handle a, Handle b) { return a.value < b.value; }
};

using Hwnd = Handle<struct WindowKind>;
using Hkey = Handle<struct KeyKind>;
using Hinstance = Handle<struct InstanceKind>;
using Hicon = Handle<struct IconKind>;
using Hcursor = Handle<struct CursorKind>;
using Hbitmap = Handle<struct BitmapKind>;
using Hgdiobj = Handle<struct GdiObjectKind>;  // a stock object: a brush, a pen, a font
using Hglobal = Handle<struct GlobalKind>;
using Hdc = Handle<struct DeviceContextKind>;
using Hmenu = Handle<struct MenuKind>;
using Hmonitor = Handle<struct MonitorKind>;
using Colorref = uint32_t;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The paint structure of one BeginPaint / EndPaint cycle, whole: the device
// context, the update rectangle and what the system keeps for EndPaint.
struct PaintInfo {
    Hdc dc;
    bool erase = false;
    Rect update;
    bool restore = false;
    bool incUpdate = false;
    uint8_t reserved[32] = {};
};

// One queued message, as GetMessage returns it, with its time and point.
struct Msg {
    Hwnd hwnd;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
    Point pt;
};

// A window's procedure and its context. It is given when the window is
// created and travels with the window: every message of that window reaches
// this procedure with this context.
using WindowProcedure = intptr_t (*)(void* context, Hwnd w, uint32_t msg, uintptr_t wParam,
                                     intptr_t lParam);
struct WindowBinding {
    WindowProcedure procedure = nullptr;
    void* context = nullptr;
};

// A modal dialog's procedure: like a window procedure, but it answers
// whether it handled the message (as a dialog procedure does). Its context
// travels in the dialog's init parameter; WM_INITDIALOG brings it as lParam.
using DialogProcedure = intptr_t (*)(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam,
                                     intptr_t lParam);

// What GetOpenFileName is given: the fields the program sets, all others
// zero. filter is pairs of NUL-terminated texts ended by one more NUL.
struct OpenFileName {
    Hwnd owner;
    const char* filter = nullptr;
    uint32_t filterIndex = 0;  // 1 is the first pair
    char* file = nullptr;      // in: the name shown at open; out: the chosen path
    uint32_t fileCapacity = 0;
    const char* initialDir = nullptr;
    const char* title = nullptr;
    uint32_t flags = 0;
    const char* defaultExtension = nullptr;
};

struct WindowClass {
    uint32_t style = 0;
    Hinstance instance;
    Hicon icon;
    Hcursor cursor;
    Hgdiobj background;  // a brush
    const char* className = nullptr;
};

// ---- Constants, with their Windows values -------------------------------

// Registry
// HKEY_CURRENT_USER is (HKEY)(ULONG_PTR)(LONG)0x80000001: sign-extended on 64-bit.
constexpr Hkey HKEY_CURRENT_USER_{static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(0x80000001u)))};
constexpr uint32_t KEY_ALL_ACCESS_ = 0xF003F;
constexpr uint32_t REG_OPTION_NON_VOLATILE_ = 0;
constexpr uint32_t REG_SZ_ = 1;
constexpr long ERROR_SUCCESS_ = 0;
constexpr long ERROR_FILE_NOT_FOUND_ = 2;
constexpr long ERROR_ACCESS_DENIED_ = 5;
constexpr long ERROR_INVALID_HANDLE_ = 6;
constexpr long ERROR_NOT_ENOUGH_MEMORY_ = 8;
constexpr long ERROR_INVALID_PARAMETER_ = 87;
// An operation through a handle whose key has been deleted since it was opened.
constexpr long ERROR_KEY_DELETED_ = 1018;
constexpr long ERROR_MORE_DATA_ = 234;
constexpr long ERROR_NO_MORE_ITEMS_ = 259;
// A name or text with a character that code page 932 cannot hold.
constexpr long ERROR_NO_UNICODE_TRANSLATION_ = 1113;
constexpr uint32_t KEY_READ_ = 0x20019;
// The longest key name and value name the registry holds, in characters.
constexpr uint32_t kMaxRegistryKeyName = 255;
constexpr uint32_t kMaxRegistryValueName = 16383;

// Virtual keys
constexpr int VK_LBUTTON_ = 0x01;
constexpr int VK_RBUTTON_ = 0x02;
constexpr int VK_RETURN_ = 0x0D;
constexpr int VK_CAPITAL_ = 0x14;

// GetWindow relations
constexpr uint32_t GW_HWNDNEXT_ = 2;
constexpr uint32_t GW_HWNDPREV_ = 3;

// ShowWindow commands
constexpr int SW_HIDE_ = 0;
constexpr int SW_SHOWNORMAL_ = 1;
constexpr int SW_SHOWMAXIMIZED_ = 3;
constexpr int SW_SHOW_ = 5;
constexpr int SW_MINIMIZE_ = 6;

// Window messages
constexpr uint32_t WM_DESTROY_ = 0x0002;
constexpr uint32_t WM_PAINT_ = 0x000F;
constexpr uint32_t WM_CLOSE_ = 0x0010;
constexpr uint32_t WM_QUIT_ = 0x0012;
constexpr uint32_t WM_ERASEBKGND_ = 0x0014;
constexpr uint32_t WM_ACTIVATE_ = 0x0006;
constexpr uint32_t WM_SETTEXT_ = 0x000C;
constexpr uint32_t WM_KEYDOWN_ = 0x0100;
constexpr uint32_t WM_KEYUP_ = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN_ = 0x0104;
constexpr uint32_t WM_SYSKEYUP_ = 0x0105;
constexpr uint32_t WM_COMMAND_ = 0x0111;
constexpr uint32_t WM_SYSCOMMAND_ = 0x0112;
constexpr uint32_t WM_TIMER_ = 0x0113;
constexpr uint32_t WM_NCRBUTTONDOWN_ = 0x00A4;
constexpr uint32_t WM_LBUTTONDOWN_ = 0x0201;
constexpr uint32_t WM_LBUTTONUP_ = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK_ = 0x0203;
constexpr uint32_t WM_USER_ = 0x0400;
constexpr uint32_t WM_COPYDATA_ = 0x004A;
constexpr uint32_t WM_INITDIALOG_ = 0x0110;
constexpr uint32_t LB_ADDSTRING_ = 0x0180;
constexpr uint32_t LB_SETCURSEL_ = 0x0186;
constexpr uint32_t LB_GETCURSEL_ = 0x0188;
constexpr uint32_t LB_GETCOUNT_ = 0x018B;
constexpr intptr_t LB_ERR_ = -1;

// Buttons of a dialog: check states, and the notification in a command's high word
constexpr uint32_t BST_UNCHECKED_ = 0;
constexpr uint32_t BST_CHECKED_ = 1;
constexpr uint32_t BN_CLICKED_ = 0;
constexpr uint32_t LBN_SELCHANGE_ = 1;

// The open-file dialog
constexpr uint32_t OFN_HIDEREADONLY_ = 0x00000004;
constexpr uint32_t SRCCOPY_ = 0x00CC0020;
constexpr uintptr_t SC_SCREENSAVE_ = 0xF140;

// WinHelp commands
constexpr uint32_t HELP_CONTENTS_ = 0x0003;

// Files: GetFileAttributes, the longest path the platform's calls take
// (terminator included), and the ShellExecute results up to this one,
// which are errors
constexpr uint32_t INVALID_FILE_ATTRIBUTES_ = 0xFFFFFFFF;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY_ = 0x10;
constexpr int MAX_PATH_ = 260;
constexpr uintptr_t SHELL_EXECUTE_LAST_ERROR_ = 32;

// SendMessageTimeout flags
constexpr uint32_t SMTO_BLOCK_ = 0x0001;
constexpr uint32_t SMTO_ABORTIFHUNG_ = 0x0002;

// WM_COPYDATA's lParam points to one of these: COPYDATASTRUCT's layout, so
// that the pointer the system hands a window procedure is read as it is.
struct CopyData {
    uintptr_t tag = 0;  // dwData
    uint32_t bytes = 0;  // cbData
    const void* data = nullptr;  // lpData
};

// Message boxes
constexpr uint32_t MB_OK_ = 0x00;
constexpr uint32_t MB_OKCANCEL_ = 0x01;
constexpr uint32_t MB_ICONERROR_ = 0x10;
constexpr uint32_t MB_ICONQUESTION_ = 0x20;
constexpr uint32_t MB_ICONINFORMATION_ = 0x40;
constexpr int IDOK_ = 1;
constexpr int IDCANCEL_ = 2;

// SetWindowPos
constexpr Hwnd HWND_BOTTOM_{1};
// The parent of a message-only window.
constexpr Hwnd HWND_MESSAGE_{static_cast<uintptr_t>(-3)};
constexpr uint32_t SWP_NOSIZE_ = 0x0001;
constexpr uint32_t SWP_NOMOVE_ = 0x0002;
constexpr uint32_t SWP_NOZORDER_ = 0x0004;
constexpr uint32_t SWP_NOACTIVATE_ = 0x0010;
constexpr uint32_t SWP_FRAMECHANGED_ = 0x0020;
// MonitorFromPoint / MonitorFromWindow: the monitor given when none holds the point or window.
constexpr uint32_t MONITOR_DEFAULTTOPRIMARY_ = 0x0001;
constexpr uint32_t MONITOR_DEFAULTTONEAREST_ = 0x0002;

// ExitWindowsEx
constexpr uint32_t EWX_LOGOFF_ = 0x0;
constexpr uint32_t EWX_SHUTDOWN_ = 0x1;
constexpr uint32_t EWX_REBOOT_ = 0x2;

// Global memory
constexpr uint32_t GMEM_MOVEABLE_ = 0x0002;
constexpr uint32_t GMEM_DDESHARE_ = 0x2000;

// Keystroke flags, in the high word of a key message's lParam
constexpr uint32_t KF_ALTDOWN_ = 0x2000;

// Input method requests (SendIMEMessageExA)
constexpr uint32_t IME_SETOPEN_ = 4;
constexpr uint32_t IME_GETOPEN_ = 5;

// The platform's IMESTRUCT, the request that a global block carries.
struct ImeStruct {
    uint32_t fnc;
    uintptr_t wParam;
    uint32_t wCount;
    uint32_t dchSource;
    uint32_t dchDest;
    intptr_t lParam1;
    intptr_t lParam2;
    intptr_t lParam3;
};

// Platform identifiers of GetVersionExA
constexpr uint32_t VER_PLATFORM_WIN32s_ = 0;
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS_ = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT_ = 2;

// GetSystemMetrics
constexpr int SM_CXSCREEN_ = 0;
constexpr int SM_CYSCREEN_ = 1;
constexpr int SM_CYCAPTION_ = 4;

// Window and class styles, creation
constexpr uint32_t CS_VREDRAW_ = 0x0001;
constexpr uint32_t CS_HREDRAW_ = 0x0002;
constexpr uint32_t WS_VISIBLE_ = 0x10000000;
constexpr uint32_t WS_BORDER_ = 0x00800000;
constexpr uint32_t WS_SYSMENU_ = 0x00080000;
constexpr uint32_t WS_MINIMIZEBOX_ = 0x00020000;
constexpr int32_t CW_USEDEFAULT_ = static_cast<int32_t>(0x80000000u);
constexpr int WHITE_BRUSH_ = 0;
constexpr uintptr_t IDC_ARROW_ = 32512;

// Tip: the turn-progress window's styles, its place above all others,
// shown without a move of the focus, its alpha, its text without prefixes
constexpr uint32_t WS_POPUP_ = 0x80000000;
constexpr uint32_t WS_EX_TOPMOST_ = 0x00000008;
constexpr uint32_t WS_EX_TRANSPARENT_ = 0x00000020;
constexpr uint32_t WS_EX_TOOLWINDOW_ = 0x00000080;
constexpr uint32_t WS_EX_LAYERED_ = 0x00080000;
constexpr uint32_t WS_EX_NOACTIVATE_ = 0x08000000;
constexpr Hwnd HWND_TOPMOST_{static_cast<uintptr_t>(-1)};
constexpr uint32_t SWP_SHOWWINDOW_ = 0x0040;
constexpr uint32_t LWA_ALPHA_ = 0x2;
constexpr uint32_t DT_NOPREFIX_ = 0x0800;

// Key state: the sign bit of the 16-bit result means "down".
inline bool keyIsDown(int16_t state) { return state < 0; }

// ---- The seam, role by role -----------------------------------------------
// A role is only ever used through a Host or handed down from one, so its
// destructor is not public.

// Registry (ADVAPI32)
struct Registry {
    virtual long regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) = 0;
    virtual long regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options,
                                uint32_t access, Hkey* result) = 0;
    virtual long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data,
                                 uint32_t* size) = 0;
    virtual long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data,
                               uint32_t size) = 0;
    virtual long regCloseKey(Hkey key) = 0;
    // The index-th subkey's or value's name, for a walk over a whole tree
    // (index from 0 until ERROR_NO_MORE_ITEMS_). nameSize is the buffer's
    // size in bytes on entry, the name's length without its NUL on success,
    // and the size a name needs with its NUL when ERROR_MORE_DATA_ says the
    // buffer is too small. A value's type comes with its name.
    virtual long regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) = 0;
    virtual long regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) = 0;

protected:
    ~Registry() = default;
};

// Keyboard and mouse
struct Input {
    virtual int16_t getKeyState(int virtualKey) = 0;
    virtual int16_t getAsyncKeyState(int virtualKey) = 0;
    virtual bool getCursorPos(Point& out) = 0;
    virtual bool setCursorPos(int32_t x, int32_t y) = 0;

protected:
    ~Input() = default;
};

// Windows: finding, querying and managing them, their messages, and making
// the program's own.
struct Windowing {
    virtual Hwnd getWindow(Hwnd from, uint32_t relation) = 0;
    virtual int getWindowText(Hwnd w, char* buffer, int capacity) = 0;
    virtual int getClassName(Hwnd w, char* buffer, int capacity) = 0;
    virtual Hwnd getForegroundWindow() = 0;
    virtual bool setForegroundWindow(Hwnd w) = 0;
    virtual bool showWindow(Hwnd w, int command) = 0;
    virtual bool isWindowVisible(Hwnd w) = 0;
    virtual bool isIconic(Hwnd w) = 0;
    virtual bool isWindowEnabled(Hwnd w) = 0;
    virtual Hwnd getParent(Hwnd w) = 0;
    virtual bool getWindowRect(Hwnd w, Rect& out) = 0;
    virtual Hwnd getDlgItem(Hwnd w, int id) = 0;
    virtual Hwnd getDesktopWindow() = 0;
    virtual Hwnd findWindow(const char* className, const char* title) = 0;
    virtual bool setWindowPos(Hwnd w, Hwnd insertAfter, int x, int y, int cx, int cy,
                              uint32_t flags) = 0;
    virtual bool postMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual intptr_t sendMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual intptr_t defWindowProc(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // SendMessageTimeout: false when the window did not answer in time (or
    // is hung, with SMTO_ABORTIFHUNG); the answer goes to result.
    virtual bool sendMessageTimeout(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam, uint32_t flags,
                                    uint32_t timeoutMs, intptr_t& result) = 0;
    // FindWindowEx: the next window after childAfter (0: the first) among
    // parent's children (0: the top-level windows) with the class and title.
    virtual Hwnd findWindowEx(Hwnd parent, Hwnd childAfter, const char* className, const char* title) = 0;
    // InvalidateRect over the whole client area.
    virtual bool invalidateRect(Hwnd w, bool erase) = 0;
    // The icon of the window's class: SetClassLong with GCL_HICON on 32-bit
    // Windows, SetClassLongPtr with GCLP_HICON on 64-bit. The previous icon.
    virtual Hicon setClassIcon(Hwnd w, Hicon icon) = 0;
    virtual bool registerClass(const WindowClass& windowClass) = 0;
    virtual Hwnd createWindowEx(uint32_t exStyle, const char* className, const char* title,
                                uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                Hwnd parent, Hinstance instance, WindowBinding binding) = 0;
    virtual bool updateWindow(Hwnd w) = 0;
    // Tip: a layered window's opacity (SetLayeredWindowAttributes); a
    // layered window is not drawn at all until it is given.
    virtual bool setLayeredWindowAttributes(Hwnd w, Colorref key, uint8_t alpha, uint32_t flags) = 0;
    // ---- Options dialog: its item in the panel's system menu.
    // GetSystemMenu without reverting: the window's own copy of the menu.
    virtual Hmenu getSystemMenu(Hwnd w) = 0;
    // AppendMenu of one text item (MF_STRING) with its command.
    virtual bool appendMenu(Hmenu menu, uintptr_t command, const char* text) = 0;

    // MonitorZones: the monitor that holds a point, and its rectangles
    // (GetMonitorInfo's rcMonitor and rcWork); false for no monitor.
    virtual Hmonitor monitorFromPoint(Point p, uint32_t flags) = 0;
    virtual bool getMonitorInfo(Hmonitor m, Rect& monitor, Rect& work) = 0;

    // FullScreenPause: the monitor that holds most of a window.
    virtual Hmonitor monitorFromWindow(Hwnd w, uint32_t flags) = 0;

protected:
    ~Windowing() = default;
};

// GDI: device contexts, bitmaps, copies
struct Painting {
    virtual Hdc beginPaint(Hwnd w, PaintInfo& out) = 0;
    virtual bool endPaint(Hwnd w, const PaintInfo& info) = 0;
    virtual Hdc getDC(Hwnd w) = 0;
    virtual int releaseDC(Hwnd w, Hdc dc) = 0;
    virtual Hdc createCompatibleDC(Hdc dc) = 0;
    virtual Hbitmap selectObject(Hdc dc, Hbitmap bitmap) = 0;
    virtual bool bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                        int sourceY, uint32_t rop) = 0;
    virtual bool deleteDC(Hdc dc) = 0;
    virtual bool deleteObject(Hbitmap bitmap) = 0;
    virtual Colorref getPixel(Hdc dc, int x, int y) = 0;
    virtual Colorref setPixel(Hdc dc, int x, int y, Colorref colour) = 0;
    // Tip: DrawText of a terminated text in the rectangle; the height drawn.
    virtual int drawText(Hdc dc, const char* text, const Rect& rect, uint32_t format) = 0;

protected:
    ~Painting() = default;
};

// What the executable's resources and the system's stock provide
struct Resources {
    virtual int loadString(Hinstance instance, uint32_t id, char* buffer, int capacity) = 0;
    virtual Hicon loadIcon(Hinstance instance, uintptr_t id) = 0;
    virtual Hcursor loadCursor(Hinstance instance, uintptr_t id) = 0;
    virtual Hbitmap loadBitmap(Hinstance instance, uintptr_t id) = 0;
    virtual Hgdiobj getStockObject(int index) = 0;

protected:
    ~Resources() = default;
};

// Message boxes and modal dialogs
struct Dialogs {
    virtual int messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) = 0;
    // DialogBoxParam on the template: runs the dialog until endDialog and
    // returns the result given there (-1 when the dialog cannot be made).
    virtual intptr_t dialogBoxParam(Hinstance instance, uintptr_t templateId, Hwnd owner,
                                    DialogProcedure procedure, void* context) = 0;
    virtual bool endDialog(Hwnd dialog, intptr_t result) = 0;
    virtual intptr_t sendDlgItemMessage(Hwnd dialog, int id, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // GetDlgItemText: at most capacity - 1 bytes, terminated; the length
    // copied. The cut may fall inside a double-byte character (the plain
    // call's does; the Win32 host's never does), so a reader drops a lead
    // byte left last.
    virtual int getDlgItemText(Hwnd dialog, int id, char* buffer, int capacity) = 0;
    virtual bool setDlgItemText(Hwnd dialog, int id, const char* text) = 0;
    virtual bool checkDlgButton(Hwnd dialog, int id, uint32_t check) = 0;
    virtual uint32_t isDlgButtonChecked(Hwnd dialog, int id) = 0;
    // GetOpenFileName: true when the user chose a file, its path then in
    // the file buffer.
    virtual bool getOpenFileName(OpenFileName& request) = 0;

protected:
    ~Dialogs() = default;
};

// Beeps and the Media Control Interface
struct Media {
    virtual bool messageBeep(uint32_t type) = 0;
    virtual uint32_t mciSendString(const char* command, char* returnBuffer, uint32_t returnSize,
                                   Hwnd callback) = 0;

protected:
    ~Media() = default;
};

// Starting programs and the help engine
struct Programs {
    virtual uint32_t winExec(const char* commandLine, int show) = 0;
    virtual bool winHelp(Hwnd w, const char* helpFile, uint32_t command, uintptr_t data) = 0;
    // What the HELP button needs to find and open the files beside the
    // program. Paths are code page 932 bytes, as every text of the program.
    // GetModuleFileNameW of the instance, in code page 932, terminated: its
    // length in bytes. 0 when the call fails, when the path fills the
    // platform's MAX_PATH buffer whole (the call's sign that it cut the
    // path), when it has a character without a code page 932 form, or when
    // it does not fit capacity: never a cut or altered path.
    virtual int getModuleFileName(Hinstance instance, char* buffer, int capacity) = 0;
    // GetFileAttributesW: INVALID_FILE_ATTRIBUTES_ when nothing is there.
    virtual uint32_t getFileAttributes(const char* path) = 0;
    // ShellExecuteW (parameters and directory may be null): above
    // SHELL_EXECUTE_LAST_ERROR_ when it started something, else the error.
    virtual uintptr_t shellExecute(Hwnd owner, const char* verb, const char* file, const char* parameters,
                                   const char* directory, int show) = 0;

protected:
    ~Programs() = default;
};

// The thread's message queue and its timers
struct MessageLoop {
    virtual int getMessage(Msg& out) = 0;
    virtual bool translateMessage(const Msg& m) = 0;
    virtual intptr_t dispatchMessage(const Msg& m) = 0;
    virtual void postQuitMessage(int exitCode) = 0;
    virtual uintptr_t setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) = 0;
    virtual bool killTimer(Hwnd w, uintptr_t id) = 0;

protected:
    ~MessageLoop() = default;
};

// The system as a whole: its version, its metrics, the session
struct System {
    virtual uint32_t getVersionPlatformId() = 0;  // dwPlatformId of GetVersionExA
    virtual int getSystemMetrics(int index) = 0;
    virtual bool exitWindowsEx(uint32_t flags, uint32_t reason) = 0;
    // Milliseconds since the system started, wrapping at 2^32 (GetTickCount).
    virtual uint32_t getTickCount() = 0;
    // The calling thread waits (Sleep); sent messages wait with it.
    virtual void sleep(uint32_t ms) = 0;

protected:
    ~System() = default;
};

// Global memory blocks
struct GlobalMemory {
    virtual Hglobal globalAlloc(uint32_t flags, size_t bytes) = 0;
    virtual void* globalLock(Hglobal block) = 0;
    virtual bool globalUnlock(Hglobal block) = 0;
    virtual Hglobal globalFree(Hglobal block) = 0;

protected:
    ~GlobalMemory() = default;
};

// The input method (SendIMEMessageExA is looked up at run time;
// hasSendImeMessageEx tells whether the system has it). The request is a
// global block's handle.
struct InputMethod {
    virtual bool hasSendImeMessageEx() = 0;
    virtual intptr_t sendImeMessageEx(Hwnd w, Hglobal request) = 0;

protected:
    ~InputMethod() = default;
};

// Every role: what the Win32 host and the test host implement.
struct Host : Registry, Input, Windowing, Painting, Resources, Dialogs, Media, Programs, MessageLoop,
              System, GlobalMemory, InputMethod {
    virtual ~Host() = default;
};

}  // namespace orbiton
