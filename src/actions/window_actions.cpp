// The actions on windows: acting on the named window or the one in front,
// and minimising all.
#include "actions/action_runner.h"
#include "actions/window_search.h"

namespace orbiton {

namespace {

constexpr const char* kFocusUtilityTitle = "X-Active";

}  // namespace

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
