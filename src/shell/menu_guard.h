// "NoMenu": after an accepted right-button circle, the release of the button
// opens no context menu in the window under the cursor. Armed by the
// acceptance of such a circle, watched on the ticks until it is done.
//
// Nothing is hooked and no input is held back: the release reaches the
// window as always (so the system's button state never sticks), and a
// popup menu that the release opens is dismissed with an Escape keystroke
// posted to it. While the button is held the guard only reads its state;
// after the release it looks for a visible popup menu for a few ticks.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace orbiton {

// The system's class of popup menu windows, and the keystroke that closes one.
inline constexpr const char* kPopupMenuClass = "#32768";
constexpr int VK_ESCAPE_ = 0x1B;
// Ticks the guard waits for the release (beyond them the button is taken for
// held on purpose, and the menu it opens for wanted), and ticks it looks for
// a menu after the release.
constexpr uint8_t kMenuGuardHoldTicks = 40;
constexpr uint8_t kMenuGuardLookTicks = 10;

struct MenuGuard {
    explicit MenuGuard(Host& host) : host(host) {}
    MenuGuard(const MenuGuard&) = delete;
    MenuGuard& operator=(const MenuGuard&) = delete;

    Host& host;
    bool armed = false;
    bool released = false;  // the button was seen up since arming
    uint8_t ticks = 0;      // ticks of the current wait
    // A menu already open when the guard was armed: not the release's.
    Hwnd before;

    // An accepted circle drawn with the right button held.
    void arm(Hwnd panel);
    // One tick while armed.
    void onTick(Hwnd panel);

private:
    // The first visible popup menu other than 'before' (0: none).
    Hwnd visibleMenu();
};

}  // namespace orbiton
