/*
 * Compares the foreground window's rectangle with its monitor's on each tick and hands PauseState
 * only a changed answer, keeping the verdict on the window's class until another window comes to
 * the front or the watch stops.
 */
#include "shell/full_screen_watch.h"

#include <cstring>

namespace orbiton {

namespace {

bool sameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The desktop's own windows (the icons' window and the one behind it) and
// the taskbar: in front while nothing else is, never a full-screen program.
bool isShellWindow(Windowing& windowing, Hwnd w) {
    if (w == windowing.getDesktopWindow()) return true;
    // The longest name compared needs 14 bytes with its terminator; a longer class name, cut to
    // fit, still equals none.
    char name[16];
    if (windowing.getClassName(w, name, sizeof name) <= 0) return false;
    return std::strcmp(name, "Progman") == 0 || std::strcmp(name, "WorkerW") == 0 ||
           std::strcmp(name, "Shell_TrayWnd") == 0;
}

}  // namespace

bool coversWhole(const Rect& window, const Rect& monitor) {
    // Overhang counts: -8,-8 to 1928,1088 covers a 1920 by 1080 monitor at 0,0; a bottom of 1040
    // does not.
    return window.left <= monitor.left && window.top <= monitor.top && window.right >= monitor.right &&
           window.bottom >= monitor.bottom;
}

void FullScreenWatch::onTick(Hwnd panel) {
    const Hwnd front = host.getForegroundWindow();
    if (front != window) {
        window = front;
        counts = front && !isShellWindow(host, front);
        haveMonitor = false;
    }
    bool full = false;
    Rect r;
    if (counts && host.getWindowRect(front, r)) {
        // A failed monitor query leaves haveMonitor false, so the next tick asks again even if the
        // window has not moved.
        if (!haveMonitor || !sameRect(r, windowRect)) {
            Rect work;
            haveMonitor = host.getMonitorInfo(host.monitorFromWindow(front, MONITOR_DEFAULTTONEAREST_), monitorRect, work);
            windowRect = r;
        }
        full = haveMonitor && coversWhole(r, monitorRect);
    }
    // With no foreground window or no rectangle, full stays false and an automatic pause ends.
    if (full != pause.autoPaused) pause.setAutoPaused(full, panel);
}

void FullScreenWatch::stop(Hwnd panel) {
    window = nullptr;
    counts = haveMonitor = false;
    if (pause.autoPaused) pause.setAutoPaused(false, panel);
}

}  // namespace orbiton
