// The setup menu: a dialog of buttons, each opening one of the setup
// dialogs; it stays open until its own close, so several gestures can be
// edited in a row.
#include "setup/setup_dialogs.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

constexpr int kGeneralSettingsButton = 1006;
// The six gesture buttons and the editedKindCode each sets.
constexpr int kClockwiseButton = 1007;
constexpr int kCounterClockwiseButton = 1012;
constexpr int kRightClockwiseButton = 1013;
constexpr int kRightCounterClockwiseButton = 1014;
constexpr int kLeftClockwiseButton = 1015;
constexpr int kLeftCounterClockwiseButton = 1016;

intptr_t onClose(SetupContext& setup, Hwnd menu, intptr_t result) {
    setup.host.endDialog(menu, result);
    return 1;
}

intptr_t openGeneralSettings(SetupContext& setup, Hwnd menu) {
    runGeneralSettingsDialog(setup, menu);
    return 1;
}

intptr_t editGesture(SetupContext& setup, Hwnd menu, int32_t kindCode) {
    setup.editedKindCode = kindCode;
    runGestureAssignmentDialog(setup, menu);
    return 1;
}

// The whole wParam: only a button's click (or Enter, Esc) is a command here.
intptr_t onCommand(SetupContext& setup, Hwnd menu, uintptr_t wParam) {
    switch (wParam) {
    case IDOK_: return onClose(setup, menu, IDOK_);
    case IDCANCEL_: return onClose(setup, menu, IDCANCEL_);
    case kGeneralSettingsButton: return openGeneralSettings(setup, menu);
    case kClockwiseButton: return editGesture(setup, menu, 1);
    case kCounterClockwiseButton: return editGesture(setup, menu, 101);
    case kRightClockwiseButton: return editGesture(setup, menu, 2);
    case kRightCounterClockwiseButton: return editGesture(setup, menu, 102);
    case kLeftClockwiseButton: return editGesture(setup, menu, 3);
    case kLeftCounterClockwiseButton: return editGesture(setup, menu, 103);
    default: return 0;
    }
}

intptr_t setupMenuProc(void* context, Hwnd menu, uint32_t msg, uintptr_t wParam, intptr_t) {
    SetupContext& setup = *static_cast<SetupContext*>(context);
    switch (msg) {
    case WM_INITDIALOG_: return 1;  // nothing to set; the default focus
    case WM_COMMAND_: return onCommand(setup, menu, wParam);
    default: return 0;
    }
}

}  // namespace

void runSetupMenuDialog(SetupContext& setup, Hwnd owner) {
    setup.host.dialogBoxParam(setup.instance, templateFor(kSetupMenuDialogId, setup.model.settings.language), owner,
                              setupMenuProc, &setup);
}

}  // namespace orbiton
