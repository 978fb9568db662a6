// Pausing detection: the paused flag, the panel's icon that shows it, the
// three ways of changing it (the caption right-click, the CapsLock toggle,
// the control message) and the answers to the control messages.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "settings/config_model.h"
#include "shell/startup_record.h"

namespace orbiton {

// How the user pauses, by the stored stop mode.
constexpr int32_t kStopModeRightClick = 1;  // each caption right-click toggles
constexpr int32_t kStopModeCapsLockOn = 2;  // runs while CapsLock is on
// Every mode above this follows CapsLock (3 and above: runs while it is off);
// this one and below leave only the control message.
constexpr int32_t kLastModeWithoutCapsLock = 1;

inline bool followsCapsLock(int32_t stopMode) { return stopMode > kLastModeWithoutCapsLock; }

struct PauseState {
    PauseState(Windowing& windowing, Input& input, const AppSettings& settings, const PanelIcons& icons)
        : windowing(windowing), input(input), settings(settings), icons(icons) {}
    PauseState(const PauseState&) = delete;
    PauseState& operator=(const PauseState&) = delete;

    Windowing& windowing;
    Input& input;
    const AppSettings& settings;  // the stop mode, as last loaded
    const PanelIcons& icons;      // loaded at start-up

    bool paused = false;
    // The full-screen watch's own pause, apart from the user's.
    bool autoPaused = false;
    // Which way the user paused last (the health answer's bits).
    uint32_t pausedBy = 0;
    // GetKeyState(VK_CAPITAL) as last taken over; bit 0 is the toggle.
    int16_t lastCapsState = 0;

    // Whether detection is paused, by the user or by the full-screen watch.
    bool anyPaused() const { return paused || autoPaused; }
    // The icon that shows the state: paused while either pause holds.
    Hicon currentIcon() const { return anyPaused() ? icons.paused : icons.active; }

    // Stores the flag and puts its icon on the panel's class, also when the
    // flag did not change; when the class icon changes, redraws the frame.
    void setPaused(bool nowPaused, Hwnd panel);
    // The same for the automatic pause. The minimised panel is not shown
    // anew (that would hide and minimise it under a full-screen program):
    // its button shows the icon when next drawn.
    void setAutoPaused(bool nowPaused, Hwnd panel);
    void toggle(Hwnd panel);

    // One tick's look at the CapsLock toggle, for the modes that follow it.
    // True when the tick must end at once (the key is held down).
    bool checkCapsLock(Hwnd panel);

    // The window's messages.
    // WM_NCRBUTTONDOWN: the toggle of the right-click mode; default
    // processing in every other mode.
    intptr_t onNonClientRightClick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The control messages of control_protocol.h: version, state, set state.
    intptr_t onControlMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
};

// Redraws the panel's frame (caption, icon, border) where it is, without
// touching its client area, its place or its activation.
void redrawFrame(Windowing& windowing, Hwnd panel);

// A minimised panel keeps showing its old icon until it is shown anew:
// hide it and minimise it again.
void refreshMinimisedPanel(Windowing& windowing, Hwnd panel);

}  // namespace orbiton
