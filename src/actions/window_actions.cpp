// The actions on windows: finding one by its title, acting on the named
// window or the one in front, minimising all, and gliding the cursor.
#include <cstring>

#include "actions/action_runner.h"
#include "host/window_queries.h"

namespace orbiton {

namespace {

constexpr int kTitleCapacity = 80;
constexpr int kGlideSteps = 51;
constexpr int kGlideDivisor = 50;
constexpr int kGlideInset = 4;
constexpr const char* kFocusUtilityTitle = "X-Active";

}  // namespace

Hwnd findWindowByTitle(Windowing& windowing, Hwnd panel, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return walkFromPanel(windowing, panel, [&](Hwnd w) {
        return std::strncmp(prefix, windowTitle<kTitleCapacity>(windowing, w).text, length) == 0;
    });
}

void glideCursorToWindow(Host& host, Hwnd window) {
    const Rect r = windowRect(host, window);
    Point cursor;
    host.getCursorPos(cursor);
    const int32_t stepX = (r.left - cursor.x + kGlideInset) / kGlideDivisor;
    const int32_t stepY = (r.top - cursor.y + kGlideInset) / kGlideDivisor;
    Point at = cursor;
    for (int i = 0; i < kGlideSteps; ++i) {
        at.x += stepX;
        at.y += stepY;
        host.setCursorPos(at.x, at.y);
    }
    host.setCursorPos(r.left + kGlideInset, r.top + kGlideInset);
}

void ActionRunner::activateWindow(Hwnd w) {
    if (w == 0) return;
    // A visible window, minimised or not, is brought forward as it is.
    if (!host.isWindowVisible(w)) host.showWindow(w, SW_SHOWNORMAL_);
    host.setForegroundWindow(w);
    // With a focus-follows-mouse utility running, the cursor must follow.
    if (findWindowByTitle(host, panel, kFocusUtilityTitle) != 0) glideCursorToWindow(host, w);
}

void ActionRunner::showWindow(Hwnd w, int command) {
    if (w != 0) host.showWindow(w, command);
}

void ActionRunner::closeWindow(Hwnd w) { postIfWindow(w, WM_CLOSE_, 0, 0); }

void ActionRunner::minimiseOrShow(Hwnd w, int showWhenIconic) {
    if (w != 0) host.showWindow(w, host.isIconic(w) ? showWhenIconic : SW_MINIMIZE_);
}

void ActionRunner::minimiseAll(bool keepForeground) {
    walkFromPanel(host, panel, [&](Hwnd w) {
        const bool skip = (keepForeground && w == host.getForegroundWindow()) || host.getParent(w) != 0 ||
                          host.isIconic(w) || !host.isWindowVisible(w) || !host.isWindowEnabled(w);
        if (!skip) host.showWindow(w, SW_MINIMIZE_);
        return false;
    });
}

}  // namespace orbiton
