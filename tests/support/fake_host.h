// An in-memory desktop behind the Host seam: top-level windows in Z-order,
// the foreground window, the cursor, key states, a registry tree, scripted
// message boxes and a log of every effect the program has on the world.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"

namespace orbiton::testing {

struct FakeWindow {
    Hwnd handle;
    std::string title;
    std::string className;
    bool visible = true;
    bool iconic = false;
    bool maximized = false;
    bool enabled = true;
    bool destroyed = false;
    Hwnd parent;  // owner of a pop-up, parent of a child
    int dialogId = 0;
    Rect rect{0, 0, 100, 100};
    uint32_t exStyle = 0;   // the program's own windows: as created
    WindowBinding binding;  // the program's own windows
    // A dialog of the program: its procedure and context, and once it has
    // ended, its result.
    DialogProcedure dialogProcedure = nullptr;
    void* dialogContext = nullptr;
    bool ended = false;
    // A dialog's control with the focus: the one the dialog manager gives it
    // at opening when WM_INITDIALOG answers nonzero, none otherwise.
    Hwnd focus;
    bool hung = false;  // sends with a timeout give up on it
    std::map<int, std::string> itemTexts;  // a dialog's item texts set by id
    // A dialog control: its check state, and a list box's items and selection.
    uint32_t check = BST_UNCHECKED_;
    std::vector<std::string> items;
    int selection = -1;
    intptr_t result = 0;
};

// One control of a dialog template, as the fake's dialogs create it. The
// class is the template's: "Button", "DefPushButton", "AutoCheckBox",
// "AutoRadioButton", "GroupBox", "Edit", "ListBox", "Static".
struct DialogControl {
    int id = 0;
    std::string className;
    std::string text;
};

struct RegistryValue {
    uint32_t type = REG_SZ_;
    std::string data;  // raw bytes, NUL included for REG_SZ written by the program
};

// Access rights of the fake registry (the SDK's values).
constexpr uint32_t KEY_QUERY_VALUE_ = 0x0001;
constexpr uint32_t KEY_SET_VALUE_ = 0x0002;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS_ = 0x0008;

struct FakeHost : Host {
    FakeHost();

    // ---- The desktop, arranged by tests ---------------------------------
    // Adds a top-level window at the top of the Z-order (or at the bottom).
    Hwnd addWindow(const std::string& title, const std::string& className = "Test",
                   bool atBottom = false);
    Hwnd addChild(Hwnd parent, int dialogId, const std::string& className = "ListBox");
    FakeWindow& window(Hwnd w);
    std::vector<Hwnd> zOrder;  // top-level windows, topmost first
    std::map<Hwnd, FakeWindow> windows;
    Hwnd foreground;
    Hwnd desktop;
    Point cursor;
    bool cursorFails = false;
    std::map<int, int16_t> keyStates;
    // Answers of the next GetKeyState calls of a key, one per call, before
    // keyStates answers: a key that changes between two reads.
    std::map<int, std::deque<int16_t>> keyStateAnswers;
    std::map<int, int> keyStateReads;  // GetKeyState calls per key
    std::map<int, int16_t> asyncKeyStates;
    uint32_t platformId = VER_PLATFORM_WIN32_NT_;
    std::map<int, int> systemMetrics;
    // The monitors, the primary one first; none: MonitorFromPoint and
    // MonitorFromWindow find nothing. Each one's handle is kMonitorBase + its index.
    struct Monitor {
        Rect rect;
        Rect work;
    };
    std::vector<Monitor> monitors;
    static constexpr uintptr_t kMonitorBase = 0x9000;
    // The queries the program made, by call: what a tick or a gesture costs.
    int foregroundQueries = 0;
    int windowRectQueries = 0;
    int classNameQueries = 0;
    int monitorQueries = 0;  // MonitorFromPoint, MonitorFromWindow, GetMonitorInfo

    // ---- Registry (paths relative to HKEY_CURRENT_USER) ------------------
    void setRegistryText(const std::string& keyPath, const std::string& name, const std::string& text);
    void setRegistryRaw(const std::string& keyPath, const std::string& name, uint32_t type,
                        const std::string& bytes);
    bool hasKey(const std::string& keyPath) const;
    // Deletes a key with its subkeys, as another program would: handles
    // opened on them stay open but dead, every operation through one fails
    // with ERROR_KEY_DELETED, also once a key of the same path is created again.
    void deleteKey(const std::string& keyPath);
    // Grants only this access to an existing key, as a DACL does: an open or
    // create of it asking for more fails with ERROR_ACCESS_DENIED. A query
    // needs KEY_QUERY_VALUE and a write KEY_SET_VALUE in the handle's access.
    void limitKeyAccess(const std::string& keyPath, uint32_t granted);
    // The text of a value up to its first NUL; "<missing>" when absent.
    std::string registryText(const std::string& keyPath, const std::string& name) const;
    // Every value under a key path prefix as "path\name=text", sorted.
    std::vector<std::string> registryDump(const std::string& keyPathPrefix) const;
    int openKeyHandles() const { return static_cast<int>(handles.size()); }
    int registryWrites = 0;
    // Every value written, in order, as "path\name=text" (the text up to its first NUL).
    std::vector<std::string> registryWriteLog;

    // ---- Scripted answers -----------------------------------------------
    std::deque<int> boxAnswers;  // answered in order; IDCANCEL when empty
    // Runs while a box is open, with the box window present on the desktop.
    std::function<void()> whileBoxOpen;
    // Runs while a dialog of the given template is open, after WM_INITDIALOG,
    // with the dialog window present: what the user does there. A dialog the
    // script leaves open is ended with IDCANCEL, as Escape would.
    std::map<uintptr_t, std::function<void(Hwnd dialog)>> dialogScripts;
    // Sends a message to a dialog of the program, as the dialog manager
    // would deliver it; the procedure's answer.
    intptr_t sendToDialog(Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The controls each dialog template creates, in tab order; a dialog
    // opened on a template not listed here has no controls.
    std::map<uintptr_t, std::vector<DialogControl>> dialogTemplates;
    // What a user does in an open dialog. click: a check box toggles, a radio
    // button is checked and the dialog's other radio buttons cleared, then the
    // dialog gets WM_COMMAND (BN_CLICKED). typeInto replaces an edit's text
    // (no notification). select: a list box's selection changes and the
    // dialog gets WM_COMMAND (LBN_SELCHANGE).
    void click(Hwnd dialog, int id);
    void typeInto(Hwnd dialog, int id, const std::string& text);
    void select(Hwnd dialog, int id, int index);
    Hwnd control(Hwnd dialog, int id) { return getDlgItem(dialog, id); }
    // The open-file dialog's answer: called with the request while the
    // chooser "is open"; returns whether the user chose a file. Unset: Cancel.
    std::function<bool(OpenFileName& request)> onOpenFileName;
    std::map<std::string, std::string> mciReplies;  // command text -> reply text
    std::function<void(const std::string& commandLine)> onWinExec;
    // The program's own path, as GetModuleFileName gives it; with
    // moduleFileNameFails the call fails.
    std::string moduleFileName = "C:\\Program Files\\ORBITON\\orbiton.exe";
    bool moduleFileNameFails = false;
    // What GetFileAttributes finds, by path as spelt: files, and folders.
    std::set<std::string> files;
    std::set<std::string> folders;
    // ShellExecute of these files (or programs) fails with the error given;
    // any other succeeds.
    std::map<std::string, uintptr_t> shellExecuteErrors;
    std::function<void(Hwnd w, int command)> onShowWindow;  // after the change
    // Runs inside CreateWindowEx once the new window exists and has its
    // procedure, before the call returns: what reaches a window before its
    // creator holds its handle (a visible window is activated in there, and
    // another program's message may come in meanwhile).
    std::function<void(Hwnd w)> whileCreating;
    std::function<void(Hwnd w, uint32_t msg)> onPostMessage;  // after the post
    std::function<void(Hwnd w)> onImeMessage;               // after the request
    bool imeAvailable = true;
    bool imeOpen = false;
    bool globalAllocFails = false;  // GlobalAlloc returns no block
    // Strings served by loadString: id -> text; by default the built-in
    // labels, Japanese and English.
    std::map<uint32_t, std::string> strings;

    // ---- What the program did -------------------------------------------
    // One line per effect, platform constants spelled by name (SW_MINIMIZE,
    // WM_CLOSE); values without a name in hex.
    // The icon of a window's class, as set last (at registration or later).
    Hicon classIcon(Hwnd w) const;

    std::vector<std::string> log;
    std::vector<std::string> take();
    // Options dialog: the items appended to each window's system menu, as
    // command and text (kept here, not in the log: a menu is no effect on
    // the world until it is opened).
    std::map<Hwnd, std::vector<std::pair<uintptr_t, std::string>>> systemMenuItems;  // returns the log and clears it
    std::deque<Msg> queue;

    // ---- Host ------------------------------------------------------------
    long regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) override;
    long regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options,
                        uint32_t access, Hkey* result) override;
    long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data,
                         uint32_t* size) override;
    long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data,
                       uint32_t size) override;
    long regCloseKey(Hkey key) override;
    long regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) override;
    long regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) override;
    int16_t getKeyState(int virtualKey) override;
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
    bool postMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    intptr_t sendMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    intptr_t defWindowProc(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool sendMessageTimeout(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam, uint32_t flags,
                            uint32_t timeoutMs, intptr_t& result) override;
    Hwnd findWindowEx(Hwnd parent, Hwnd childAfter, const char* className, const char* title) override;
    bool invalidateRect(Hwnd w, bool erase) override;
    Hicon setClassIcon(Hwnd w, Hicon icon) override;
    bool registerClass(const WindowClass& windowClass) override;
    Hwnd createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                        int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent,
                        Hinstance instance, WindowBinding binding) override;
    bool updateWindow(Hwnd w) override;
    bool setLayeredWindowAttributes(Hwnd w, Colorref key, uint8_t alpha, uint32_t flags) override;
    // Options dialog
    Hmenu getSystemMenu(Hwnd w) override;
    bool appendMenu(Hmenu menu, uintptr_t command, const char* text) override;
    Hmonitor monitorFromPoint(Point p, uint32_t flags) override;
    bool getMonitorInfo(Hmonitor m, Rect& monitor, Rect& work) override;
    Hmonitor monitorFromWindow(Hwnd w, uint32_t flags) override;
    Hdc beginPaint(Hwnd w, PaintInfo& out) override;
    bool endPaint(Hwnd w, const PaintInfo& info) override;
    Hdc getDC(Hwnd w) override;
    int releaseDC(Hwnd w, Hdc dc) override;
    Hdc createCompatibleDC(Hdc dc) override;
    Hbitmap selectObject(Hdc dc, Hbitmap bitmap) override;
    bool bitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                uint32_t rop) override;
    bool deleteDC(Hdc dc) override;
    bool deleteObject(Hbitmap bitmap) override;
    Colorref getPixel(Hdc dc, int x, int y) override;
    Colorref setPixel(Hdc dc, int x, int y, Colorref colour) override;
    int drawText(Hdc dc, const char* text, const Rect& rect, uint32_t format) override;
    Rect paintUpdate{0, 0, 200, 100};  // what the next BeginPaint reports
    // The pixels of each window's client area, as set through its window DC;
    // a pixel never set reads as unsetPixel.
    std::map<Hwnd, std::map<std::pair<int, int>, Colorref>> pixels;
    Colorref unsetPixel = 0x00C0C0C0;
    // The device context that getDC hands out for a window.
    static Hdc windowDC(Hwnd w);
    int loadString(Hinstance instance, uint32_t id, char* buffer, int capacity) override;
    Hicon loadIcon(Hinstance instance, uintptr_t id) override;
    Hcursor loadCursor(Hinstance instance, uintptr_t id) override;
    Hbitmap loadBitmap(Hinstance instance, uintptr_t id) override;
    Hgdiobj getStockObject(int index) override;
    int messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) override;
    intptr_t dialogBoxParam(Hinstance instance, uintptr_t templateId, Hwnd owner, DialogProcedure procedure,
                            void* context) override;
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
    int getModuleFileName(Hinstance instance, char* buffer, int capacity) override;
    uint32_t getFileAttributes(const char* path) override;
    uintptr_t shellExecute(Hwnd owner, const char* verb, const char* file, const char* parameters,
                           const char* directory, int show) override;
    int getMessage(Msg& out) override;
    bool translateMessage(const Msg& m) override;
    intptr_t dispatchMessage(const Msg& m) override;
    void postQuitMessage(int exitCode) override;
    uintptr_t setTimer(Hwnd w, uintptr_t id, uint32_t periodMs) override;
    bool killTimer(Hwnd w, uintptr_t id) override;
    uint32_t getVersionPlatformId() override;
    int getSystemMetrics(int index) override;
    bool exitWindowsEx(uint32_t flags, uint32_t reason) override;
    // The clock: tickCount, and tickStep added after each reading.
    uint32_t getTickCount() override;
    uint32_t tickCount = 1000;
    uint32_t tickStep = 0;
    // Sleep: the clock goes on by the time slept, and whileSleeping runs
    // (the rest of the desktop going on meanwhile).
    void sleep(uint32_t ms) override;
    std::function<void(uint32_t ms)> whileSleeping;
    Hglobal globalAlloc(uint32_t flags, size_t bytes) override;
    void* globalLock(Hglobal block) override;
    bool globalUnlock(Hglobal block) override;
    Hglobal globalFree(Hglobal block) override;
    bool hasSendImeMessageEx() override;
    intptr_t sendImeMessageEx(Hwnd w, Hglobal request) override;

    // Global blocks: contents and lock counts, for the input method requests.
    struct Block {
        std::vector<uint8_t> bytes;
        int locks = 0;
        uint32_t flags = 0;
    };
    std::map<Hglobal, Block> blocks;
    std::vector<int> imeLocksAtCall;  // lock count of the request's block at each IME call
    Hglobal lastAllocated;

private:
    struct Key {
        std::map<std::string, std::pair<std::string, RegistryValue>> values;  // lower name -> (name, value)
    };
    struct OpenKey {
        std::string path;  // lower case
        uint32_t access = 0;
        bool deleted = false;  // its key was deleted after the open
    };
    std::map<std::string, Key> keys;        // lower-case path -> key
    // Each key's path and those above it as first written, for the names
    // an enumeration gives (keys made through seedRegistry and the like
    // are not here, and give their lower-case names).
    std::map<std::string, std::string> keyCase;  // lower-case path -> path
    void rememberCase(const std::string& written);
    std::map<std::string, uint32_t> accessLimits;  // lower-case path -> granted access
    std::map<Hkey, OpenKey> handles;
    std::map<std::string, WindowClass> classes;
    uintptr_t nextKeyHandle = 0x5000;
    uintptr_t nextWindow = 0x100;
    // Above 16 bits, as moveable handles are on NT, so a cut handle names no block.
    uintptr_t nextBlock = 0x1A0004;
    void note(const char* format, ...);
    std::string pathOf(Hkey key, const char* subKey) const;
    bool isDeleted(Hkey key) const;
    long grant(const std::string& path, uint32_t access) const;
    bool exists(Hwnd w) const;
    intptr_t callProcedure(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
};

std::string hex(uint64_t v);
template <typename Kind>
std::string hex(Handle<Kind> h) {
    return hex(h.value);
}

}  // namespace orbiton::testing

namespace orbiton {
// Handles print as their value in test failures.
template <typename Kind>
void PrintTo(Handle<Kind> h, std::ostream* os) {
    *os << testing::hex(h.value);
}

}  // namespace orbiton
