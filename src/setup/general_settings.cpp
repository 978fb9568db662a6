// The general settings: confirmation before an action, the gesture timeout,
// the minimum circle radius and the stop condition.
#include <iterator>

#include "setup/dialog_items.h"
#include "setup/setup_dialogs.h"
#include "text/text_builder.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

constexpr int kConfirmBox = 1018;
constexpr int kTimeoutField = 5002;
constexpr int kMinRadiusField = 5006;
// The stop conditions 1, 2, 3 and the texts stored for them.
constexpr int kStopModeButtons[] = {1019, 1020, 1021};
constexpr const char* kStopModeTexts[] = {"1", "2", "3"};
constexpr int32_t kFirstStopMode = 1;
constexpr int32_t kLastStopMode = kFirstStopMode + static_cast<int32_t>(std::size(kStopModeButtons)) - 1;
// Each field is read with room for nine characters and the NUL.
constexpr int kFieldCapacity = 10;

void showNumber(Dialogs& dialogs, Hwnd dialog, int id, int64_t number) {
    char text[24];
    TextBuilder(text, sizeof text).addDecimal(number);
    dialogs.setDlgItemText(dialog, id, text);
}

void writeGeneral(SetupContext& setup, GeneralValueId value, const char* text) {
    setup.store.writeValue(kGeneralSubkey, kGeneralValues[value].name, text);
}

void writeField(SetupContext& setup, Hwnd dialog, int id, GeneralValueId value) {
    char text[kFieldCapacity];
    readFieldText(setup.host, dialog, id, text, kFieldCapacity);
    writeGeneral(setup, value, text);
}

intptr_t onOpen(SetupContext& setup, Hwnd dialog) {
    const AppSettings& s = setup.model.settings;
    setup.host.checkDlgButton(dialog, kConfirmBox, s.confirm ? BST_CHECKED_ : BST_UNCHECKED_);
    // The timeout in force, whole ticks of it, not the text last stored; in
    // 64 bits, as a raised timeout of six long ticks need not fit in 32.
    showNumber(setup.host, dialog, kTimeoutField, int64_t{s.timeoutTicks} * s.tickMs);
    showNumber(setup.host, dialog, kMinRadiusField, s.minRadius);
    // Checked before subtracting, so that no stored mode can overflow.
    if (s.stopMode >= kFirstStopMode && s.stopMode <= kLastStopMode)
        setup.host.checkDlgButton(dialog, kStopModeButtons[s.stopMode - kFirstStopMode], BST_CHECKED_);
    return 1;  // the default focus
}

intptr_t onOk(SetupContext& setup, Hwnd dialog) {
    const bool confirm = setup.host.isDlgButtonChecked(dialog, kConfirmBox) == BST_CHECKED_;
    writeGeneral(setup, kConfirmValue, confirm ? kSwitchOnText : kSwitchOffText);
    writeField(setup, dialog, kTimeoutField, kTimeoutValue);
    writeField(setup, dialog, kMinRadiusField, kMinRadiusValue);
    // None selected (a stored mode outside 1..3 left so): the stored mode stays.
    const int stopMode = checkedButtonOf(setup.host, dialog, kStopModeButtons);
    if (stopMode >= 0) writeGeneral(setup, kStopModeValue, kStopModeTexts[stopMode]);
    setup.store.load();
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
    default: return 0;  // the controls keep what the user changed until OK
    }
}

intptr_t generalSettingsProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t) {
    SetupContext& setup = *static_cast<SetupContext*>(context);
    switch (msg) {
    case WM_INITDIALOG_: return onOpen(setup, dialog);
    case WM_COMMAND_: return onCommand(setup, dialog, wParam);
    default: return 0;
    }
}

}  // namespace

void runGeneralSettingsDialog(SetupContext& setup, Hwnd owner) {
    setup.host.dialogBoxParam(setup.instance, templateFor(kGeneralSettingsDialogId, setup.model.settings.language),
                              owner, generalSettingsProc, &setup);
}

}  // namespace orbiton
