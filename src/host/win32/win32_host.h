// The Host over the real Win32 API: each member forwards to the call of the
// same name, in its wide form, with the program's code page 932 texts
// converted to UTF-16 and back (code_page.h), and nothing more. The
// program's windows and dialogs reach their procedures through the
// trampolines in win32_host.cpp, which find each window's procedure and
// context on the window itself.
#pragma once

#include "host/host.h"

namespace orbiton {

// Adds no state to Host but four function pointers, all null at first. What a call hands out
// (keys, device contexts, bitmaps, memory blocks) belongs to the caller, who gives it back through
// the matching member.
struct Win32Host final : Host {
    long regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) override;
    long regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options,
                        uint32_t access, Hkey* result) override;
    // size is the room in data on the way in and the bytes needed or stored on the way out.
    // Lengths differ between the two encodings: three kanji with their NUL are 7 bytes in code
    // page 932 but 8 in UTF-16.
    long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data,
                         uint32_t* size) override;
    long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data,
                       uint32_t size) override;
    long regCloseKey(Hkey key) override;
    long regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) override;
    // nameSize goes in as the room with the NUL and comes back as the length without it, so a loop
    // over index must set it again before each call.
    long regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) override;
    // The key as of the last message this thread took from its queue. The top bit means down, so a
    // held key reads as a negative number.
    int16_t getKeyState(int virtualKey) override;
    // The key at this moment, whatever messages are still waiting; down is again the negative
    // sign.
    int16_t getAsyncKeyState(int virtualKey) override;
    bool getCursorPos(Point& out) override;
    bool setCursorPos(int32_t x, int32_t y) override;
    Hwnd getWindow(Hwnd from, uint32_t relation) override;
    int getWindowText(Hwnd w, char* buffer, int capacity) override;
    int getClassName(Hwnd w, char* buffer, int capacity) override;
    Hwnd getForegroundWindow() override;
    bool setForegroundWindow(Hwnd w) override;
    bool showWindow(Hwnd w, int command) override;
    bool isWindowVisible(Hwnd w) override;
    bool isIconic(Hwnd w) override;
    bool isWindowEnabled(Hwnd w) override;
    Hwnd getParent(Hwnd w) override;
    bool getWindowRect(Hwnd w, Rect& out) override;
    Hwnd getDlgItem(Hwnd w, int id) override;
    Hwnd getDesktopWindow() override;
    Hwnd findWindow(const char* className, const char* title) override;
    bool setWindowPos(Hwnd w, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags) override;
    // Returns before the message is handled, so anything lParam points to must outlive the call.
    bool postMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // Waits until the window's procedure has answered, and so hangs along with a window whose
    // thread is stuck; sendMessageTimeout sets a limit to that wait.
    intptr_t sendMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    intptr_t defWindowProc(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // result means something only when this returns true.
    bool sendMessageTimeout(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam, uint32_t flags,
                            uint32_t timeoutMs, intptr_t& result) override;
    Hwnd findWindowEx(Hwnd parent, Hwnd childAfter, const char* className, const char* title) override;
    bool invalidateRect(Hwnd w, bool erase) override;
    Hicon setClassIcon(Hwnd w, Hicon icon) override;
    bool registerClass(const WindowClass& windowClass) override;
    // The binding goes in with the call because Windows sends the window its first messages,
    // WM_CREATE among them, before the call returns.
    Hwnd createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                        int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent,
                        Hinstance instance, WindowBinding binding) override;
    bool updateWindow(Hwnd w) override;
    // Tip
    bool setLayeredWindowAttributes(Hwnd w, Colorref key, uint8_t alpha, uint32_t flags) override;
    // Options dialog
    Hmenu getSystemMenu(Hwnd w) override;
    // On a system menu the command comes back in WM_SYSCOMMAND, whose low four bits Windows uses
    // itself: 0x0010 survives the mask 0xFFF0, while 0x0011 would turn into 0x0010.
    bool appendMenu(Hmenu menu, uintptr_t command, const char* text) override;
    // MonitorZones
    Hmonitor monitorFromPoint(Point p, uint32_t flags) override;
    // monitor is the whole screen, work the part outside the taskbar. Coordinates are negative on
    // a monitor left of or above the primary one.
    bool getMonitorInfo(Hmonitor m, Rect& monitor, Rect& work) override;
    // FullScreenPause
    Hmonitor monitorFromWindow(Hwnd w, uint32_t flags) override;
    // Marks the window's invalid area as painted; a WM_PAINT handler that skips it gets WM_PAINT
    // again and again. Pair it with endPaint and the same info.
    Hdc beginPaint(Hwnd w, PaintInfo& out) override;
    bool endPaint(Hwnd w, const PaintInfo& info) override;
    Hdc getDC(Hwnd w) override;
    // For a context from getDC; one from createCompatibleDC goes to deleteDC instead.
    int releaseDC(Hwnd w, Hdc dc) override;
    Hdc createCompatibleDC(Hdc dc) override;
    // Returns the bitmap selected before. Select that one again before deleting either the context
    // or the new bitmap, since a bitmap still selected cannot be deleted.
    Hbitmap selectObject(Hdc dc, Hbitmap bitmap) override;
    bool bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                uint32_t rop) override;
    bool deleteDC(Hdc dc) override;
    bool deleteObject(Hbitmap bitmap) override;
    Colorref getPixel(Hdc dc, int x, int y) override;
    Colorref setPixel(Hdc dc, int x, int y, Colorref colour) override;
    // Tip
    int drawText(Hdc dc, const char* text, const Rect& rect, uint32_t format) override;
    int loadString(Hinstance instance, uint32_t id, char* buffer, int capacity) override;
    Hicon loadIcon(Hinstance instance, uintptr_t id) override;
    Hcursor loadCursor(Hinstance instance, uintptr_t id) override;
    // The caller owns this bitmap and frees it with deleteObject.
    Hbitmap loadBitmap(Hinstance instance, uintptr_t id) override;
    Hgdiobj getStockObject(int index) override;
    int messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) override;
    // Runs its own message loop and returns only when the dialog has ended, with the value given
    // to endDialog, so context may live on the caller's stack.
    intptr_t dialogBoxParam(Hinstance instance, uintptr_t templateId, Hwnd owner, DialogProcedure procedure,
                            void* context) override;
    // Only marks the dialog as ended; it closes after its procedure returns, so code after this
    // call still runs with a valid window.
    bool endDialog(Hwnd dialog, intptr_t result) override;
    intptr_t sendDlgItemMessage(Hwnd dialog, int id, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int getDlgItemText(Hwnd dialog, int id, char* buffer, int capacity) override;
    bool setDlgItemText(Hwnd dialog, int id, const char* text) override;
    bool checkDlgButton(Hwnd dialog, int id, uint32_t check) override;
    uint32_t isDlgButtonChecked(Hwnd dialog, int id) override;
    bool getOpenFileName(OpenFileName& request) override;
    bool messageBeep(uint32_t type) override;
    uint32_t mciSendString(const char* command, char* returnBuffer, uint32_t returnSize,
                           Hwnd callback) override;
    uint32_t winExec(const char* commandLine, int show) override;
    bool winHelp(Hwnd w, const char* helpFile, uint32_t command, uintptr_t data) override;
    // An int because there are three outcomes: 0 for WM_QUIT, -1 for an error, anything else for a
    // message. A loop that tests only for non-zero would go on after an error.
    int getMessage(Msg& out) override;
    bool translateMessage(const Msg& m) override;
    intptr_t dispatchMessage(const Msg& m) override;
    void postQuitMessage(int exitCode) override;
    uintptr_t setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) override;
    bool killTimer(Hwnd w, uintptr_t id) override;
    uint32_t getVersionPlatformId() override;
    int getSystemMetrics(int index) override;
    bool exitWindowsEx(uint32_t flags, uint32_t reason) override;
    // Wraps to 0 after about 49.7 days. Unsigned subtraction still gives the right span: from
    // 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
    uint32_t getTickCount() override;
    void sleep(uint32_t ms) override;
    Hglobal globalAlloc(uint32_t flags, size_t bytes) override;
    void* globalLock(Hglobal block) override;
    bool globalUnlock(Hglobal block) override;
    // Null means success; on failure the block itself comes back and still belongs to the caller.
    Hglobal globalFree(Hglobal block) override;
    bool hasSendImeMessageEx() override;
    intptr_t sendImeMessageEx(Hwnd w, Hglobal request) override;
    // The HELP button's files beside the program (the last section of win32_host.cpp).
    int getModuleFileName(Hinstance instance, char* buffer, int capacity) override;
    // Failure is 0xFFFFFFFF, in which every flag looks set, so compare with it before testing a
    // flag.
    uint32_t getFileAttributes(const char* path) override;
    // Above 32 means the file was opened; smaller numbers are error codes.
    uintptr_t shellExecute(Hwnd owner, const char* verb, const char* file, const char* parameters,
                           const char* directory, int show) override;

private:
    using SendImeProc = intptr_t(__stdcall*)(void*, intptr_t);
    // __stdcall must match the function found: in a 32-bit program the callee removes the
    // arguments, and another convention would unbalance the stack.
    SendImeProc sendIme = nullptr;
    // Found in their DLLs on first use (win32_host.cpp): the file chooser
    // and the multimedia commands are needed only by rarely used actions.
    using GetOpenFileNameProc = int(__stdcall*)(void*);
    using MciSendStringProc = uint32_t(__stdcall*)(const wchar_t*, wchar_t*, uint32_t, void*);
    GetOpenFileNameProc chooseFile = nullptr;
    MciSendStringProc sendMci = nullptr;
    // The shell library, found when HELP first opens the guide.
    using ShellExecuteProc = void*(__stdcall*)(void*, const wchar_t*, const wchar_t*, const wchar_t*,
                                                const wchar_t*, int);
    ShellExecuteProc shellOpen = nullptr;
};

}  // namespace orbiton
