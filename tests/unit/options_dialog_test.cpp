// The options dialog of the panel's system menu and its menu item.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "setup/options_dialog.h"
#include "support/fixtures.h"
#include "support/setup_templates.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::SetupProgram;
using Lines = std::vector<std::string>;

constexpr const char* kGeneralKey = "Software\\ORBITON\\ORBITON";
constexpr const char* kWritten = "software\\orbiton\\orbiton\\";  // how the write log names the general key
constexpr int kBoxes[] = {1030, 1031, 1032, 1033};               // NoMenu, Tip, MonitorZones, FullScreenPause
constexpr int kLanguageBox = 1034;

using General = std::map<std::string, std::string>;

// An installed program with these general values stored.
SetupProgram::Seeder seedOf(const General& general) {
    return [general](FakeHost& host) {
        testing::installed(host);
        for (const auto& [name, text] : general) host.setRegistryText(kGeneralKey, name, text);
    };
}

struct Shown {
    uint32_t boxes[4] = {};
    bool languageShown = false;
    uint32_t language = 0;
};

// Opens the dialog as the system menu does; what it showed, then what the
// user does there (ids clicked, the last one ending it).
Shown openOptions(SetupProgram& p, const std::vector<int>& clicks) {
    Shown shown;
    const Language language = p.app.model.settings.language;
    p.host.dialogScripts[templateFor(kOptionsDialogId, language)] = [&](Hwnd d) {
        for (int i = 0; i < 4; ++i) shown.boxes[i] = p.host.isDlgButtonChecked(d, kBoxes[i]);
        shown.languageShown = p.host.isWindowVisible(p.host.control(d, kLanguageBox));
        shown.language = p.host.isDlgButtonChecked(d, kLanguageBox);
        for (int id : clicks) p.host.click(d, id);
    };
    p.send(WM_SYSCOMMAND_, kOptionsCommand, 0);
    return shown;
}

// Each box as the program reads its value (only "True" is on); the
// language box only while "Language" is stored, checked for exactly "en".
TEST(OptionsDialog, OpensWithTheStoredState) {
    struct Case {
        const char* name;
        General general;
        std::vector<uint32_t> boxes;
        bool languageShown;
        uint32_t language;
    };
    const Case cases[] = {
        {"nothing stored", {}, {0, 0, 0, 0}, false, 0},
        {"each on", {{"NoMenu", "True"}, {"Tip", "True"}, {"MonitorZones", "True"}, {"FullScreenPause", "True"}},
         {1, 1, 1, 1}, false, 0},
        {"only True is on",
         {{"NoMenu", "true"}, {"Tip", "1"}, {"MonitorZones", "False"}, {"FullScreenPause", "True"}},
         {0, 0, 0, 1}, false, 0},
        {"Japanese stored", {{"Tip", "True"}, {"Language", "ja"}}, {0, 1, 0, 0}, true, 0},
        {"English stored", {{"Language", "en"}}, {0, 0, 0, 0}, true, 1},
        {"another language text reads as Japanese", {{"Language", "EN"}}, {0, 0, 0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf(c.general));
        const Shown shown = openOptions(p, {IDCANCEL_});
        EXPECT_EQ(std::vector<uint32_t>(shown.boxes, shown.boxes + 4), c.boxes);
        EXPECT_EQ(shown.languageShown, c.languageShown);
        EXPECT_EQ(shown.language, c.language);
    }
}

// OK writes a value only where its box differs from the value in force,
// then reloads, so that the options take effect at once.
TEST(OptionsDialog, OkWritesOnlyWhatChangedAndReloads) {
    struct Case {
        const char* name;
        General general;
        std::vector<int> clicks;  // before OK
        Lines written;
        bool tip;
        Language language;
    };
    const std::string w = kWritten;
    const Case cases[] = {
        {"nothing changed", {}, {}, {}, false, Language::Japanese},
        {"one switched on", {}, {1031}, {w + "Tip=True"}, true, Language::Japanese},
        {"one switched off", {{"NoMenu", "True"}}, {1030}, {w + "NoMenu=False"}, false, Language::Japanese},
        {"toggled and back", {{"Tip", "True"}}, {1031, 1031}, {}, true, Language::Japanese},
        {"a text read as off, left off: kept as it is", {{"Tip", "yes"}}, {1030, 1030}, {}, false,
         Language::Japanese},
        {"a text read as off, switched on", {{"MonitorZones", "yes"}}, {1032}, {w + "MonitorZones=True"}, false,
         Language::Japanese},
        {"all four, in their order",
         {{"NoMenu", "True"}},
         {1033, 1032, 1031, 1030},
         {w + "NoMenu=False", w + "Tip=True", w + "MonitorZones=True", w + "FullScreenPause=True"},
         true,
         Language::Japanese},
        {"to English", {{"Language", "ja"}}, {kLanguageBox}, {w + "Language=en"}, false, Language::English},
        {"to Japanese", {{"Language", "en"}}, {kLanguageBox}, {w + "Language=ja"}, false, Language::Japanese},
        {"another language text, left Japanese", {{"Language", "fr"}}, {}, {}, false, Language::Japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf(c.general));
        const uint32_t loads = p.app.store.loads;
        std::vector<int> clicks = c.clicks;
        clicks.push_back(IDOK_);
        openOptions(p, clicks);
        EXPECT_EQ(p.host.registryWriteLog, c.written);
        EXPECT_EQ(p.app.store.loads, loads + 1) << "reloaded";
        EXPECT_EQ(p.app.model.settings.tip, c.tip);
        EXPECT_EQ(p.app.model.settings.language, c.language);
    }
}

// The reload brings an option into force at once: the model and the tick.
TEST(OptionsDialog, OkBringsTheOptionsIntoForce) {
    SetupProgram p(seedOf({}));
    openOptions(p, {1030, 1031, 1032, 1033, IDOK_});
    const AppSettings& s = p.app.model.settings;
    EXPECT_TRUE(s.noMenu && s.tip && s.monitorZones && s.fullScreenPause);
    openOptions(p, {1030, 1031, 1032, 1033, IDOK_});
    EXPECT_FALSE(s.noMenu || s.tip || s.monitorZones || s.fullScreenPause);
    EXPECT_EQ(p.host.registryWriteLog.size(), 8u);
}

// Cancel (and Escape, the dialog closed otherwise) writes nothing and reads nothing again.
TEST(OptionsDialog, CancelWritesNothing) {
    for (const General& general : {General{}, General{{"NoMenu", "True"}, {"Language", "ja"}}}) {
        SetupProgram p(seedOf(general));
        const uint32_t loads = p.app.store.loads;
        const Lines before = p.registry();
        openOptions(p, {1030, 1031, 1032, 1033, kLanguageBox, IDCANCEL_});
        openOptions(p, {1030, 1031});  // left open: ended as Escape ends it
        EXPECT_EQ(p.host.registryWriteLog, Lines{});
        EXPECT_EQ(p.registry(), before);
        EXPECT_EQ(p.app.store.loads, loads);
    }
}

// The system menu's command opens the dialog owned by the panel, on the
// template of the language; the system's own commands go on as before.
TEST(OptionsDialog, TheSystemMenusCommandOpensItOwnedByThePanel) {
    struct Case {
        General general;
        const char* opened;
    };
    for (const Case& c : {Case{{}, "DialogBox 115 "}, Case{{{"Language", "en"}}, "DialogBox 1115 "}}) {
        SetupProgram p(seedOf(c.general));
        p.send(WM_SYSCOMMAND_, kOptionsCommand | 0x3, 0);  // the low four bits are the system's
        const Lines log = p.host.take();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), c.opened + testing::hex(p.panel()));
    }
    SetupProgram p(seedOf({}));
    p.send(WM_SYSCOMMAND_, kOptionsCommand + 0x10, 0);
    for (const std::string& line : p.host.take()) EXPECT_EQ(line.find("DialogBox"), std::string::npos) << line;
}

// Start-up appends the one item to the panel's system menu, in the
// language in force; a first run stores none of the options.
TEST(OptionsMenuItem, StartUpAddsTheItemInTheLanguage) {
    using Items = std::vector<std::pair<uintptr_t, std::string>>;
    SetupProgram japanese(seedOf({}));
    EXPECT_EQ(japanese.host.systemMenuItems,
              (std::map<Hwnd, Items>{{japanese.panel(), Items{{kOptionsCommand, "拡張設定(&X)..."}}}}));
    SetupProgram english(seedOf({{"Language", "en"}}));
    EXPECT_EQ(english.host.systemMenuItems,
              (std::map<Hwnd, Items>{{english.panel(), Items{{kOptionsCommand, "E&xtra Options..."}}}}));
}

TEST(OptionsMenuItem, AFirstRunStoresNoneOfTheOptions) {
    SetupProgram p;  // nothing stored: the first run writes its presets
    ASSERT_FALSE(p.registry().empty());
    for (const std::string& line : p.registry())
        for (const char* name : {"NoMenu=", "Tip=", "MonitorZones=", "FullScreenPause=", "Language="})
            EXPECT_EQ(line.find(std::string("\\") + name), std::string::npos) << line;
    openOptions(p, {IDOK_});  // OK with nothing changed
    for (const std::string& line : p.host.registryWriteLog) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace orbiton
