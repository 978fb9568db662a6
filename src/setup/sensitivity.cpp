// The sensitivity: how much of a circle the edited gesture needs. Stored at
// once, brought into force by the next reload.
#include <iterator>

#include "setup/dialog_items.h"
#include "setup/setup_dialogs.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

// The levels 1, 2, 3 (three quarters, one turn, two turns) and their texts.
constexpr int kLevelButtons[] = {1019, 1020, 1021};
constexpr const char* kLevelTexts[] = {"1", "2", "3"};
constexpr TurnLevel kFirstLevel = 1;
constexpr TurnLevel kLastLevel = kFirstLevel + static_cast<TurnLevel>(std::size(kLevelButtons)) - 1;

intptr_t onOpen(SetupContext& setup, Hwnd dialog) {
    const EditedGesture edited = editedGestureOf(setup.editedKindCode);
    if (!edited.valid) return 1;
    // The level as last loaded, not one written here since; checked before
    // subtracting, so that no stored level can overflow.
    const TurnLevel level = setup.model.gestures[edited.kind].turnLevel;
    if (level >= kFirstLevel && level <= kLastLevel)
        setup.host.checkDlgButton(dialog, kLevelButtons[level - kFirstLevel], BST_CHECKED_);
    return 1;  // the default focus
}

intptr_t onOk(SetupContext& setup, Hwnd dialog) {
    const EditedGesture edited = editedGestureOf(setup.editedKindCode);
    // None selected (a loaded level outside 1..3 left so): the stored level stays.
    const int level = checkedButtonOf(setup.host, dialog, kLevelButtons);
    if (edited.valid && level >= 0)
        setup.store.writeValue(edited.subKey, kGestureValues[kTurnLevelValue].name, kLevelTexts[level]);
    setup.host.endDialog(dialog, IDOK_);
    return 1;
}

intptr_t onCancel(SetupContext& setup, Hwnd dialog) {
    setup.host.endDialog(dialog, IDCANCEL_);
    return 1;
}

// The whole wParam: a notification from a control is no OK or Cancel.
intptr_t onCommand(SetupContext& setup, Hwnd dialog, uintptr_t wParam) {
    switch (wParam) {
    case IDOK_: return onOk(setup, dialog);
    case IDCANCEL_: return onCancel(setup, dialog);
    default: return 0;
    }
}

intptr_t sensitivityProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t) {
    SetupContext& setup = *static_cast<SetupContext*>(context);
    switch (msg) {
    case WM_INITDIALOG_: return onOpen(setup, dialog);
    case WM_COMMAND_: return onCommand(setup, dialog, wParam);
    default: return 0;
    }
}

}  // namespace

void runSensitivityDialog(SetupContext& setup, Hwnd owner) {
    setup.host.dialogBoxParam(setup.instance, templateFor(kSensitivityDialogId, setup.model.settings.language), owner,
                              sensitivityProc, &setup);
}

}  // namespace orbiton
