/*
 * Holds the control lists of ten setup dialogs, five in Japanese and five in English, and puts
 * them into a fake host's dialog templates under their dialog numbers. Each list is a
 * function-local static handed out by const reference, so repeated calls give the same object.
 * installSetupTemplates ties lists to numbers, and SetupProgram runs it inside the seeder it gives
 * StartedProgram, so that the dialogs exist before start-up.
 */
#include "support/setup_templates.h"

namespace orbiton::testing {

// Each row is an id, a window class and a text, in tab order; an ampersand marks the letter that
// follows as the mnemonic. The ids jump from 1007 to 1012, so an id cannot be worked out from a
// row's position.
const std::vector<DialogControl>& setupMenuTemplate() {
    // Built on the first call and alive until the program ends, so the returned reference outlasts
    // any one test's desktop.
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "閉じる"},
        {1006, "Button", "一般的な動作環境(&D)"},
        {1007, "Button", "右回り(&R)"},
        {1012, "Button", "左回り(&L)"},
        {1013, "Button", "右ボタン＋右回り(&S)"},
        {1014, "Button", "右ボタン＋左回り(&M)"},
        {1015, "Button", "左ボタン＋右回り(&T)"},
        {1016, "Button", "左ボタン＋左回り(&N)"},
    };
    return controls;
}

// Labels and the group box share id -1, so an id lookup cannot tell them apart; only the other ids
// are unique here. Ids are unique per dialog only: 1018 is the confirmation box here and the
// split-in-four box in dialog 104.
const std::vector<DialogControl>& generalSettingsTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1018, "AutoCheckBox", "動作する前に毎回確認をとる(&K)"},
        {-1, "Static", "タイムアウト"},
        {5002, "Edit", ""},
        {-1, "Static", "ミリ秒"},
        {-1, "GroupBox", "ORBITON動作停止の条件"},
        {1019, "AutoRadioButton", "ORBITONアイコンを右クリック"},
        {1020, "AutoRadioButton", "CapsLock &ON"},
        {1021, "AutoRadioButton", "CapsLock O&FF"},
        {-1, "Static", "半径"},
        {5006, "Edit", ""},
        {-1, "Static", "ドット以下の丸は無視"},
    };
    return controls;
}

// Five groups of controls, each on a base of 5000 + 4n: the button has the base, the list box base
// + 1, the edit base + 2 and the static base + 3. For n = 2 that is 5008, 5009, 5010 and 5011. Tab
// order differs from id order, and the first group puts its static last while the others put it
// right after the list box.
const std::vector<DialogControl>& gestureAssignmentTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1018, "AutoCheckBox", "画面を４分割する(&F)"},
        {5001, "ListBox", ""},
        {5002, "Edit", ""},
        {5000, "Button", "参照"},
        {5003, "Static", "Static"},
        {5005, "ListBox", ""},
        {5007, "Static", "Static"},
        {5006, "Edit", ""},
        {5004, "Button", "参照"},
        {5009, "ListBox", ""},
        {5011, "Static", "Static"},
        {5010, "Edit", ""},
        {5008, "Button", "参照"},
        {5013, "ListBox", ""},
        {5015, "Static", "Static"},
        {5014, "Edit", ""},
        {5012, "Button", "参照"},
        {5017, "ListBox", ""},
        {5019, "Static", "Static"},
        {5018, "Edit", ""},
        {5016, "Button", "参照"},
        {1025, "Button", "感度調整(&S)"},
    };
    return controls;
}

// The radio ids 1019 to 1021 run in order of growing turn: three quarters, one turn, two turns.
// General settings uses the same three ids for its stop conditions.
const std::vector<DialogControl>& sensitivityTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1019, "AutoRadioButton", "３／４周強で動作"},
        {1020, "AutoRadioButton", "４／４周（１周）強で動作"},
        {1021, "AutoRadioButton", "２周で動作"},
        {-1, "GroupBox", ""},
    };
    return controls;
}

// Ids, classes and order match the Japanese list row for row, but mnemonics do not: R is clockwise
// (1007) there and right button + clockwise (1013) here.
const std::vector<DialogControl>& englishSetupMenuTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "Close"},
        {1006, "Button", "&General settings"},
        {1007, "Button", "&Clockwise"},
        {1012, "Button", "C&ounterclockwise"},
        {1013, "Button", "&Right button + clockwise"},
        {1014, "Button", "Right button + cou&nterclockwise"},
        {1015, "Button", "&Left button + clockwise"},
        {1016, "Button", "Left button + counterclock&wise"},
    };
    return controls;
}

const std::vector<DialogControl>& englishGeneralSettingsTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1018, "AutoCheckBox", "Confirm before every actio&n"},
        {-1, "Static", "Timeout"},
        {5002, "Edit", ""},
        {-1, "Static", "milliseconds"},
        {-1, "GroupBox", "When to stop ORBITON"},
        {1019, "AutoRadioButton", "Right-click the ORBITON icon"},
        {1020, "AutoRadioButton", "CapsLock &ON"},
        {1021, "AutoRadioButton", "CapsLock O&FF"},
        {-1, "Static", "Radius"},
        {5006, "Edit", ""},
        {-1, "Static", "dots or less: ignored"},
    };
    return controls;
}

const std::vector<DialogControl>& englishGestureAssignmentTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1018, "AutoCheckBox", "Split in &four"},
        {5001, "ListBox", ""},
        {5002, "Edit", ""},
        {5000, "Button", "..."},
        {5003, "Static", "Static"},
        {5005, "ListBox", ""},
        {5007, "Static", "Static"},
        {5006, "Edit", ""},
        {5004, "Button", "..."},
        {5009, "ListBox", ""},
        {5011, "Static", "Static"},
        {5010, "Edit", ""},
        {5008, "Button", "..."},
        {5013, "ListBox", ""},
        {5015, "Static", "Static"},
        {5014, "Edit", ""},
        {5012, "Button", "..."},
        {5017, "ListBox", ""},
        {5019, "Static", "Static"},
        {5018, "Edit", ""},
        {5016, "Button", "..."},
        {1025, "Button", "&Sensitivity"},
    };
    return controls;
}

const std::vector<DialogControl>& englishSensitivityTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1019, "AutoRadioButton", "Over 3/4 of a turn"},
        {1020, "AutoRadioButton", "Over a full turn (4/4)"},
        {1021, "AutoRadioButton", "Two full turns"},
        {-1, "GroupBox", ""},
    };
    return controls;
}

// The five check boxes keep the mnemonics M, T, Z, P and E in both languages, and their ids 1030
// to 1034 occur in no other list here.
const std::vector<DialogControl>& optionsTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1030, "AutoCheckBox", "右ボタンの丸の後にメニューを出さない(&M)"},
        {1031, "AutoCheckBox", "回転の進み具合を表示する(&T)"},
        {1032, "AutoCheckBox", "４分割をモニターごとにする(&Z)"},
        {1033, "AutoCheckBox", "全画面表示中は停止(&P)"},
        {1034, "AutoCheckBox", "英語で表示する(&E)"},
    };
    return controls;
}

const std::vector<DialogControl>& englishOptionsTemplate() {
    static const std::vector<DialogControl> controls = {
        {1, "DefPushButton", "O&K"},
        {2, "Button", "Can&cel"},
        {1030, "AutoCheckBox", "No &menu after a right-button circle"},
        {1031, "AutoCheckBox", "&Turn tip near the cursor"},
        {1032, "AutoCheckBox", "&Zones per monitor"},
        {1033, "AutoCheckBox", "&Pause behind full-screen programs"},
        {1034, "AutoCheckBox", "&English texts"},
    };
    return controls;
}

// An English twin's number is the Japanese one plus 1000, as 103 and 1103. Only these ten entries
// are assigned; a new dialog needs both of its lines here.
void installSetupTemplates(FakeHost& host) {
    host.dialogTemplates[103] = setupMenuTemplate();
    host.dialogTemplates[109] = generalSettingsTemplate();
    host.dialogTemplates[104] = gestureAssignmentTemplate();
    host.dialogTemplates[114] = sensitivityTemplate();
    host.dialogTemplates[1103] = englishSetupMenuTemplate();
    host.dialogTemplates[1109] = englishGeneralSettingsTemplate();
    host.dialogTemplates[1104] = englishGestureAssignmentTemplate();
    host.dialogTemplates[1114] = englishSensitivityTemplate();
    host.dialogTemplates[115] = optionsTemplate();
    host.dialogTemplates[1115] = englishOptionsTemplate();
}

// The lambda holds the caller's seed by reference, which works because StartedProgram calls its
// seeder within its constructor and does not keep it. Storing it there would leave a dangling
// reference once a temporary seed is gone.
SetupProgram::SetupProgram(const Seeder& seed)
    : StartedProgram([&seed](FakeHost& host) {
          // Installed first, so that the caller's seed can replace or remove a template before
          // start-up runs.
          installSetupTemplates(host);
          // The default seed is an empty std::function, and calling one throws
          // std::bad_function_call.
          if (seed) seed(host);
      }) {}

}  // namespace orbiton::testing
