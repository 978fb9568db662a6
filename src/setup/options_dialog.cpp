// The options beyond the original: the panel's system menu item and its
// dialog. Each box shows its value as the program reads it (a switch is on
// only for "True"); OK writes a value only where its box differs from that,
// so a dialog left as it opened stores nothing new.
#include "setup/options_dialog.h"

#include "text/program_texts.h"

namespace orbiton {

namespace {

// The boxes, from kFirstBox on: "NoMenu", "Tip", "MonitorZones",
// "FullScreenPause" (their general values in that order from kNoMenuValue),
// then the language (checked: English), shown only while "Language" is
// stored.
constexpr bool AppSettings::*kSwitches[] = {&AppSettings::noMenu, &AppSettings::tip, &AppSettings::monitorZones,
                                             &AppSettings::fullScreenPause};
constexpr int kSwitchCount = kFullScreenPauseValue - kNoMenuValue + 1;
static_assert(sizeof kSwitches / sizeof kSwitches[0] == kSwitchCount);
constexpr int kFirstBox = 1030;
constexpr int kBoxCount = kSwitchCount + 1;
constexpr int kLanguageBox = kFirstBox + kSwitchCount;

bool inForce(const AppSettings& s, int box) {
    return box < kSwitchCount ? s.*kSwitches[box] : s.language == Language::English;
}

intptr_t onOpen(SetupContext& setup, Hwnd dialog) {
    for (int box = 0; box < kBoxCount; ++box)
        setup.host.checkDlgButton(dialog, kFirstBox + box, inForce(setup.model.settings, box) ? BST_CHECKED_ : 0);
    char text[kMaxTextBytes + 1];
    if (!setup.store.readStoredText(kGeneralSubkey, kGeneralValues[kLanguageValue].name, sizeof text, text))
        setup.host.showWindow(setup.host.getDlgItem(dialog, kLanguageBox), SW_HIDE_);
    return 1;  // the default focus
}

// The model as at opening tells what changed: it changes only through a
// reload, and none runs while the dialog is open. The hidden language box
// stays unchecked, as Japanese is in force while "Language" is not stored.
intptr_t onOk(SetupContext& setup, Hwnd dialog) {
    static constexpr const char* kTexts[2][2] = {{kSwitchOffText, kSwitchOnText}, {kJapaneseText, kEnglishText}};
    for (int box = 0; box < kBoxCount; ++box) {
        const bool on = setup.host.isDlgButtonChecked(dialog, kFirstBox + box) == BST_CHECKED_;
        if (on == inForce(setup.model.settings, box)) continue;
        const bool language = box == kSwitchCount;
        setup.store.writeValue(kGeneralSubkey, kGeneralValues[language ? kLanguageValue : kNoMenuValue + box].name,
                               kTexts[language][on]);
    }
    setup.store.load();
    setup.host.endDialog(dialog, IDOK_);
    return 1;
}

intptr_t optionsProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t) {
    SetupContext& setup = *static_cast<SetupContext*>(context);
    if (msg == WM_INITDIALOG_) return onOpen(setup, dialog);
    // The whole wParam: a notification from a control is no OK or Cancel;
    // the boxes keep what the user changed until OK.
    if (msg != WM_COMMAND_) return 0;
    if (wParam == IDOK_) return onOk(setup, dialog);
    return wParam == IDCANCEL_ && setup.host.endDialog(dialog, IDCANCEL_);
}

}  // namespace

void addOptionsMenuItem(Host& host, Hwnd panel, Language language) {
    host.appendMenu(host.getSystemMenu(panel), kOptionsCommand, textOf(TextId::OptionsMenuItem, language));
}

void runOptionsDialog(SetupContext& setup, Hwnd owner) {
    setup.host.dialogBoxParam(setup.instance, templateFor(kOptionsDialogId, setup.model.settings.language), owner,
                              optionsProc, &setup);
}

}  // namespace orbiton
