// The options beyond the original: an item of the panel's system menu and
// the modal dialog it opens, one check box per option, OK and Cancel.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "setup/setup_dialogs.h"

namespace orbiton {

// The system menu item's command (WM_SYSCOMMAND's wParam): below 0xF000,
// as the system's own commands are above it; its low four bits are 0.
constexpr uintptr_t kOptionsCommand = 0x0110;

// The dialog's Japanese template; English: templateFor.
constexpr uintptr_t kOptionsDialogId = 115;

// Adds the item to the panel's system menu, at start-up.
void addOptionsMenuItem(Host& host, Hwnd panel, Language language);

// The dialog, owned by the panel; OK writes the options that changed and
// reloads the settings, Cancel writes nothing.
void runOptionsDialog(SetupContext& setup, Hwnd owner);

}  // namespace orbiton
