#include "shell/full_screen_watch.h"

namespace orbiton {

void FullScreenWatch::onTick(Hwnd) {}

void FullScreenWatch::stop(Hwnd) {}

}  // namespace orbiton
