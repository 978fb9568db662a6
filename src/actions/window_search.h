// Finding the window an action is about: by the beginning of its title or
// of its class name, in the order the desktop's Z-order gives, and bringing
// the cursor onto a window found so.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/host.h"

namespace orbiton {

// Visits the panel and the windows below it, then the panel and the windows
// above it, until visit returns true. The next window is taken after the
// current one has been handled. Returns the window that stopped the walk.
template <typename Visit>
Hwnd walkFromPanel(Windowing& windowing, Hwnd panel, Visit&& visit) {
    for (uint32_t relation : {GW_HWNDNEXT_, GW_HWNDPREV_}) {
        for (Hwnd w = panel; w != 0; w = windowing.getWindow(w, relation))
            if (visit(w)) return w;
    }
    return 0;
}

// The first top-level window whose title begins with prefix: the panel, then
// the windows below it in Z-order, then those above it. 0 when none.
Hwnd findWindowByTitle(Windowing& windowing, Hwnd panel, const char* prefix);

// The first top-level window whose class name begins with prefix: the
// foreground window and those below it, then the foreground window (asked
// for again) and those above it. 0 when none.
Hwnd findWindowByClass(Windowing& windowing, const char* prefix);

// Moves the cursor in 51 steps towards the window's top-left corner, then onto
// the point 4 pixels inside it.
void glideCursorToWindow(Host& host, Hwnd window);

}  // namespace orbiton
