// Window queries that hand back a value instead of filling an out-parameter,
// so a caller states what it reads and how much of it in one expression.
#pragma once

#include "host/host.h"

namespace orbiton {

// A window's text as read into a buffer of Capacity bytes: at most
// Capacity - 1 bytes of it, and always terminated.
template <int Capacity>
struct WindowText {
    static_assert(Capacity > 0, "room for the terminating NUL");
    char text[Capacity] = {};
};

template <int Capacity>
WindowText<Capacity> windowTitle(Windowing& windowing, Hwnd w) {
    WindowText<Capacity> title;
    windowing.getWindowText(w, title.text, Capacity);
    title.text[Capacity - 1] = '\0';
    return title;
}

template <int Capacity>
WindowText<Capacity> windowClassName(Windowing& windowing, Hwnd w) {
    WindowText<Capacity> name;
    windowing.getClassName(w, name.text, Capacity);
    name.text[Capacity - 1] = '\0';
    return name;
}

// All zero when the window cannot be read.
inline Rect windowRect(Windowing& windowing, Hwnd w) {
    Rect r;
    windowing.getWindowRect(w, r);
    return r;
}

}  // namespace orbiton
