#include "shell/pause_state.h"

#include "control/control_protocol.h"
#include "control/trace_protocol.h"

namespace orbiton {

namespace {

void showIcon(Windowing& windowing, Hicon icon, Hwnd panel) {
    // The system draws a new class icon only when it next paints the frame,
    // which may be long after: redraw the frame now, so that the caption
    // shows the state at once. Only a change needs it; setting the same
    // icon again draws nothing new.
    if (windowing.setClassIcon(panel, icon) != icon) redrawFrame(windowing, panel);
}

}  // namespace

void PauseState::setPaused(bool nowPaused, Hwnd panel) {
    paused = nowPaused;
    showIcon(windowing, currentIcon(), panel);
}

void PauseState::setAutoPaused(bool nowPaused, Hwnd panel) {
    autoPaused = nowPaused;
    showIcon(windowing, currentIcon(), panel);
}

void PauseState::toggle(Hwnd panel) { setPaused(!paused, panel); }

bool PauseState::checkCapsLock(Hwnd panel) {
    int16_t state = input.getKeyState(VK_CAPITAL_);
    if (state == lastCapsState) return false;
    // Read again: while the key is held the state is left as it was, so the
    // change is taken over on the first tick after the release.
    state = input.getKeyState(VK_CAPITAL_);
    if (keyIsDown(state)) return true;
    lastCapsState = state;
    pausedBy = control::kPausedByCapsLock;
    // Released, the state is 1 with the toggle on and 0 with it off.
    setPaused(settings.stopMode == kStopModeCapsLockOn ? state != 1 : state != 0, panel);
    refreshMinimisedPanel(windowing, panel);
    return false;
}

void redrawFrame(Windowing& windowing, Hwnd panel) {
    windowing.setWindowPos(panel, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE_ | SWP_NOMOVE_ | SWP_NOZORDER_ | SWP_NOACTIVATE_ | SWP_FRAMECHANGED_);
}

void refreshMinimisedPanel(Windowing& windowing, Hwnd panel) {
    if (!windowing.isIconic(panel)) return;
    windowing.showWindow(panel, SW_HIDE_);
    windowing.showWindow(panel, SW_MINIMIZE_);
}

intptr_t PauseState::onNonClientRightClick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (settings.stopMode != kStopModeRightClick) return windowing.defWindowProc(w, msg, wParam, lParam);
    pausedBy = control::kPausedByRightClick;
    toggle(w);
    // The repaint also restarts the activity dot at its first point.
    windowing.invalidateRect(w, false);
    return 0;
}

intptr_t PauseState::onControlMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case control::kVersionMessage: return control::kVersionAnswer;
    case control::kStateMessage: return anyPaused() ? 0 : 1;
    case control::kSetStateMessage:
        if (lParam != static_cast<intptr_t>(control::kControlMagic)) return 0;
        pausedBy = control::kPausedByControlMessage;
        setPaused(wParam == 0, w);
        refreshMinimisedPanel(windowing, w);
        return 1;
    default: return windowing.defWindowProc(w, msg, wParam, lParam);
    }
}

}  // namespace orbiton
