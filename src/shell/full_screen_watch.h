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

    // One tick's look at the foreground window, with the option on; it
    // sets or clears the automatic pause.
    void onTick(Hwnd panel);
    // The option switched off: the automatic pause ends.
    void stop(Hwnd panel);
};

}  // namespace orbiton
