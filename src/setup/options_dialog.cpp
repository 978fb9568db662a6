// The options beyond the original: the panel's system menu item and its
// dialog. Each box shows the switch as the program reads it (only "True" is
// on); OK writes a value only where the box differs from that, so a first
// run and a dialog left as it opened store nothing new.
#include "setup/options_dialog.h"

#include "text/program_texts.h"

namespace orbiton {

namespace {

// The boxes of "NoMenu", "Tip", "MonitorZones", "FullScreenPause", in the
// order of their general values from kNoMenuValue on; then the language box
// (checked: English), shown only when "Language" is stored.
constexpr int kFirstOptionBox = 1030;
constexpr int kOptionCount = kFullScreenPauseValue - kNoMenuValue + 1;
constexpr int kLanguageBox = kFirstOptionBox + kOptionCount;

bool optionOn(const AppSettings& s, int option) {
    const bool on[kOptionCount] = {s.noMenu, s.tip, s.monitorZones, s.fullScreenPause};
    return on[option];
}

bool languageStored(SettingsStore& store) {
    char text[kMaxTextBytes + 1];
    return store.readStoredText(kGeneralSubkey, kGeneralValues[kLanguageValue].name, sizeof text, text);
}

bool checked(Dialogs& dialogs, Hwnd dialog, int id) { return dialogs.isDlgButtonChecked(dialog, id) == BST_CHECKED_; }

intptr_t onOpen(SetupContext& setup, Hwnd dialog) {
    const AppSettings& s = setup.model.settings;
    for (int i = 0; i < kOptionCount; ++i)
        if (optionOn(s, i)) setup.host.checkDlgButton(dialog, kFirstOptionBox + i, BST_CHECKED_);
    if (!languageStored(setup.store))
        setup.host.showWindow(setup.host.getDlgItem(dialog, kLanguageBox), SW_HIDE_);
    else if (s.language == Language::English)
        setup.host.checkDlgButton(dialog, kLanguageBox, BST_CHECKED_);
    return 1;  // the default focus
}

intptr_t onOk(SetupContext& setup, Hwnd dialog) {
    // The model as at opening decides what changed: it changes only
    // through a reload, and none runs while the dialog is open.
    const AppSettings& s = setup.model.settings;
    const bool english = s.language == Language::English;
    const bool wantEnglish = checked(setup.host, dialog, kLanguageBox);
    for (int i = 0; i < kOptionCount; ++i) {
        const bool on = checked(setup.host, dialog, kFirstOptionBox + i);
        if (on == optionOn(s, i)) continue;
        setup.store.writeValue(kGeneralSubkey, kGeneralValues[kNoMenuValue + i].name,
                               on ? kSwitchOnText : kSwitchOffText);
    }
    // A hidden box stays unchecked, as Japanese is in force while
    // "Language" is not stored: it changes nothing.
    if (wantEnglish != english) {
        setup.store.writeValue(kGeneralSubkey, kGeneralValues[kLanguageValue].name,
                               wantEnglish ? kEnglishText : kJapaneseText);
    }
    setup.store.load();
    setup.host.endDialog(dialog, IDOK_);
    return 1;
}

intptr_t optionsProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t) {
    SetupContext& setup = *static_cast<SetupContext*>(context);
    if (msg == WM_INITDIALOG_) return onOpen(setup, dialog);
    if (msg != WM_COMMAND_) return 0;
    // The whole wParam: a notification from a control is no OK or Cancel.
    if (wParam == IDOK_) return onOk(setup, dialog);
    if (wParam == IDCANCEL_) return setup.host.endDialog(dialog, IDCANCEL_), 1;
    return 0;  // the boxes keep what the user changed until OK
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
