/*
 * Runs the HELP command against a fake host and compares the calls it logs: WinHelp, ShellExecute
 * or MessageBox. The first two tests call runHelp directly, setting the module path, the files and
 * the ShellExecute errors beforehand and reading the log with take() afterwards. The small string
 * builders below spell the expected log lines, so they must match the fake's format exactly. The
 * last test starts the whole program and clicks the panel, which shows that the stored language
 * reaches the command.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/help_command.h"
#include "support/fake_host.h"
#include "support/started_program.h"
#include "text/program_texts.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using Log = std::vector<std::string>;

constexpr Hwnd kOwner{0x777};
const std::string kProgram = "C:\\Program Files\\ORBITON\\orbiton.exe";
// The folder part of kProgram, to be kept in step with it. It ends in a backslash because file
// names are appended to it directly.
const std::string kFolder = "C:\\Program Files\\ORBITON\\";

// Holds no folder, since the engine gets the bare name although the file is looked for by its full
// path.
std::string helpEngine() { return "WinHelp " + hex(kOwner) + " orbi32.hlp HELP_CONTENTS 0x0"; }
std::string viewer(const std::string& guide) {
    return "ShellExecute " + hex(kOwner) + " open " + guide + " (null) (null) SW_SHOWNORMAL";
}
std::string notepad(const std::string& guide) {
    // The path contains a blank ("Program Files"), so as a parameter it needs the quotes. In
    // viewer() the guide is itself the file to open and stands unquoted.
    return "ShellExecute " + hex(kOwner) + " open notepad.exe \"" + guide + "\" (null) SW_SHOWNORMAL";
}
std::string box(Language language, const std::string& where) {
    // The place follows the text with nothing between, so the same line serves for a full path and
    // for a bare file name. The wording comes from the program's own table and is not itself
    // checked here.
    return "MessageBox " + hex(kOwner) + " " + textOf(TextId::GuideBoxCaption, language) + " MB_ICONINFORMATION " +
           textOf(TextId::GuideBoxText, language) + where;
}

// What HELP does, by what lies beside the program and what the platform
// answers.
TEST(Help, AsksTheHelpEngineOrOpensTheGuideOfTheLanguageOrSaysWhereItIs) {
    const std::string ja = kFolder + "README-ja.txt", en = kFolder + "README-en.txt", hlp = kFolder + "orbi32.hlp";
    // ShellExecute reports success by a value above 32, so both of these count as failures.
    constexpr uintptr_t kNoAssociation = 31, kNotFound = 2;
    struct Case {
        const char* name;
        Language language;
        std::vector<std::string> files, folders;
        std::map<std::string, uintptr_t> errors;
        Log expected;
    };
    const Case cases[] = {
        {"the help file beside the program: the help engine, by the file's bare name",
         Language::Japanese, {hlp, ja, en}, {}, {}, {helpEngine()}},
        {"the help file in English too", Language::English, {hlp, en}, {}, {}, {helpEngine()}},
        {"no help file: the Japanese guide in the user's viewer", Language::Japanese, {ja, en}, {}, {}, {viewer(ja)}},
        {"in English: the English guide", Language::English, {ja, en}, {}, {}, {viewer(en)}},
        {"a folder named orbi32.hlp is no help file", Language::Japanese, {ja}, {hlp}, {}, {viewer(ja)}},
        {"no viewer associated with .txt: Notepad with the path quoted", Language::Japanese, {ja}, {},
         {{ja, kNoAssociation}}, {viewer(ja), notepad(ja)}},
        {"neither opens it: one box with the path", Language::Japanese, {ja}, {},
         {{ja, kNoAssociation}, {"notepad.exe", kNotFound}}, {viewer(ja), notepad(ja), box(Language::Japanese, ja)}},
        {"the same in English", Language::English, {en}, {}, {{en, kNoAssociation}, {"notepad.exe", kNotFound}},
         {viewer(en), notepad(en), box(Language::English, en)}},
        {"the guide missing: the box at once, nothing started", Language::Japanese, {}, {}, {},
         {box(Language::Japanese, ja)}},
        {"only the Japanese guide, in English: the box names the English one", Language::English, {ja}, {}, {},
         {box(Language::English, en)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.moduleFileName = kProgram;
        host.files.insert(c.files.begin(), c.files.end());
        host.folders.insert(c.folders.begin(), c.folders.end());
        // Keyed by the file handed to ShellExecute: the guide's path for the viewer, "notepad.exe"
        // for the fallback. A file without an entry opens.
        host.shellExecuteErrors = c.errors;
        runHelp(host, testing::kProgramInstance, c.language, kOwner);
        // The whole log is compared, so an extra call or a different order fails too.
        EXPECT_EQ(host.take(), c.expected);
    }
}

// Where the program lies, as the platform tells it: folders whose double-byte
// characters end in 0x5C, and the longest paths.
TEST(Help, FindsTheProgramsFolderWhateverItsPath) {
    const std::string fifty(50, 'x');
    std::string longest = "C:\\";  // 259 characters, 503 bytes
    // Counted in characters: 3 + 244 + 12 = 259, which with the terminating null just fills a
    // buffer of 260. Each of the 244 takes two bytes, hence 3 + 488 + 12 = 503 bytes.
    for (int i = 0; i < 244; ++i) longest += "あ";
    longest += "\\orbiton.exe";
    std::string tooLong = "C:\\" + std::string(245, 'x') + "\\orbiton.exe";  // 260 characters
    struct Case {
        const char* name;
        std::string program;
        bool fails;
        std::string guide;  // "" when the box must name the guide alone
    };
    // A search for the last 0x5C byte would go wrong on ソ (0x83 0x5C) and cut inside the program's
    // name, after "C:\ツール\ソ". For the longest path, taking off the 11 characters of "orbiton.exe"
    // leaves the folder with its backslash.
    const Case cases[] = {
        {"a folder of 表示 (0x95 0x5C 0x8E 0xA6)", "C:\\表示\\orbiton.exe", false, "C:\\表示\\README-ja.txt"},
        {"a program named ソ.exe: its 0x5C is no separator", "C:\\ツール\\ソ.exe", false, "C:\\ツール\\README-ja.txt"},
        {"blanks and Japanese", "Z:\\tmp\\オービトン テスト\\orbiton 1.21\\orbiton.exe", false,
         "Z:\\tmp\\オービトン テスト\\orbiton 1.21\\README-ja.txt"},
        {"the root of a drive", "D:\\orbiton.exe", false, "D:\\README-ja.txt"},
        {"259 characters, double-byte: the whole path", longest, false,
         longest.substr(0, longest.size() - 11) + "README-ja.txt"},
        {"260 characters fill the platform's buffer: cut, so not used", tooLong, false, ""},
        {"the call fails", kProgram, true, ""},
        {"a path without a folder", "orbiton.exe", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.moduleFileName = c.program;
        host.moduleFileNameFails = c.fails;
        // Whatever the program might wrongly take for its folder holds the help file.
        host.files = {"orbi32.hlp", "C:\\orbi32.hlp", c.program + "\\orbi32.hlp", kFolder + "orbi32.hlp"};
        host.shellExecuteErrors = {{"notepad.exe", 2}};
        // Only the guide in the right folder exists, so a folder cut wrongly cannot lead to the
        // expected viewer line.
        if (!c.guide.empty()) host.files.insert(c.guide);
        runHelp(host, testing::kProgramInstance, Language::Japanese, kOwner);
        // Without a known folder neither the help file nor a guide may be used, even though help
        // files lie in the likely wrong places.
        const Log expected = c.guide.empty() ? Log{box(Language::Japanese, "README-ja.txt")} : Log{viewer(c.guide)};
        EXPECT_EQ(host.take(), expected);
    }
}

// The panel's HELP button asks in the language of the model.
TEST(Help, ThePanelsButtonOpensTheGuideOfTheStoredLanguage) {
    struct Case {
        const char* language;  // the stored value; null: none stored
        const char* guide;
    };
    // The comparison minds case: "EN" is not "en" and gets the Japanese guide, as does a missing
    // value.
    const Case cases[] = {{nullptr, "README-ja.txt"}, {"ja", "README-ja.txt"}, {"en", "README-en.txt"}, {"EN", "README-ja.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(none)");
        testing::StartedProgram program([&](FakeHost& host) {
            testing::installed(host);
            if (c.language) host.setRegistryText("Software\\ORBITON\\ORBITON", "Language", c.language);
            // Both guides are present and no orbi32.hlp is, so the language alone decides which
            // file opens.
            host.files = {kFolder + "README-ja.txt", kFolder + "README-en.txt"};
        });
        // A mouse message's position, y in the high word and x in the low one: x = 100, y = 68.
        constexpr intptr_t kHelpCentre = (68 << 16) | 100;
        program.send(WM_LBUTTONDOWN_, 1, kHelpCentre);
        // Drops what start-up and the press logged, so the guide must be opened by the release.
        program.host.take();
        program.send(WM_LBUTTONUP_, 0, kHelpCentre);
        const Log log = program.host.take();
        // The owner is the panel's own window here, not kOwner.
        const std::string opened = "ShellExecute " + hex(program.panel()) + " open " + kFolder + c.guide +
                                   " (null) (null) SW_SHOWNORMAL";
        // Searched for rather than compared whole, since the release may log other calls as well.
        EXPECT_NE(std::find(log.begin(), log.end(), opened), log.end());
    }
}

}  // namespace
}  // namespace orbiton
