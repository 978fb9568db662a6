// Actions on the desktop and the logon: the command prompt, the Control
// Panel, window switching, the task list, the screen saver, the taskbar,
// restart, shutdown and logoff, and the editor-window clean-up.
#include <cstring>

#include "actions/action_runner.h"
#include "actions/window_search.h"
#include "host/window_queries.h"

namespace orbiton {

namespace {

constexpr int kEditorTitleCapacity = 100;

constexpr const char* kCommandPromptLine = "default.pif";
constexpr const char* kControlPanelLine = "control.exe";
constexpr const char* kControlPanelClass = "CtlPanelClass";
constexpr int kControlPanelListId = 20;
// Item digits count from 1, list indexes from 0.
constexpr int32_t kFirstItemDigit = '1';

constexpr const char* kTaskbarClass = "Shell_TrayWnd";
constexpr int kStartButtonId = 304;
constexpr int kStartClickXY = 4;  // a point just inside the button
constexpr uintptr_t kProgramsKey = 'P';

// The reason ExitWindowsEx is given for every exit.
constexpr uint32_t kExitReason = 0xFFFFFFFF;

// The title of an unnamed document with unsaved changes in the editor; the
// terminating NUL is compared too, so longer titles do not match.
constexpr const char kUnnamedEditorTitle[] = "秀丸 - (無題)(更新)";
static_assert(sizeof kUnnamedEditorTitle == 20, "19 Shift-JIS bytes and the NUL");

// A key message's lParam with the key code where the scan code goes.
intptr_t keyLParam(uintptr_t key) { return static_cast<intptr_t>((key & 0xFFFF) << 16); }

// As MAKELPARAM packs a point: x in the low word, y in the high word, each
// cut to 16 bits.
intptr_t pointLParam(int32_t x, int32_t y) {
    const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                            static_cast<uint16_t>(x);
    return static_cast<intptr_t>(packed);
}

}  // namespace

void tickScreenSaver(Windowing& windowing, int32_t& screenSaverCountdown, Hwnd panel) {
    if (screenSaverCountdown == 0) return;
    if (--screenSaverCountdown == 0) windowing.defWindowProc(panel, WM_SYSCOMMAND_, SC_SCREENSAVE_, 0);
}

void ActionRunner::armScreenSaver() { screenSaverCountdown = kScreenSaverDelayTicks; }

void ActionRunner::openCommandPrompt() {
    host.winExec(kCommandPromptLine, SW_SHOWNORMAL_);
}

void ActionRunner::openControlPanel() {
    host.winExec(kControlPanelLine, SW_SHOWNORMAL_);
}

void ActionRunner::openControlPanelItem(const char* param) {
    Hwnd controlPanel = findWindowByClass(host, kControlPanelClass);
    if (controlPanel == 0) {
        host.winExec(kControlPanelLine, SW_SHOWNORMAL_);
        controlPanel = findWindowByClass(host, kControlPanelClass);
        if (controlPanel == 0) return;
    }
    const Hwnd list = host.getDlgItem(controlPanel, kControlPanelListId);
    if (list == 0) return;
    // Only the first character counts; anything but a digit selects no item.
    const int32_t first = static_cast<signed char>(param[0]);
    const uint16_t index = static_cast<uint16_t>(first - kFirstItemDigit);
    host.sendMessage(list, LB_SETCURSEL_, index, 0);
    host.postMessage(list, WM_KEYDOWN_, VK_RETURN_, keyLParam(VK_RETURN_));
    host.postMessage(list, WM_KEYUP_, VK_RETURN_, keyLParam(VK_RETURN_));
}

void ActionRunner::switchWindow() {
    const Hwnd w = host.getForegroundWindow();
    if (w == 0) return;
    host.setWindowPos(w, HWND_BOTTOM_, 0, 0, 0, 0, SWP_NOSIZE_ | SWP_NOMOVE_ | SWP_NOACTIVATE_);
    // Hiding and showing again hands the activation to the next window.
    host.showWindow(w, SW_HIDE_);
    host.showWindow(w, SW_SHOWNORMAL_);
}

void ActionRunner::openTaskList(const GestureEvent& event) {
    // A double-click on the desktop opens the task list where the circle was drawn.
    const Point& at = event.corners[3];
    host.postMessage(host.getDesktopWindow(), WM_LBUTTONDBLCLK_, 0, pointLParam(at.x, at.y));
}

void ActionRunner::toggleTaskbar() {
    const Hwnd taskbar = host.findWindow(kTaskbarClass, nullptr);
    if (taskbar == 0) return;
    host.showWindow(taskbar, host.isWindowVisible(taskbar) ? SW_HIDE_ : SW_SHOWNORMAL_);
}

void ActionRunner::openStartPrograms() {
    const Hwnd taskbar = host.findWindow(kTaskbarClass, nullptr);
    if (taskbar == 0) return;
    // A click on the Start button opens the menu, P then opens its Programs.
    const Hwnd start = host.getDlgItem(taskbar, kStartButtonId);
    const intptr_t point = pointLParam(kStartClickXY, kStartClickXY);
    postIfWindow(start, WM_LBUTTONDOWN_, 0, point);
    postIfWindow(start, WM_LBUTTONUP_, 0, point);
    host.postMessage(taskbar, WM_KEYDOWN_, kProgramsKey, keyLParam(kProgramsKey));
}

void ActionRunner::exitWindows(uint32_t flag) { host.exitWindowsEx(flag, kExitReason); }

void ActionRunner::destroyUnnamedEditorWindows() {
    walkFromPanel(host, panel, [&](Hwnd w) {
        const WindowText<kEditorTitleCapacity> title = windowTitle<kEditorTitleCapacity>(host, w);
        if (std::memcmp(title.text, kUnnamedEditorTitle, sizeof kUnnamedEditorTitle) == 0)
            host.sendMessage(w, WM_DESTROY_, 0, 0);
        return false;  // every matching window is reached
    });
}

}  // namespace orbiton
