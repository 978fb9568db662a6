#include "shell/menu_guard.h"

namespace orbiton {

// Arming again (a second circle with the button still held) starts over.
void MenuGuard::arm(Hwnd) {
    armed = true;
    released = false;
    ticks = 0;
    before = nullptr;
    before = visibleMenu();
}

Hwnd MenuGuard::visibleMenu() {
    Hwnd w;
    while ((w = host.findWindowEx(nullptr, w, kPopupMenuClass, nullptr)))
        if (w != before && host.isWindowVisible(w)) return w;
    return nullptr;
}

// Held: one key read a tick, until the release or the limit. Released (on
// the tick that sees it, too, for the menu may be up already): one look
// for a menu a tick; the first one found is closed as Escape closes it,
// and the guard is done.
void MenuGuard::onTick(Hwnd) {
    if (!released) {
        if (keyIsDown(host.getAsyncKeyState(VK_RBUTTON_))) {
            if (++ticks >= kMenuGuardHoldTicks) armed = false;
            return;
        }
        released = true;
        ticks = 0;
    }
    if (const Hwnd menu = visibleMenu()) {
        // lParam: one repeat, Escape's scan code; the release has the
        // previous-state and transition bits.
        host.postMessage(menu, WM_KEYDOWN_, VK_ESCAPE_, 0x00010001);
        host.postMessage(menu, WM_KEYUP_, VK_ESCAPE_, static_cast<intptr_t>(0xC0010001u));
        armed = false;
        return;
    }
    if (++ticks >= kMenuGuardLookTicks) armed = false;
}

}  // namespace orbiton
