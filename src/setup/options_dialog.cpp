#include "setup/options_dialog.h"

namespace orbiton {

void addOptionsMenuItem(Host&, Hwnd, Language) {}

void runOptionsDialog(SetupContext&, Hwnd) {}

}  // namespace orbiton
