#include "shell/about_dialog.h"

#include "control/control_protocol.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

// The box and the version answer of the control messages name one version,
// in both languages.
constexpr bool namesVersion(const char* text, uint32_t answer) {
    const char* number = text + 8;  // after "Version "
    return number[0] - '0' == static_cast<int>(control::versionMajor(answer)) && number[1] == '.' &&
           (number[2] - '0') * 10 + (number[3] - '0') == static_cast<int>(control::versionMinor(answer)) &&
           number[4] == '\0';
}
static_assert(namesVersion(textOf(TextId::VersionText, Language::Japanese), control::kVersionAnswer));
static_assert(namesVersion(textOf(TextId::VersionText, Language::English), control::kVersionAnswer));

}  // namespace

intptr_t AboutDialog::run(Hinstance instance, Hwnd owner) {
    return dialogs.dialogBoxParam(instance, templateFor(kAboutDialogId, language), owner, aboutDialogProc, this);
}

intptr_t AboutDialog::onMessage(Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t) {
    switch (msg) {
    case WM_INITDIALOG_:
        dialogs.sendDlgItemMessage(dialog, kVersionTextId, WM_SETTEXT_, 0,
                                   reinterpret_cast<intptr_t>(textOf(TextId::VersionText, language)));
        return 1;  // the default focus
    case WM_COMMAND_:
        // OK (and Enter) or Esc (and the close box); the whole wParam, so a
        // notification from any other control does not close the box.
        if (wParam != IDOK_ && wParam != IDCANCEL_) return 0;
        dialogs.endDialog(dialog, 1);
        return 1;
    default: return 0;
    }
}

intptr_t aboutDialogProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return static_cast<AboutDialog*>(context)->onMessage(dialog, msg, wParam, lParam);
}

}  // namespace orbiton
