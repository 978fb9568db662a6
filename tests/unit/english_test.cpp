// English when the user asks: the value "Language" = "en" in the general
// subkey picks the English template of every dialog, the English action
// labels and the English twin of every text the code shows; the reload
// control message brings a changed value into force; and every Japanese
// text, label and template has its English twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "actions/action_catalogue.h"
#include "control/control_protocol.h"
#include "setup/setup_dialogs.h"
#include "shell/about_dialog.h"
#include "support/fixtures.h"
#include "support/setup_templates.h"
#include "text/program_texts.h"

#ifndef ORBITON_SOURCE_DIR
#error "the build gives the source tree as ORBITON_SOURCE_DIR"
#endif

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using testing::setSlot;
using testing::SetupProgram;
using Lines = std::vector<std::string>;

const char* const kGeneral = "Software\\ORBITON\\ORBITON";

// A configured program whose stored language is the given text ("" for none).
SetupProgram::Seeder languageSeed(const char* language, const std::function<void(FakeHost&)>& more = {}) {
    return [=](FakeHost& host) {
        testing::installed(host);
        if (language[0] != '\0') host.setRegistryText(kGeneral, "Language", language);
        if (more) more(host);
    };
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// The templates the dialogs were opened on, in order.
Lines dialogsOpened(const Lines& log) {
    Lines out;
    for (const std::string& line : log)
        if (line.rfind("DialogBox ", 0) == 0) out.push_back(line.substr(0, line.find(' ', 10)));
    return out;
}

// ---- Which templates and texts are shown -------------------------------------

// Language "en" opens every dialog on its English template; anything else,
// or nothing, on the Japanese one, as before there was a choice.
TEST(English, TheStoredLanguagePicksEveryDialogsTemplate) {
    struct Case {
        const char* stored;
        Lines opened;  // About, setup menu, general settings, assignment, sensitivity
    };
    const Lines japanese = {"DialogBox 102", "DialogBox 103", "DialogBox 109", "DialogBox 104", "DialogBox 114"};
    const Lines english = {"DialogBox 1102", "DialogBox 1103", "DialogBox 1109", "DialogBox 1104", "DialogBox 1114"};
    const Case cases[] = {
        {"", japanese}, {"ja", japanese}, {"EN", japanese}, {"en ", japanese}, {"english", japanese}, {"en", english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Language '") + c.stored + "'");
        SetupProgram p(languageSeed(c.stored));
        p.host.take();
        p.send(WM_LBUTTONDOWN_, 1, (68 << 16) | 152);  // the About button
        p.send(WM_LBUTTONUP_, 0, (68 << 16) | 152);
        p.host.dialogScripts[kSetupMenuDialogId] = p.host.dialogScripts[kSetupMenuDialogId + 1000] = [&](Hwnd menu) {
            p.host.click(menu, 1006);
            p.host.click(menu, 1007);
        };
        const uintptr_t assignment = c.opened == english ? 1104 : 104;
        p.host.dialogScripts[assignment] = [&](Hwnd d) { p.host.click(d, 1025); };
        p.clickSetup();
        EXPECT_EQ(dialogsOpened(p.host.take()), c.opened);
    }
}

TEST(English, TheAboutBoxShowsTheVersionInEitherLanguage) {
    for (Language language : {Language::Japanese, Language::English}) {
        FakeHost host;
        AboutDialog about{host, language};
        std::string shown;
        const uintptr_t id = language == Language::English ? 1102 : 102;
        host.dialogScripts[id] = [&](Hwnd d) { shown = host.window(d).itemTexts[kVersionTextId]; };
        about.run(Hinstance{0x400000}, host.addWindow("ORBITON32", "ORBITON32"));
        EXPECT_EQ(shown, "Version 1.21");
    }
}

// The assignment dialog's lists hold the English labels, the parameter
// caption follows the selected action in English, and the file chooser
// asks in English.
TEST(English, TheAssignmentDialogListsCaptionsAndChooserAreEnglish) {
    SetupProgram p(languageSeed("en", [](FakeHost& host) {
        host.setRegistryText("Software\\ORBITON\\D0R", "D4Flag", "True");
        host.setRegistryText("Software\\ORBITON\\D0R", "D1", "1,notepad.exe");
        host.setRegistryText("Software\\ORBITON\\D0R", "D2", "4,Untitled - Notepad");
        host.setRegistryText("Software\\ORBITON\\D0R", "D3", "18,3");
        host.setRegistryText("Software\\ORBITON\\D0R", "D4", "8");
    }));
    Lines items;
    std::map<int, std::string> captions;
    std::string title, filter;
    p.host.onOpenFileName = [&](OpenFileName& r) {
        title = r.title;
        const char* end = r.filter;
        while (*end) end += std::strlen(end) + 1;
        filter.assign(r.filter, static_cast<size_t>(end - r.filter + 1));
        return false;
    };
    p.host.dialogScripts[1104] = [&](Hwnd d) {
        items = p.host.window(p.host.control(d, 5001)).items;
        for (int zone = 1; zone <= 4; ++zone) {
            char text[64] = {};
            p.host.getDlgItemText(d, 5003 + 4 * zone, text, sizeof text);
            captions[zone] = text;
        }
        p.host.click(d, 5004);  // zone 1's browse button
    };
    p.app.editedKindCode = 1;
    runGestureAssignmentDialog(p.app.setup, p.panel());

    const OfferedActions offered = offeredActions(p.host, p.app.setup.instance, p.app.setup.platform);
    ASSERT_EQ(items.size(), static_cast<size_t>(offered.count));
    for (int k = 0; k < offered.count; ++k) {
        SCOPED_TRACE("code " + std::to_string(offered.entries[k].code));
        EXPECT_EQ(items[static_cast<size_t>(k)], builtInActionLabel(offered.entries[k].code, Language::English));
    }
    EXPECT_EQ(items.front(), "Do nothing");
    EXPECT_EQ(items[1], "Start program (normal)");
    EXPECT_EQ(captions, (std::map<int, std::string>{
                            {1, "File name"}, {2, "Window name (title)"}, {3, "Control Panel icon #"}, {4, ""}}));
    EXPECT_EQ(title, "Select File");
    const char expectedFilter[] = "EXE files (*.EXE)\0*.EXE\0All files (*.*)\0*.*\0";
    EXPECT_EQ(filter, std::string(expectedFilter, sizeof expectedFilter));
}

// Every prompt the runner shows is English with the caption "Confirm":
// every code, with the confirmation on, asked or not.
TEST(English, EveryConfirmationAsksInEnglish) {
    struct Case {
        ActionCode code;
        const char* param;
        const char* text;
    };
    const Case cases[] = {
        {1, "notepad.exe", "Start program\nnotepad.exe"},
        {4, "Untitled - Notepad", "Activate\nUntitled - Notepad"},
        {60, "Notepad", "Restore or minimize\nNotepad"},
        {8, "", "Close the active window"},
        {11, "", "Minimize all windows"},
        {15, "", "Minimize all windows"},
        {20, "", "Open the Task Manager"},
        {89, "", "Eject the CD"},
        {95, "", "Windows will restart.\nAre you sure?"},
        {97, "", "You will be logged off.\nAre you sure?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        testing::Runner r;
        r.model.settings.language = Language::English;
        r.model.settings.confirm = true;
        const Lines log = r.run(c.code, c.param);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "MessageBox " + hex(r.panel) + " Confirm MB_OKCANCEL|MB_ICONQUESTION " + c.text);
    }
    for (ActionCode code = 0; code <= 999; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        testing::Runner r;
        r.model.settings.language = Language::English;
        r.model.settings.confirm = true;
        for (const std::string& line : r.run(code, "x")) {
            if (line.rfind("MessageBox ", 0) != 0) continue;
            EXPECT_EQ(line.rfind("MessageBox " + hex(r.panel) + " Confirm ", 0), 0u) << line;
            EXPECT_TRUE(isAscii(line)) << line;
        }
    }
}

// A confirmation box is found by the caption in force: with English a
// window titled "Confirm" (the program's own box, or any other) drops
// circles and one titled 確認 does not; with Japanese the other way round.
TEST(English, TheConfirmationGateLooksForTheCaptionInForce) {
    struct Case {
        Language language;
        const char* title;
        bool dropped;
    };
    const Case cases[] = {
        {Language::English, "Confirm", true},  {Language::English, "Confirm delete", true},
        {Language::English, "確認", false},    {Language::Japanese, "確認", true},
        {Language::Japanese, "Confirm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        testing::Desk d;
        d.model.settings.language = c.language;
        setSlot(d.model.gestures[0].slots[0], 1, "x.exe");
        d.host.addWindow(c.title, "Other", true);
        d.host.take();
        d.drawWorkedExample();
        const Lines log = d.host.take();
        EXPECT_EQ(log.empty(), c.dropped);
    }
    // A circle completed inside the English box's own loop is dropped.
    testing::Desk d;
    d.model.settings.language = Language::English;
    d.model.settings.confirm = true;
    setSlot(d.model.gestures[0].slots[0], 1, "first.exe");
    d.host.boxAnswers = {IDOK_};
    d.host.whileBoxOpen = [&] { d.drawWorkedExample(); };
    d.drawWorkedExample();
    EXPECT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.host.take(),
              (Lines{"MessageBox " + hex(d.panel) + " Confirm MB_OKCANCEL|MB_ICONQUESTION Start program\nfirst.exe",
                     "WinExec SW_SHOWNORMAL first.exe"}));
}

// ---- The reload message ----------------------------------------------------------

// kReloadMessage with the magic reads the settings again, as a dialog's OK
// does, and answers 1: the next dialog is in the language stored now. The
// timer keeps its period and the sound is not opened again. Without the
// magic it answers 0 and reads nothing.
TEST(English, TheReloadMessageBringsTheStoredLanguageIntoForce) {
    struct Case {
        const char* name;
        intptr_t lParam;
        intptr_t answer;
        Language after;
    };
    const Case cases[] = {
        {"the magic", static_cast<intptr_t>(control::kControlMagic), 1, Language::English},
        {"no magic", 0, 0, Language::Japanese},
        {"another magic", static_cast<intptr_t>(control::kControlMagic) + 1, 0, Language::Japanese},
        {"the magic in the high half", static_cast<intptr_t>(static_cast<uint64_t>(control::kControlMagic) << 32), 0,
         Language::Japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(languageSeed("", [](FakeHost& host) { host.setRegistryText(kGeneral, "wave", "C:\\a.wav"); }));
        ASSERT_EQ(p.app.model.settings.language, Language::Japanese);
        p.host.setRegistryText(kGeneral, "Language", "en");
        p.host.setRegistryText(kGeneral, "timer", "20");
        p.host.setRegistryText(kGeneral, "kakunin", "True");
        p.host.take();
        const int writesBefore = p.host.registryWrites;
        EXPECT_EQ(p.send(control::kReloadMessage, 0, c.lParam), c.answer);
        EXPECT_TRUE(p.host.take().empty()) << "no timer, no sound, nothing else";
        EXPECT_EQ(p.host.registryWrites, writesBefore);
        EXPECT_EQ(p.app.model.settings.language, c.after);
        EXPECT_EQ(p.app.model.settings.confirm, c.answer == 1);
        EXPECT_EQ(p.app.startup.tickPeriodMs, 50u);
        p.clickSetup();
        EXPECT_EQ(dialogsOpened(p.host.take()), Lines{c.answer == 1 ? "DialogBox 1103" : "DialogBox 103"});
    }
    // And back: "ja" stored and reloaded is Japanese again.
    SetupProgram p(languageSeed("en"));
    p.host.setRegistryText(kGeneral, "Language", "ja");
    EXPECT_EQ(p.send(control::kReloadMessage, 0, static_cast<intptr_t>(control::kControlMagic)), 1);
    EXPECT_EQ(p.app.model.settings.language, Language::Japanese);
}

// The three original messages answer as before beside the new one.
TEST(English, TheOriginalControlAnswersStay) {
    SetupProgram p(languageSeed("en"));
    const intptr_t magic = static_cast<intptr_t>(control::kControlMagic);
    EXPECT_EQ(p.send(control::kVersionMessage, 0, 0), static_cast<intptr_t>(control::kVersionAnswer));
    EXPECT_EQ(p.send(control::kStateMessage, 0, 0), 1);
    EXPECT_EQ(p.send(control::kSetStateMessage, 0, magic), 1);
    EXPECT_EQ(p.send(control::kReloadMessage, 0, magic), 1);
    EXPECT_TRUE(p.app.pause.paused) << "a reload leaves the pause as it is";
    EXPECT_EQ(p.send(control::kStateMessage, 0, 0), 0);
}

// ---- Every Japanese text has its English twin ------------------------------------

TEST(EnglishTwins, EveryTextOfTheCodeHasAnEnglishTwin) {
    ASSERT_GT(kProgramTextCount, 0u);
    for (size_t i = 0; i < kProgramTextCount; ++i) {
        const TextPair& pair = kProgramTexts[i];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + ": " + pair.english);
        ASSERT_NE(pair.japanese, nullptr);
        ASSERT_NE(pair.english, nullptr);
        const std::string japanese = pair.japanese, english = pair.english;
        EXPECT_FALSE(japanese.empty());
        EXPECT_FALSE(english.empty());
        EXPECT_TRUE(isAscii(english));
        // A prompt that a parameter follows ends in a line feed in both.
        EXPECT_EQ(japanese.back() == '\n', english.back() == '\n');
    }
    // The filters: as many NUL-separated parts in both, patterns alike.
    auto parts = [](const char* text) {
        Lines out;
        for (const char* p = text; *p; p += std::strlen(p) + 1) out.emplace_back(p);
        return out;
    };
    const Lines ja = parts(textOf(TextId::ChooserFilters, Language::Japanese));
    const Lines en = parts(textOf(TextId::ChooserFilters, Language::English));
    ASSERT_EQ(ja.size(), 4u);
    ASSERT_EQ(en.size(), ja.size());
    EXPECT_EQ(en[1], ja[1]);
    EXPECT_EQ(en[3], ja[3]);
    // With Japanese, the texts are those the program always showed.
    EXPECT_STREQ(kConfirmCaption, "確認");
    EXPECT_STREQ(confirmCaption(Language::Japanese), "確認");
    EXPECT_STREQ(confirmCaption(Language::English), "Confirm");
}

TEST(EnglishTwins, EveryActionRowHasAnEnglishLabel) {
    int rows = 0;
    for (ActionCode code = 0; code <= 999; ++code) {
        const char* japanese = builtInActionLabel(code, Language::Japanese);
        const char* english = builtInActionLabel(code, Language::English);
        EXPECT_EQ(japanese == nullptr, english == nullptr) << code;
        if (!japanese) continue;
        SCOPED_TRACE("code " + std::to_string(code) + ": " + english);
        ++rows;
        EXPECT_GT(std::strlen(english), 0u);
        EXPECT_LT(std::strlen(english), static_cast<size_t>(kLabelCapacity));
        EXPECT_TRUE(isAscii(english));
        EXPECT_EQ(actionLabelId(code, Language::English), 11000u + static_cast<uint32_t>(code));
        EXPECT_EQ(actionLabelId(code, Language::Japanese), actionLabelId(code));
    }
    EXPECT_EQ(rows, 48);
}

// ---- The templates of res/orbiton.rc ---------------------------------------------

struct RcControl {
    std::string keyword;  // DEFPUSHBUTTON, LTEXT, ..., CONTROL
    std::string text;     // as written in the script, UTF-8
    int id = 0;
    std::string geometry;
    std::string style;  // what follows the geometry
};

struct RcDialog {
    int id = 0;
    std::string caption, font;
    std::vector<RcControl> controls;
};

std::map<int, RcDialog> readDialogs() {
    std::ifstream in(std::string(ORBITON_SOURCE_DIR) + "/res/orbiton.rc");
    std::map<int, RcDialog> dialogs;
    const std::regex head(R"re(^(\d+) DIALOG )re");
    const std::regex caption(R"re(^CAPTION "(.*)"$)re");
    const std::regex font(R"re(^FONT (.*)$)re");
    // KEYWORD "text", id, x, y, w, h[, style]  or  KEYWORD id, x, y, w, h[, style]
    const std::regex withText(R"re(^\s+([A-Z]+)\s+"((?:[^"]|"")*)",\s*(-?\d+),\s*(\d+,\s*\d+,\s*\d+,\s*\d+)(.*)$)re");
    const std::regex withoutText(R"re(^\s+([A-Z]+)\s+(-?\d+),\s*(\d+,\s*\d+,\s*\d+,\s*\d+)(.*)$)re");
    const std::regex control(R"re(^\s+CONTROL\s+(\d+),\s*(-?\d+),\s*(.*)$)re");
    std::string line;
    RcDialog* current = nullptr;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, head)) {
            current = &dialogs[std::stoi(m[1])];
            current->id = std::stoi(m[1]);
        } else if (!current) {
            continue;
        } else if (line == "END") {
            current = nullptr;
        } else if (std::regex_match(line, m, caption)) {
            current->caption = m[1];
        } else if (std::regex_match(line, m, font)) {
            current->font = m[1];
        } else if (std::regex_match(line, m, control)) {
            current->controls.push_back({"CONTROL", m[1], std::stoi(m[2]), "", m[3]});
        } else if (std::regex_match(line, m, withText)) {
            current->controls.push_back({m[1], m[2], std::stoi(m[3]), m[4], m[5]});
        } else if (std::regex_match(line, m, withoutText)) {
            current->controls.push_back({m[1], "", std::stoi(m[2]), m[3], m[4]});
        }
    }
    return dialogs;
}

// UTF-8 of the script as the program's code page 932 bytes.
std::string toCp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "<not convertible>";
    out.resize(out.size() - outLeft);
    return out;
}

// Every Japanese template has an English twin at its id + 1000 with the same
// controls: the same ids, kinds and styles in the same tab order, and the
// same caption and font where the text is no Japanese.
TEST(EnglishTwins, EveryJapaneseTemplateHasAnEnglishOneWithTheSameControls) {
    const std::map<int, RcDialog> dialogs = readDialogs();
    const std::vector<int> japaneseIds = {102, 103, 104, 109, 114, 115};
    std::vector<int> found;
    for (const auto& [id, d] : dialogs)
        if (id < static_cast<int>(kEnglishTemplateOffset)) found.push_back(id);
    ASSERT_EQ(found, japaneseIds) << "the script's Japanese templates";
    for (int id : japaneseIds) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const uintptr_t englishId = templateFor(static_cast<uintptr_t>(id), Language::English);
        ASSERT_EQ(dialogs.count(static_cast<int>(englishId)), 1u) << "its English twin";
        const RcDialog& ja = dialogs.at(id);
        const RcDialog& en = dialogs.at(static_cast<int>(englishId));
        ASSERT_FALSE(ja.controls.empty());
        ASSERT_EQ(en.controls.size(), ja.controls.size());
        for (size_t i = 0; i < ja.controls.size(); ++i) {
            SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(ja.controls[i].id) + ")");
            EXPECT_EQ(en.controls[i].id, ja.controls[i].id);
            EXPECT_EQ(en.controls[i].keyword, ja.controls[i].keyword);
            EXPECT_EQ(en.controls[i].style, ja.controls[i].style);
            EXPECT_EQ(en.controls[i].text.empty(), ja.controls[i].text.empty());
            EXPECT_TRUE(isAscii(en.controls[i].text)) << en.controls[i].text;
        }
        EXPECT_FALSE(en.caption.empty());
        EXPECT_TRUE(isAscii(en.caption)) << en.caption;
        EXPECT_TRUE(isAscii(en.font)) << en.font;
        if (isAscii(ja.caption)) {
            EXPECT_EQ(en.caption, ja.caption);
        }
    }
}

// The fake desktop's templates are the script's: each control's id, class
// and text, in tab order, for both languages.
TEST(EnglishTwins, TheFakeDesktopsTemplatesAreTheScripts) {
    const std::map<int, RcDialog> dialogs = readDialogs();
    const std::map<std::string, std::string> classOf = {
        {"DEFPUSHBUTTON", "DefPushButton"}, {"PUSHBUTTON", "Button"},  {"AUTOCHECKBOX", "AutoCheckBox"},
        {"AUTORADIOBUTTON", "AutoRadioButton"}, {"GROUPBOX", "GroupBox"}, {"LTEXT", "Static"},
        {"EDITTEXT", "Edit"},               {"LISTBOX", "ListBox"},
    };
    FakeHost host;
    testing::installSetupTemplates(host);
    ASSERT_EQ(host.dialogTemplates.size(), 10u);
    for (const auto& [id, controls] : host.dialogTemplates) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        ASSERT_EQ(dialogs.count(static_cast<int>(id)), 1u);
        const RcDialog& rc = dialogs.at(static_cast<int>(id));
        ASSERT_EQ(controls.size(), rc.controls.size());
        for (size_t i = 0; i < controls.size(); ++i) {
            SCOPED_TRACE("control " + std::to_string(i));
            EXPECT_EQ(controls[i].id, rc.controls[i].id);
            EXPECT_EQ(controls[i].className, classOf.at(rc.controls[i].keyword));
            EXPECT_EQ(controls[i].text, toCp932(rc.controls[i].text));
        }
    }
}

// The code shows no Japanese text but through the table: the only other
// Japanese literals in the sources are the two that are never shown, a
// window title that is matched and a first-run preset that is stored, and
// those stay as they are in either language.
TEST(EnglishTwins, NoJapaneseLiteralOutsideTheTables) {
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ORBITON_SOURCE_DIR) + "/src")) {
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        if (name == "program_texts.inc" || name == "action_codes.inc") continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            const std::string code = line.substr(0, line.find("//"));
            for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
                if (!isAscii((*it)[1])) found.push_back(name + ": " + toCp932((*it)[1].str()));
        }
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Lines{"settings_store.cpp: 4,プログラム マネージャ", "system_actions.cpp: 秀丸 - (無題)(更新)"}));
}

}  // namespace
}  // namespace orbiton
