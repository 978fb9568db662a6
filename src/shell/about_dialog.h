// The About box: the product name and its version, closed with OK or Esc.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "settings/config_model.h"

namespace orbiton {

constexpr uintptr_t kAboutDialogId = 102;  // the Japanese template; English: templateFor
constexpr int kVersionTextId = 1024;

struct AboutDialog {
    Dialogs& dialogs;
    // The template and the version text of this language.
    Language language = Language::Japanese;

    // Runs the box modally, owned by the panel.
    intptr_t run(Hinstance instance, Hwnd owner);
    intptr_t onMessage(Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);
};

// The box's procedure; its context is the AboutDialog.
intptr_t aboutDialogProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

}  // namespace orbiton
