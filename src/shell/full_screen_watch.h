// "FullScreenPause": while the foreground window covers the whole of its
// monitor (the desktop and the shell's own windows never count), detection
// pauses by itself, apart from the user's own pause.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "shell/pause_state.h"

namespace orbiton {

struct FullScreenWatch {
    FullScreenWatch(Host& host, PauseState& pause) : host(host), pause(pause) {}
    FullScreenWatch(const FullScreenWatch&) = delete;
    FullScreenWatch& operator=(const FullScreenWatch&) = delete;

    Host& host;
    PauseState& pause;

    // The foreground window last looked at, what was found out once for it
    // (whether it may pause: not the desktop, not the shell's), and its
    // monitor's rectangle, taken again only when the window's own changes.
    Hwnd window;
    bool counts = false;
    bool haveMonitor = false;
    Rect windowRect;
    Rect monitorRect;

    // One tick's look at the foreground window, with the option on: one
    // foreground query and one rectangle, and the automatic pause set or
    // cleared when it changes.
    void onTick(Hwnd panel);
    // The option switched off: the automatic pause ends, and the next look
    // starts afresh. Nothing is called when it was not paused.
    void stop(Hwnd panel);
};

// Whether a window's rectangle covers the whole of a monitor's.
bool coversWhole(const Rect& window, const Rect& monitor);

}  // namespace orbiton
