// "NoMenu": after an accepted right-button circle, the release of the button
// opens no context menu in the window under the cursor. Armed by the
// acceptance of such a circle, watched on the ticks until it is done.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace orbiton {

struct MenuGuard {
    explicit MenuGuard(Host& host) : host(host) {}
    MenuGuard(const MenuGuard&) = delete;
    MenuGuard& operator=(const MenuGuard&) = delete;

    Host& host;
    bool armed = false;

    // An accepted circle drawn with the right button held.
    void arm(Hwnd panel);
    // One tick while armed.
    void onTick(Hwnd panel);
};

}  // namespace orbiton
