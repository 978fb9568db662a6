#include "shell/menu_guard.h"

namespace orbiton {

void MenuGuard::arm(Hwnd) {}

void MenuGuard::onTick(Hwnd) { armed = false; }

}  // namespace orbiton
