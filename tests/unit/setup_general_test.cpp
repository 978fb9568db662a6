#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "setup/setup_dialogs.h"
#include "support/fixtures.h"
#include "support/setup_templates.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::SetupProgram;
using Lines = std::vector<std::string>;

constexpr const char* kGeneralKey = "Software\\ORBITON\\ORBITON";
constexpr const char* kWritten = "software\\orbiton\\orbiton\\";  // how the write log names the general key

// The registry before start-up: general values by name (the program starts
// as configured before, not as a first run) and gesture values by "subkey\name".
struct Seed {
    std::map<std::string, std::string> general;
    std::map<std::string, std::string> gesture = {};
};

SetupProgram::Seeder seedOf(const Seed& seed) {
    return [seed](FakeHost& host) {
        for (const auto& [name, text] : seed.general) host.setRegistryText(kGeneralKey, name, text);
        for (const auto& [path, text] : seed.gesture) {
            const size_t slash = path.find('\\');
            host.setRegistryText("Software\\ORBITON\\" + path.substr(0, slash), path.substr(slash + 1), text);
        }
    };
}

// What the general settings dialog showed when it opened.
// Stored numbers outside 1..3, down to the ends of the 32-bit range (longer
// numbers read as those ends), and what the load makes of them.
struct OutOfRange {
    const char* stored;
    int32_t loaded;
};
constexpr OutOfRange kOutOfRange[] = {
    {"-2147483648", INT32_MIN}, {"-99999999999", INT32_MIN}, {"-1", -1}, {"0", 0},
    {"4", 4},                   {"2147483647", INT32_MAX},  {"99999999999", INT32_MAX},
};

struct Shown {
    uint32_t confirm = 0;
    std::string timeout, radius;
    uint32_t stop[3] = {};
};

std::string itemText(FakeHost& host, Hwnd dialog, int id) {
    char text[256];
    host.getDlgItemText(dialog, id, text, sizeof text);
    return text;
}

Shown openGeneralSettings(SetupProgram& p) {
    Shown shown;
    p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) {
        shown.confirm = p.host.isDlgButtonChecked(d, 1018);
        shown.timeout = itemText(p.host, d, 5002);
        shown.radius = itemText(p.host, d, 5006);
        for (int i = 0; i < 3; ++i) shown.stop[i] = p.host.isDlgButtonChecked(d, 1019 + i);
    };
    runGeneralSettingsDialog(p.app.setup, p.panel());
    return shown;
}

TEST(GeneralSettingsDialog, OpensWithTheValuesInForce) {
    struct Case {
        const char* name;
        Seed seed;
        uint32_t confirm;
        const char* timeout;
        const char* radius;
        int stopButton;  // 0 none, else 1019 + n - 1
    };
    const Case cases[] = {
        {"first run", {}, 0, "1000", "30", 1},
        {"990 stored with a 50 ms tick shows 19 ticks", {{{"iniset", "1"}, {"timeout", "990"}}}, 0, "950", "30", 1},
        {"150 ms is below four ticks: six are shown", {{{"iniset", "1"}, {"timeout", "150"}}}, 0, "300", "30", 1},
        {"below four ticks of 100 ms", {{{"iniset", "1"}, {"timer", "100"}, {"timeout", "399"}}}, 0, "600", "30", 1},
        {"six ticks of the longest timer do not wrap", {{{"iniset", "1"}, {"timer", "2147483647"}}}, 0, "12884901882", "30", 1},
        {"confirmation on, radius 45", {{{"iniset", "1"}, {"kakunin", "True"}, {"MinRadius", "45"}}}, 1, "1000", "45", 1},
        {"confirmation is on only for True", {{{"iniset", "1"}, {"kakunin", "true"}}}, 0, "1000", "30", 1},
        {"stop mode 2", {{{"iniset", "1"}, {"stopmode", "2"}}}, 0, "1000", "30", 2},
        {"stop mode 3", {{{"iniset", "1"}, {"stopmode", "3"}}}, 0, "1000", "30", 3},
        {"stop mode 0 selects none", {{{"iniset", "1"}, {"stopmode", "0"}}}, 0, "1000", "30", 0},
        {"stop mode 4 selects none", {{{"iniset", "1"}, {"stopmode", "4"}}}, 0, "1000", "30", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf(c.seed));
        const Shown shown = openGeneralSettings(p);
        EXPECT_EQ(shown.confirm, c.confirm);
        EXPECT_EQ(shown.timeout, c.timeout);
        EXPECT_EQ(shown.radius, c.radius);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown.stop[i], c.stopButton == i + 1 ? BST_CHECKED_ : BST_UNCHECKED_) << "button " << 1019 + i;
    }
}

// OK writes the four values in order, each straight to the registry, and
// then reloads the model from it.
TEST(GeneralSettingsDialog, OkWritesTheFourValuesInOrderAndReloads) {
    struct Case {
        const char* name;
        Seed seed;
        std::function<void(FakeHost&, Hwnd)> user;
        Lines written;  // after the general key's path
        int32_t timeoutTicks, minRadius, stopMode;
        bool confirm;
    };
    const auto untouched = [](FakeHost&, Hwnd) {};
    const Case cases[] = {
        {"untouched: 990 stored is written back as the 950 shown", {{{"iniset", "1"}, {"timeout", "990"}}}, untouched,
         {"kakunin=False", "timeout=950", "MinRadius=30", "stopmode=1"}, 19, 30, 1, false},
        {"confirmation, CapsLock OFF, a new timeout and radius", {}, [](FakeHost& h, Hwnd d) {
             h.click(d, 1018);
             h.click(d, 1021);
             h.typeInto(d, 5002, "2000");
             h.typeInto(d, 5006, "80");
         },
         {"kakunin=True", "timeout=2000", "MinRadius=80", "stopmode=3"}, 40, 80, 3, true},
        {"the check box clicked twice stays off", {}, [](FakeHost& h, Hwnd d) { h.click(d, 1018); h.click(d, 1018); },
         {"kakunin=False", "timeout=1000", "MinRadius=30", "stopmode=1"}, 20, 30, 1, false},
        {"12 digits: the first 9 are stored", {}, [](FakeHost& h, Hwnd d) { h.typeInto(d, 5006, "123456789012"); },
         {"kakunin=False", "timeout=1000", "MinRadius=123456789", "stopmode=1"}, 20, 123456789, 1, false},
        {"a double-byte character cut by the 10-byte read is left out", {},
         [](FakeHost& h, Hwnd d) { h.typeInto(d, 5002, "12345678あ"); },
         {"kakunin=False", "timeout=12345678", "MinRadius=30", "stopmode=1"}, 246913, 30, 1, false},
        {"a double-byte character that fits is kept", {}, [](FakeHost& h, Hwnd d) { h.typeInto(d, 5006, "1234567表"); },
         {"kakunin=False", "timeout=1000", "MinRadius=1234567表", "stopmode=1"}, 20, 1234567, 1, false},
        {"nothing is validated: an empty timeout is stored and reads as the default", {},
         [](FakeHost& h, Hwnd d) { h.typeInto(d, 5002, ""); h.typeInto(d, 5006, "abc"); },
         {"kakunin=False", "timeout=", "MinRadius=abc", "stopmode=1"}, 20, 0, 1, false},
        {"stop mode 7: none selected, nothing written for it", {{{"iniset", "1"}, {"stopmode", "7"}}}, untouched,
         {"kakunin=False", "timeout=1000", "MinRadius=30"}, 20, 30, 7, false},
        {"stop mode 7, then CapsLock ON chosen", {{{"iniset", "1"}, {"stopmode", "7"}}},
         [](FakeHost& h, Hwnd d) { h.click(d, 1020); },
         {"kakunin=False", "timeout=1000", "MinRadius=30", "stopmode=2"}, 20, 30, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf(c.seed));
        p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) {
            c.user(p.host, d);
            p.host.click(d, IDOK_);
        };
        runGeneralSettingsDialog(p.app.setup, p.panel());
        Lines expected;
        for (const std::string& line : c.written) expected.push_back(kWritten + line);
        EXPECT_EQ(p.host.registryWriteLog, expected);
        const AppSettings& s = p.app.model.settings;
        EXPECT_EQ(s.timeoutTicks, c.timeoutTicks);
        EXPECT_EQ(s.minRadius, c.minRadius);
        EXPECT_EQ(s.stopMode, c.stopMode);
        EXPECT_EQ(s.confirm, c.confirm);
        EXPECT_EQ(p.host.openKeyHandles(), 1);  // the store's product key alone
    }
}

// A stored mode outside 1..3, down to the ends of the 32-bit range (longer
// numbers read as those ends), selects no button and is kept as stored: no
// mode is worked out from it by arithmetic that could overflow.
TEST(GeneralSettingsDialog, StopModesOutsideTheRangeToTheEndsOfIntSelectNoneAndStay) {
    for (const OutOfRange& c : kOutOfRange) {
        SCOPED_TRACE(c.stored);
        SetupProgram p(seedOf({{{"iniset", "1"}, {"stopmode", c.stored}}}));
        ASSERT_EQ(p.app.model.settings.stopMode, c.loaded);
        const Shown shown = openGeneralSettings(p);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown.stop[i], BST_UNCHECKED_) << "button " << 1019 + i;

        p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) { p.host.click(d, IDOK_); };
        runGeneralSettingsDialog(p.app.setup, p.panel());
        Lines expected;
        for (const char* line : {"kakunin=False", "timeout=1000", "MinRadius=30"}) expected.push_back(kWritten + std::string(line));
        EXPECT_EQ(p.host.registryWriteLog, expected);
        EXPECT_EQ(p.host.registryText(kGeneralKey, "stopmode"), c.stored);
        EXPECT_EQ(p.app.model.settings.stopMode, c.loaded);
    }
}

// The reload is the whole model's: values written elsewhere since the last
// load come into force too, among them a level from the sensitivity dialog.
TEST(GeneralSettingsDialog, OkBringsIntoForceWhatWasWrittenWithoutAReload) {
    SetupProgram p;
    p.app.editedKindCode = 102;
    p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) {
        p.host.click(d, 1021);
        p.host.click(d, IDOK_);
    };
    runSensitivityDialog(p.app.setup, p.panel());
    p.host.setRegistryText("Software\\ORBITON\\D0R", "D0", "8");  // by hand
    ASSERT_EQ(p.app.model.gestures[3].turnLevel, 1);
    ASSERT_EQ(p.app.model.gestures[0].slots[0].code, 1);

    p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) { p.host.click(d, IDOK_); };
    runGeneralSettingsDialog(p.app.setup, p.panel());
    EXPECT_EQ(p.app.model.gestures[3].turnLevel, 3);
    EXPECT_EQ(p.app.model.gestures[0].slots[0].code, 8);
    EXPECT_EQ(p.app.model.gestures[0].slots[0].param, std::string());
}

// An installation the user has set up: the general values and an
// assignment of its own, no preset, in each of the six gesture subkeys.
Seed userInstallation() {
    Seed seed{{{"iniset", "1"}, {"kakunin", "True"}, {"MinRadius", "44"}, {"timeout", "1500"}, {"stopmode", "2"}}};
    for (GestureKind kind = 0; kind < kGestureKindCount; ++kind) {
        const std::string name = gestureKindName(kind);
        seed.gesture[name + "\\D4Flag"] = "False";
        seed.gesture[name + "\\D0"] = "2,user " + name;
        for (int zone = 1; zone < kZoneCount; ++zone) seed.gesture[name + "\\D" + std::to_string(zone)] = "0";
    }
    return seed;
}

// A key that is there but refuses the access the store asks for (a DACL
// that grants reading only, or nothing) is no first run: neither the start
// nor the reload after OK writes the presets over the user's gestures. A
// general subkey that is missing is one, as it always was.
TEST(GeneralSettingsDialog, ARefusedKeyIsNoFirstRunAtStartOrReload) {
    struct Case {
        const char* name;
        const char* key;  // nullptr: the general subkey is deleted instead
        uint32_t granted;
        bool firstRun;
    };
    const Case cases[] = {
        {"the general subkey grants reading only", kGeneralKey, KEY_READ_, false},
        {"the general subkey grants nothing", kGeneralKey, 0, false},
        {"the product key grants reading only", "Software\\ORBITON", KEY_READ_, false},
        {"the general subkey is missing", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto seed = [&c](FakeHost& host) {
            seedOf(userInstallation())(host);
            if (c.key) host.limitKeyAccess(c.key, c.granted);
            else host.deleteKey(kGeneralKey);
        };
        FakeHost seeded;
        seed(seeded);
        const Lines stored = seeded.registryDump("Software\\ORBITON");

        SetupProgram p(seed);
        for (const char* moment : {"after the start", "after OK and its reload"}) {
            SCOPED_TRACE(moment);
            if (c.firstRun) {
                EXPECT_EQ(p.host.registryText(kGeneralKey, "iniset"), "1");
                EXPECT_EQ(p.host.registryText("Software\\ORBITON\\D0R", "D0"), "1,notepad.exe");
                EXPECT_EQ(p.app.model.gestures[0].slots[0].code, 1);
            } else {
                EXPECT_EQ(p.registry(), stored);
            }
            if (c.key == kGeneralKey) {  // the gesture subkeys can be read: the user's assignments are in force
                EXPECT_EQ(p.app.model.gestures[5].slots[0].code, 2);
                EXPECT_STREQ(p.app.model.gestures[5].slots[0].param, "user D2L");
            }
            p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) { p.host.click(d, IDOK_); };
            runGeneralSettingsDialog(p.app.setup, p.panel());
        }
    }
}

// The product key deleted while the program runs (by hand or by another
// program) leaves the store's handle dead: OK stores the four values all the
// same, in the key made anew, and the reload reads them back. The tree made
// anew has no "iniset", so the reload writes the presets, as a first run does.
TEST(GeneralSettingsDialog, OkAfterTheProductKeyWasDeletedStoresTheValues) {
    SetupProgram p(seedOf(userInstallation()));
    p.host.deleteKey("Software\\ORBITON");
    p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) {
        p.host.click(d, 1018);
        p.host.click(d, 1021);
        p.host.typeInto(d, 5002, "2500");
        p.host.typeInto(d, 5006, "55");
        p.host.click(d, IDOK_);
    };
    runGeneralSettingsDialog(p.app.setup, p.panel());
    EXPECT_EQ(p.host.registryText(kGeneralKey, "kakunin"), "False");
    EXPECT_EQ(p.host.registryText(kGeneralKey, "timeout"), "2500");
    EXPECT_EQ(p.host.registryText(kGeneralKey, "MinRadius"), "55");
    EXPECT_EQ(p.host.registryText(kGeneralKey, "stopmode"), "3");
    const AppSettings& s = p.app.model.settings;
    EXPECT_FALSE(s.confirm);
    EXPECT_EQ(s.timeoutTicks, 50);
    EXPECT_EQ(s.minRadius, 55);
    EXPECT_EQ(s.stopMode, 3);
    EXPECT_EQ(p.host.registryText(kGeneralKey, "iniset"), "1");
    EXPECT_EQ(p.host.registryText("Software\\ORBITON\\D0R", "D0"), "1,notepad.exe");
    EXPECT_EQ(p.app.model.gestures[0].slots[0].code, 1);
    EXPECT_EQ(p.host.openKeyHandles(), 1);  // the dead handle was closed
}

TEST(GeneralSettingsDialog, CancelWritesAndReloadsNothing) {
    struct Case {
        const char* name;
        bool pressCancel;  // else the dialog is left open, as Esc leaves it
    };
    for (const Case& c : {Case{"Cancel", true}, Case{"Esc", false}}) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf({{{"iniset", "1"}, {"timeout", "990"}}, {{"D0R\\D0", "1,notepad.exe"}}}));
        p.host.setRegistryText("Software\\ORBITON\\D0R", "D0", "8");  // not loaded yet
        const Lines before = p.registry();
        const int writes = p.host.registryWrites;
        p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) {
            p.host.click(d, 1018);
            p.host.click(d, 1021);
            p.host.typeInto(d, 5002, "5000");
            p.host.typeInto(d, 5006, "99");
            if (c.pressCancel) p.host.click(d, IDCANCEL_);
        };
        runGeneralSettingsDialog(p.app.setup, p.panel());
        EXPECT_EQ(p.host.registryWrites, writes);
        EXPECT_EQ(p.registry(), before);
        EXPECT_EQ(p.app.model.settings.timeoutTicks, 19);
        EXPECT_FALSE(p.app.model.settings.confirm);
        EXPECT_EQ(p.app.model.gestures[0].slots[0].code, 1);
    }
}

// Commands other than OK and Cancel change nothing but the controls: a
// notification from a field (its id with a code in the high word) closes nothing.
TEST(GeneralSettingsDialog, OtherCommandsLeaveItOpen) {
    SetupProgram p;
    bool stillOpen = false;
    p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) {
        constexpr uintptr_t kEditChange = 0x0300;
        p.host.sendToDialog(d, WM_COMMAND_, (kEditChange << 16) | 5002, 0);
        p.host.sendToDialog(d, WM_COMMAND_, (uintptr_t{1} << 16) | IDOK_, 0);
        p.host.click(d, 1020);
        stillOpen = !p.host.window(d).ended;
    };
    runGeneralSettingsDialog(p.app.setup, p.panel());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(p.host.registryWriteLog.empty());
}

// While the dialog is open, ticks still run gestures with the model as last
// loaded; after OK the next circle obeys the new values.
TEST(GeneralSettingsDialog, CirclesFollowTheValuesInForce) {
    SetupProgram p;  // first run: a clockwise circle without a button runs notepad.exe
    p.host.window(p.panel()).iconic = true;  // the dot stands still; detection goes on
    Lines started;
    p.host.onWinExec = [&](const std::string& line) { started.push_back(line); };
    const auto drawCircle = [&] {
        started.clear();
        for (const Point& at : testing::circlePath({300, 300}, 100, true, 1.25)) {
            p.host.cursor = at;
            p.tick();
        }
        for (int i = 0; i < 3; ++i) p.tick();
        return started;
    };
    const Lines ran = {"notepad.exe"};
    p.host.dialogScripts[kGeneralSettingsDialogId] = [&](Hwnd d) {
        p.host.typeInto(d, 5006, "150");
        EXPECT_EQ(drawCircle(), ran) << "while the dialog is open, before OK";
        p.host.click(d, IDOK_);
    };
    runGeneralSettingsDialog(p.app.setup, p.panel());
    EXPECT_EQ(drawCircle(), Lines{}) << "radius 100 is now below the minimum";
}

// ---- Sensitivity ----------------------------------------------------------

TEST(SensitivityDialog, OpensWithTheLoadedLevel) {
    struct Case {
        const char* name;
        const char* stored;  // "orbiorbi" of D1L; nullptr: none
        int button;          // 0 none
    };
    const Case cases[] = {
        {"first run, nothing stored: three quarters", nullptr, 1},
        {"1", "1", 1}, {"2", "2", 2}, {"3", "3", 3},
        {"4 by hand selects none", "4", 0}, {"0 selects none", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seed seed;
        if (c.stored) seed.gesture["D1L\\orbiorbi"] = c.stored;
        SetupProgram p(seedOf(seed));
        p.app.editedKindCode = 102;
        uint32_t shown[3] = {};
        p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) {
            for (int i = 0; i < 3; ++i) shown[i] = p.host.isDlgButtonChecked(d, 1019 + i);
        };
        runSensitivityDialog(p.app.setup, p.panel());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown[i], c.button == i + 1 ? BST_CHECKED_ : BST_UNCHECKED_) << "button " << 1019 + i;
    }
}

// OK writes "orbiorbi" in the edited gesture's subkey and nothing else, and
// leaves the model as it was: the level comes into force at the next reload.
TEST(SensitivityDialog, OkWritesTheLevelOfTheEditedGestureOnly) {
    struct Case {
        int32_t kindCode;
        int button;
        const char* written;  // after "software\orbiton\"
    };
    const Case cases[] = {
        {102, 1021, "d1l\\orbiorbi=3"}, {1, 1020, "d0r\\orbiorbi=2"}, {101, 1021, "d0l\\orbiorbi=3"},
        {2, 1020, "d1r\\orbiorbi=2"},   {3, 1021, "d2r\\orbiorbi=3"}, {103, 1020, "d2l\\orbiorbi=2"},
        {102, 1019, "d1l\\orbiorbi=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.kindCode) + ", button " + std::to_string(c.button));
        SetupProgram p;
        p.app.editedKindCode = c.kindCode;
        p.host.setRegistryText("Software\\ORBITON\\ORBITON", "MinRadius", "77");  // not loaded unless reloaded
        p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) {
            p.host.click(d, c.button);
            p.host.click(d, IDOK_);
        };
        runSensitivityDialog(p.app.setup, p.panel());
        EXPECT_EQ(p.host.registryWriteLog, Lines{std::string("software\\orbiton\\") + c.written});
        for (const GestureConfig& g : p.app.model.gestures) EXPECT_EQ(g.turnLevel, 1);
        EXPECT_EQ(p.app.model.settings.minRadius, 30);
    }
}

TEST(SensitivityDialog, WritesNothingWithoutASelectionOrOnCancel) {
    struct Case {
        const char* name;
        const char* stored;
        std::function<void(FakeHost&, Hwnd)> user;
    };
    const Case cases[] = {
        {"level 4, OK with none selected", "4", [](FakeHost& h, Hwnd d) { h.click(d, IDOK_); }},
        {"a choice, then Cancel", "1", [](FakeHost& h, Hwnd d) { h.click(d, 1021); h.click(d, IDCANCEL_); }},
        {"a choice, then Esc", "1", [](FakeHost& h, Hwnd d) { h.click(d, 1020); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf({{}, {{"D1L\\orbiorbi", c.stored}}}));
        p.app.editedKindCode = 102;
        const Lines before = p.registry();
        p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) { c.user(p.host, d); };
        runSensitivityDialog(p.app.setup, p.panel());
        EXPECT_TRUE(p.host.registryWriteLog.empty());
        EXPECT_EQ(p.registry(), before);
    }
}

// A loaded level outside 1..3, down to the ends of the 32-bit range, selects
// no button, and OK without a choice leaves the stored text as it is.
TEST(SensitivityDialog, LevelsOutsideTheRangeToTheEndsOfIntSelectNoneAndStay) {
    for (const OutOfRange& c : kOutOfRange) {
        SCOPED_TRACE(c.stored);
        SetupProgram p(seedOf({{}, {{"D2R\\orbiorbi", c.stored}}}));
        p.app.editedKindCode = 3;
        ASSERT_EQ(p.app.model.gestures[editedGestureOf(3).kind].turnLevel, c.loaded);
        uint32_t shown[3] = {1, 1, 1};
        p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) {
            for (int i = 0; i < 3; ++i) shown[i] = p.host.isDlgButtonChecked(d, 1019 + i);
            p.host.click(d, IDOK_);
        };
        runSensitivityDialog(p.app.setup, p.panel());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown[i], BST_UNCHECKED_) << "button " << 1019 + i;
        EXPECT_TRUE(p.host.registryWriteLog.empty());
        EXPECT_EQ(p.host.registryText("Software\\ORBITON\\D2R", "orbiorbi"), c.stored);
    }
}

// A code that names no gesture: no level is selected (not even that of the
// first gesture, which an unchecked code would fall back to) and OK writes
// nothing, neither in a subkey nor onto the product key itself.
TEST(SensitivityDialog, ACodeNamingNoGestureSelectsAndWritesNothing) {
    for (int32_t code : {0, 4, 100, 104, -1}) {
        SCOPED_TRACE("code " + std::to_string(code));
        SetupProgram p(seedOf({{{"iniset", "1"}}, {{"D0R\\orbiorbi", "2"}}}));
        p.app.editedKindCode = code;
        const Lines before = p.registry();
        uint32_t shown[3] = {};
        p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) {
            for (int i = 0; i < 3; ++i) shown[i] = p.host.isDlgButtonChecked(d, 1019 + i);
            p.host.click(d, 1021);
            p.host.click(d, IDOK_);
        };
        runSensitivityDialog(p.app.setup, p.panel());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown[i], BST_UNCHECKED_) << "button " << 1019 + i;
        EXPECT_TRUE(p.host.registryWriteLog.empty());
        EXPECT_EQ(p.registry(), before);
    }
}

TEST(SensitivityDialog, ASecondOpeningShowsTheModelsLevelNotTheOneWritten) {
    SetupProgram p(seedOf({{}, {{"D2L\\orbiorbi", "2"}}}));
    p.app.editedKindCode = 103;
    std::vector<int> opened;
    p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) {
        for (int i = 0; i < 3; ++i)
            if (p.host.isDlgButtonChecked(d, 1019 + i) == BST_CHECKED_) opened.push_back(1019 + i);
        p.host.click(d, 1021);
        p.host.click(d, IDOK_);
    };
    runSensitivityDialog(p.app.setup, p.panel());
    runSensitivityDialog(p.app.setup, p.panel());
    EXPECT_EQ(opened, (std::vector<int>{1020, 1020}));
    EXPECT_EQ(p.host.registryText("Software\\ORBITON\\D2L", "orbiorbi"), "3");
}


// ---- Setup menu -----------------------------------------------------------

TEST(SetupMenu, TheSetupButtonOpensItOwnedByThePanel) {
    SetupProgram p;
    Hwnd owner;
    int opened = 0;
    p.host.dialogScripts[kSetupMenuDialogId] = [&](Hwnd d) {
        ++opened;
        owner = p.host.getParent(d);
    };
    p.clickSetup();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(owner, p.panel());
}

TEST(SetupMenu, CloseAndEscEndIt) {
    struct Case {
        const char* name;
        uintptr_t command;
    };
    for (const Case& c : {Case{"閉じる (or Enter)", IDOK_}, Case{"Esc or the close box", IDCANCEL_}}) {
        SCOPED_TRACE(c.name);
        SetupProgram p;
        bool ended = false;
        p.host.dialogScripts[kSetupMenuDialogId] = [&](Hwnd d) {
            p.host.sendToDialog(d, WM_COMMAND_, c.command, 0);
            ended = p.host.window(d).ended;
        };
        p.clickSetup();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(p.host.registryWriteLog.empty());
    }
}

// Each gesture button names its gesture in editedKindCode before the
// assignment dialog opens, owned by the menu; the menu stays open after
// every sub-dialog, so the user can go on from one to the next.
TEST(SetupMenu, EachButtonOpensItsDialogAndTheMenuStaysOpen) {
    struct Case {
        int button;
        uintptr_t dialog;
        int32_t kindCode;  // as the dialog sees it; 0: left as it was
    };
    const Case cases[] = {
        {1006, kGeneralSettingsDialogId, 0}, {1007, kGestureAssignmentDialogId, 1},
        {1012, kGestureAssignmentDialogId, 101}, {1013, kGestureAssignmentDialogId, 2},
        {1006, kGeneralSettingsDialogId, 0}, {1014, kGestureAssignmentDialogId, 102},
        {1015, kGestureAssignmentDialogId, 3},   {1016, kGestureAssignmentDialogId, 103},
    };
    SetupProgram p;
    struct Opened {
        uintptr_t dialog;
        int32_t kindCode;
        Hwnd owner;
    };
    std::vector<Opened> opened;
    for (uintptr_t id : {kGeneralSettingsDialogId, kGestureAssignmentDialogId})
        p.host.dialogScripts[id] = [&, id](Hwnd d) { opened.push_back({id, p.app.editedKindCode, p.host.getParent(d)}); };
    Hwnd menu;
    p.host.dialogScripts[kSetupMenuDialogId] = [&](Hwnd d) {
        menu = d;
        int32_t code = p.app.editedKindCode;
        for (const Case& c : cases) {
            SCOPED_TRACE("button " + std::to_string(c.button));
            const size_t before = opened.size();
            p.host.click(d, c.button);
            if (c.kindCode != 0) code = c.kindCode;
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.back().dialog, c.dialog);
            EXPECT_EQ(opened.back().kindCode, code);
            EXPECT_EQ(opened.back().owner, d);
            EXPECT_FALSE(p.host.window(d).ended) << "the menu stays open";
        }
        p.host.click(d, IDOK_);
    };
    p.clickSetup();
    EXPECT_EQ(opened.size(), std::size(cases));
    EXPECT_EQ(p.app.editedKindCode, 103) << "it keeps its last value";
}

// Only a button's click is a command: another notification, in the high
// word, opens nothing and closes nothing.
TEST(SetupMenu, OtherNotificationsDoNothing) {
    SetupProgram p;
    int opened = 0;
    for (uintptr_t id : {kGeneralSettingsDialogId, kGestureAssignmentDialogId})
        p.host.dialogScripts[id] = [&](Hwnd) { ++opened; };
    bool ended = true;
    p.host.dialogScripts[kSetupMenuDialogId] = [&](Hwnd d) {
        constexpr uintptr_t kSetFocus = 6;  // BN_SETFOCUS
        for (uintptr_t id : {uintptr_t{IDOK_}, uintptr_t{IDCANCEL_}, uintptr_t{1006}, uintptr_t{1007}, uintptr_t{1016}})
            p.host.sendToDialog(d, WM_COMMAND_, (kSetFocus << 16) | id, 0);
        ended = p.host.window(d).ended;
    };
    p.clickSetup();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(ended);
    EXPECT_EQ(p.app.editedKindCode, 1);
}

}  // namespace
}  // namespace orbiton
