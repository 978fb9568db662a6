// The seam between the program's decisions and the operating system.
//
// Every member is one platform call, named after it, taking and returning
// plain values. The Win32 host forwards each to the real API; the test host
// models a desktop in memory. Handles are opaque integers; the constants the
// program uses are defined here once, with their Windows values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orbiton {

using Hwnd = uintptr_t;
using Hkey = uintptr_t;
using Hinstance = uintptr_t;
using Hicon = uintptr_t;
using Hcursor = uintptr_t;
using Hbrush = uintptr_t;
using Hbitmap = uintptr_t;
using Hglobal = uintptr_t;
using Hgdiobj = uintptr_t;
using Colorref = uint32_t;
using Hdc = uintptr_t;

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

// What BeginPaint hands out: the device context and the rectangle to paint.
struct PaintInfo {
    Hdc dc = 0;
    Rect update;
};

// One queued message, as GetMessageA returns it.
struct Msg {
    Hwnd hwnd = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// The program's window procedure: the Win32 side calls it for every message
// of the panel, with the context given at class registration.
using WindowProcedure = intptr_t (*)(void* context, Hwnd w, uint32_t msg, uintptr_t wParam,
                                     intptr_t lParam);

struct WindowClass {
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    void* context = nullptr;
    Hinstance instance = 0;
    Hicon icon = 0;
    Hcursor cursor = 0;
    Hbrush background = 0;
    const char* className = nullptr;
};

// ---- Constants, with their Windows values -------------------------------

// Registry
// HKEY_CURRENT_USER is (HKEY)(ULONG_PTR)(LONG)0x80000001: sign-extended on 64-bit.
constexpr Hkey HKEY_CURRENT_USER_ = static_cast<Hkey>(static_cast<intptr_t>(static_cast<int32_t>(0x80000001u)));
constexpr uint32_t KEY_ALL_ACCESS_ = 0xF003F;
constexpr uint32_t REG_OPTION_NON_VOLATILE_ = 0;
constexpr uint32_t REG_SZ_ = 1;
constexpr long ERROR_SUCCESS_ = 0;
constexpr long ERROR_FILE_NOT_FOUND_ = 2;
constexpr long ERROR_MORE_DATA_ = 234;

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
constexpr uint32_t LB_SETCURSEL_ = 0x0186;
constexpr uint32_t SRCCOPY_ = 0x00CC0020;
constexpr uintptr_t SC_SCREENSAVE_ = 0xF140;

// Message boxes
constexpr uint32_t MB_OK_ = 0x00;
constexpr uint32_t MB_OKCANCEL_ = 0x01;
constexpr uint32_t MB_ICONERROR_ = 0x10;
constexpr uint32_t MB_ICONQUESTION_ = 0x20;
constexpr int IDOK_ = 1;
constexpr int IDCANCEL_ = 2;

// SetWindowPos
constexpr Hwnd HWND_BOTTOM_ = 1;
constexpr uint32_t SWP_NOSIZE_ = 0x0001;
constexpr uint32_t SWP_NOMOVE_ = 0x0002;
constexpr uint32_t SWP_NOACTIVATE_ = 0x0010;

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

// Key state: the sign bit of the 16-bit result means "down".
inline bool keyIsDown(int16_t state) { return state < 0; }

// ---- The seam -----------------------------------------------------------

struct Host {
    virtual ~Host() = default;

    // Registry (ADVAPI32)
    virtual long regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) = 0;
    virtual long regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options,
                                uint32_t access, Hkey* result) = 0;
    virtual long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data,
                                 uint32_t* size) = 0;
    virtual long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data,
                               uint32_t size) = 0;
    virtual long regCloseKey(Hkey key) = 0;

    // Keyboard and mouse
    virtual int16_t getKeyState(int virtualKey) = 0;
    virtual int16_t getAsyncKeyState(int virtualKey) = 0;
    virtual bool getCursorPos(Point& out) = 0;
    virtual bool setCursorPos(int32_t x, int32_t y) = 0;

    // Windows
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
    virtual int messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) = 0;
    virtual bool messageBeep(uint32_t type) = 0;
    virtual bool exitWindowsEx(uint32_t flags, uint32_t reason) = 0;

    // Programs, sound, strings
    virtual uint32_t winExec(const char* commandLine, int show) = 0;
    virtual uint32_t mciSendString(const char* command, char* returnBuffer, uint32_t returnSize,
                                   Hwnd callback) = 0;
    virtual int loadString(Hinstance instance, uint32_t id, char* buffer, int capacity) = 0;

    // Global memory and the input method (SendIMEMessageExA is looked up at
    // run time; hasSendImeMessageEx tells whether the system has it)
    virtual Hglobal globalAlloc(uint32_t flags, size_t bytes) = 0;
    virtual void* globalLock(Hglobal block) = 0;
    virtual bool globalUnlock(Hglobal block) = 0;
    virtual Hglobal globalFree(Hglobal block) = 0;
    virtual bool hasSendImeMessageEx() = 0;
    virtual intptr_t sendImeMessageEx(Hwnd w, intptr_t request) = 0;

    // Start-up, the window, the timer and the message loop
    virtual uint32_t getVersionPlatformId() = 0;  // dwPlatformId of GetVersionExA
    virtual int getSystemMetrics(int index) = 0;
    virtual Hicon loadIcon(Hinstance instance, uintptr_t id) = 0;
    virtual Hcursor loadCursor(Hinstance instance, uintptr_t id) = 0;
    virtual Hgdiobj getStockObject(int index) = 0;
    virtual bool registerClass(const WindowClass& windowClass) = 0;
    virtual Hwnd createWindowEx(uint32_t exStyle, const char* className, const char* title,
                                uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                Hwnd parent, Hinstance instance) = 0;
    virtual Hbitmap loadBitmap(Hinstance instance, uintptr_t id) = 0;
    virtual Hdc beginPaint(Hwnd w, PaintInfo& out) = 0;
    virtual bool endPaint(Hwnd w, const PaintInfo& info) = 0;
    virtual Hdc createCompatibleDC(Hdc dc) = 0;
    virtual Hgdiobj selectObject(Hdc dc, Hgdiobj object) = 0;
    virtual bool bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                        int sourceY, uint32_t rop) = 0;
    virtual bool deleteDC(Hdc dc) = 0;
    virtual bool deleteObject(Hgdiobj object) = 0;
    virtual uintptr_t setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) = 0;
    virtual bool killTimer(Hwnd w, uintptr_t id) = 0;
    virtual bool updateWindow(Hwnd w) = 0;
    virtual int getMessage(Msg& out) = 0;
    virtual bool translateMessage(const Msg& m) = 0;
    virtual intptr_t dispatchMessage(const Msg& m) = 0;
    virtual void postQuitMessage(int exitCode) = 0;
};

}  // namespace orbiton
