#include "settings/ini_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "settings/config_model.h"
#include "settings/settings_store.h"
#include "shell/app.h"
#include "support/fake_host.h"
#include "support/fake_ini_files.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;

constexpr const char* kIni = "C:\\ORBITON\\orbiton.ini";
const std::string kTemporary = std::string(kIni) + IniRegistry::kTemporarySuffix;

// A folder of files in memory, with the faults of a disk.
struct FakeFiles : testing::FakeIniFiles {
    FakeFiles() : FakeIniFiles(kIni) {}
    explicit FakeFiles(const std::string& file) : FakeIniFiles(kIni) { files[kIni] = file; }
};

// The settings over the files' ini.
struct OverIni : testing::IniSettings {
    explicit OverIni(FakeFiles& files) : IniSettings(files, kIni) {}
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The values of a file as the fake registry dumps its tree: read here on
// its own terms, for the files the program wrote (every line a header or a
// value or blank).
std::vector<std::string> iniDump(const std::string& file) {
    std::vector<std::string> out;
    std::string section;
    size_t at = 0;
    while (at < file.size()) {
        size_t end = file.find('\n', at);
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            EXPECT_EQ(line.back(), ']') << line;
            section = lower(line.substr(1, line.size() - 2));
            continue;
        }
        const size_t eq = line.find('=');
        EXPECT_NE(eq, std::string::npos) << line;
        out.push_back("software\\orbiton\\" + section + "\\" + line.substr(0, eq) + "=" + line.substr(eq + 1));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every field of a model, as text.
std::string modelText(const ConfigModel& m) {
    const AppSettings& s = m.settings;
    std::string t = std::to_string(s.tickMs) + " " + std::to_string(s.minRadius) + " " +
                    std::to_string(s.timeoutTicks) + " " + std::to_string(s.stopMode) + " " +
                    std::to_string(s.beep) + std::to_string(s.confirm) + std::to_string(s.noMenu) +
                    std::to_string(s.tip) + std::to_string(s.monitorZones) + std::to_string(s.fullScreenPause) +
                    " " + std::to_string(static_cast<int>(s.language)) + " wave=" + s.waveFile;
    for (const GestureConfig& g : m.gestures) {
        t += "\n" + std::to_string(g.split) + " " + std::to_string(g.turnLevel);
        for (const ActionSlot& slot : g.slots) t += " " + std::to_string(slot.code) + ":" + slot.param;
    }
    return t;
}

std::string contents(const IniRegistry& registry) {
    return std::string(registry.contents().data(), registry.contents().size());
}

// The values of a tree as a fresh registry over the file reads them.
std::string storedText(FakeFiles& files, const char* subKey, const char* name) {
    IniRegistry registry(files);
    EXPECT_TRUE(registry.open(kIni));
    ConfigModel model;
    SettingsStore store(registry, model);
    char out[600];
    return store.readStoredText(subKey, name, sizeof out, out) ? out : "<missing>";
}

TEST(IniRegistry, FirstRunWritesWhatTheRegistryGetsAndReloadReadsItAll) {
    FakeHost host;
    ConfigModel fromRegistry;
    {
        SettingsStore store(host, fromRegistry);
        store.load();
    }

    FakeFiles files("");
    ConfigModel fromIni;
    {
        IniRegistry registry(files);
        ASSERT_TRUE(registry.open(kIni));
        {
            SettingsStore store(registry, fromIni);
            store.load();
        }
        EXPECT_EQ(registry.openKeys(), 0);
        EXPECT_EQ(contents(registry), files.files[kIni]);
    }
    EXPECT_EQ(iniDump(files.files[kIni]), host.registryDump("Software\\ORBITON"));
    EXPECT_EQ(modelText(fromIni), modelText(fromRegistry));
    EXPECT_EQ(files.files.count(kTemporary), 0u);
    // Each section once, the general one first, as the presets are written.
    const std::string& file = files.files[kIni];
    EXPECT_EQ(file.rfind("[ORBITON]\r\niniset=1\r\n", 0), 0u) << file;
    for (GestureKind kind = 0; kind < kGestureKindCount; ++kind) {
        const std::string header = std::string("[") + gestureKindName(kind) + "]";
        EXPECT_NE(file.find(header), std::string::npos);
        EXPECT_EQ(file.find(header), file.rfind(header));
    }

    // The second start reads every value back and writes nothing.
    files.writes = 0;
    OverIni again(files);
    ASSERT_TRUE(again.openAndLoad());
    EXPECT_EQ(files.writes, 0);
    EXPECT_EQ(modelText(again.model), modelText(fromRegistry));
    for (const std::string& entry : host.registryDump("Software\\ORBITON")) {
        const size_t slash = entry.rfind('\\', entry.find('='));
        const std::string keyPath = entry.substr(0, slash);
        const std::string subKey = keyPath.substr(keyPath.rfind('\\') + 1);
        const std::string name = entry.substr(slash + 1, entry.find('=') - slash - 1);
        char out[600];
        ASSERT_TRUE(again.store.readStoredText(subKey.c_str(), name.c_str(), sizeof out, out)) << entry;
        EXPECT_EQ(keyPath + "\\" + name + "=" + out, entry);
    }
}

TEST(IniRegistry, TextsComeBackAsTheyWereWritten) {
    const char* const texts[] = {
        "4,プログラム マネージャ",
        "1,C:\\表示\\ソフト.exe",  // 0x5C as the trail byte of 表 and ソ
        "a=b=c",
        ";not a comment",
        "#nor this",
        "[D0R]",
        "[x",
        "",
        "  spaces around  ",
        "\\\\server\\share\\chime.wav",
        "\x81",  // a lead byte alone
    };
    FakeFiles files("");
    {
        OverIni ini(files);
        ASSERT_TRUE(ini.openAndLoad());
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            ASSERT_TRUE(ini.store.writeValueChecked("D1L", "D3", text));
            ASSERT_TRUE(ini.store.writeValueChecked("Extra", "name", text));
            char out[600];
            ASSERT_TRUE(ini.store.readStoredText("D1L", "D3", sizeof out, out));
            EXPECT_STREQ(out, text);
            // A new registry over the file reads the same.
            EXPECT_EQ(storedText(files, "D1L", "D3"), text);
            EXPECT_EQ(storedText(files, "extra", "NAME"), text);
            // The values around it are untouched.
            EXPECT_EQ(storedText(files, "D1L", "D2"), "0");
            EXPECT_EQ(storedText(files, "D1L", "D4"), "0");
            EXPECT_EQ(storedText(files, "D2L", "D0"), "11");
        }
    }
    // The wave file's path through load.
    OverIni wave(files);
    ASSERT_TRUE(wave.open());
    ASSERT_TRUE(wave.store.writeValueChecked(kGeneralSubkey, "wave", "C:\\音\\表=;[.wav"));
    wave.store.load();
    EXPECT_STREQ(wave.model.settings.waveFile, "C:\\音\\表=;[.wav");
}

// Names match as the registry's do, without regard to the case of
// single-byte letters; a trail byte that looks like a letter is no letter.
TEST(IniRegistry, NamesMatchWithoutCaseOfSingleByteLettersOnly) {
    FakeFiles files("");
    OverIni ini(files);
    ASSERT_TRUE(ini.open());
    struct Case {
        const char* subKey;
        const char* name;
        const char* text;
    };
    // 0x83 0x41 and 0x83 0x61 are two different katakana.
    const Case cases[] = {
        {"d0r", "timer", "1"}, {"D0R", "TIMER", "2"}, {"Sec\x83\x41", "\x83\x41", "3"}, {"Sec\x83\x61", "\x83\x61", "4"},
        {"Sec\x83\x41", "\x83\x61", "5"},
    };
    for (const Case& c : cases) ASSERT_TRUE(ini.store.writeValueChecked(c.subKey, c.name, c.text)) << c.text;
    EXPECT_EQ(storedText(files, "D0r", "Timer"), "2");
    EXPECT_EQ(storedText(files, "Sec\x83\x41", "\x83\x41"), "3");
    EXPECT_EQ(storedText(files, "Sec\x83\x61", "\x83\x61"), "4");
    EXPECT_EQ(storedText(files, "Sec\x83\x41", "\x83\x61"), "5");
    EXPECT_EQ(storedText(files, "Sec\x83\x61", "\x83\x41"), "<missing>");
    // The name first written is the one the file keeps.
    EXPECT_EQ(files.files[kIni],
              "[d0r]\r\ntimer=2\r\n\r\n[Sec\x83\x41]\r\n\x83\x41=3\r\n\x83\x61=5\r\n\r\n[Sec\x83\x61]\r\n\x83\x61=4\r\n");
}

TEST(IniRegistry, WritesThatALineCannotHoldAreRefusedAndWriteNothing) {
    FakeFiles files("[D0R]\r\nD0=1,notepad.exe\r\n");
    IniRegistry registry(files);
    ASSERT_TRUE(registry.open(kIni));
    Hkey key;
    ASSERT_EQ(registry.regCreateKeyEx(HKEY_CURRENT_USER_, "Software\\ORBITON\\D0R", "", 0, KEY_ALL_ACCESS_, &key),
              ERROR_SUCCESS_);
    struct Case {
        const char* name;
        uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        {"D0", REG_SZ_, std::string("a\r\nb", 5)}, {"D0", REG_SZ_, std::string("a\nb", 4)},
        {"D0", REG_SZ_, std::string("\r", 2)},     {"D0", 4 /* REG_DWORD */, std::string("\1\0\0\0", 4)},
        {"D0", 3 /* REG_BINARY */, "x"},           {"a=b", REG_SZ_, std::string("x", 2)},
        {"[x", REG_SZ_, std::string("x", 2)},      {";x", REG_SZ_, std::string("x", 2)},
        {" x", REG_SZ_, std::string("x", 2)},      {"x ", REG_SZ_, std::string("x", 2)},
        {"", REG_SZ_, std::string("x", 2)},        {"a\nb", REG_SZ_, std::string("x", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry.regSetValueEx(key, c.name, c.type, reinterpret_cast<const uint8_t*>(c.data.data()),
                                         static_cast<uint32_t>(c.data.size())),
                  ERROR_INVALID_PARAMETER_);
    }
    EXPECT_EQ(files.writes, 0);
    EXPECT_EQ(files.files[kIni], "[D0R]\r\nD0=1,notepad.exe\r\n");
    // Section names that a header cannot hold.
    for (const char* sub : {"Software\\ORBITON\\a]b", "Software\\ORBITON\\[a", "Software\\ORBITON\\ a"}) {
        Hkey other;
        EXPECT_EQ(registry.regCreateKeyEx(HKEY_CURRENT_USER_, sub, "", 0, KEY_ALL_ACCESS_, &other),
                  ERROR_INVALID_PARAMETER_)
            << sub;
    }
    // Keys outside the tree.
    for (const char* sub : {"Software\\Other", "Environment", "Software\\ORBITON\\D0R\\deeper"}) {
        Hkey other;
        EXPECT_EQ(registry.regCreateKeyEx(HKEY_CURRENT_USER_, sub, "", 0, KEY_ALL_ACCESS_, &other),
                  ERROR_ACCESS_DENIED_)
            << sub;
        EXPECT_EQ(registry.regOpenKeyEx(HKEY_CURRENT_USER_, sub, KEY_ALL_ACCESS_, &other), ERROR_FILE_NOT_FOUND_)
            << sub;
    }
    registry.regCloseKey(key);
    EXPECT_EQ(registry.openKeys(), 0);
}

// What the file held beyond the values stays as it was: a write changes
// the one text, or adds its line to its section.
TEST(IniRegistry, AWriteKeepsEveryOtherByteOfTheFile) {
    const std::string original =
        "; my settings\n"
        "stray=before any section\n"
        "\n"
        "[orbiton]\n"
        "iniset = 1\n"
        "timer=40\n"
        "\n"
        "[Other program]\n"
        "timer=7\n"
        "[D0R]\r\n"
        "d0=2,calc.exe\r\n"
        "garbage line without equals\n"
        "d0=shadowed\n"
        "[ORBITON]\n"
        "MinRadius=12";
    FakeFiles files(original);
    OverIni ini(files);
    ASSERT_TRUE(ini.openAndLoad());
    EXPECT_EQ(files.writes, 0);  // "iniset = 1": no first run
    EXPECT_EQ(ini.model.settings.tickMs, 40);
    EXPECT_EQ(ini.model.settings.minRadius, 12);  // from the second header of the section
    EXPECT_EQ(ini.model.gestures[0].slots[0].code, 2);
    EXPECT_STREQ(ini.model.gestures[0].slots[0].param, "calc.exe");

    struct Case {
        const char* subKey;
        const char* name;
        const char* text;
        std::string expected;
    };
    std::string expected = original;
    const Case cases[] = {
        {"ORBITON", "TIMER", "60", "timer=60\n"},
        {"D0R", "D0", "5,メモ帳", "d0=5,メモ帳\r\n"},
        {"ORBITON", "MinRadius", "13", "MinRadius=13"},
        {"ORBITON", "beep", "True", "timer=60\nbeep=True\n"},
        {"D2L", "D0", "12", "MinRadius=13\n\n[D2L]\nD0=12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ini.store.writeValueChecked(c.subKey, c.name, c.text));
        // The expected file: the original with this one change.
        if (std::strcmp(c.name, "TIMER") == 0) expected.replace(expected.find("timer=40\n"), 9, c.expected);
        if (std::strcmp(c.name, "D0") == 0 && std::strcmp(c.subKey, "D0R") == 0)
            expected.replace(expected.find("d0=2,calc.exe\r\n"), 15, c.expected);
        if (std::strcmp(c.name, "MinRadius") == 0)
            expected.replace(expected.find("MinRadius=12"), 12, c.expected);
        if (std::strcmp(c.name, "beep") == 0) expected.replace(expected.find("timer=60\n"), 9, c.expected);
        if (std::strcmp(c.subKey, "D2L") == 0) expected.replace(expected.find("MinRadius=13"), 12, c.expected);
        EXPECT_EQ(files.files[kIni], expected);
    }
    ini.store.load();
    EXPECT_EQ(ini.model.settings.tickMs, 60);
    EXPECT_TRUE(ini.model.settings.beep);
    EXPECT_EQ(ini.model.gestures[0].slots[0].code, 5);
    EXPECT_EQ(ini.model.gestures[5].slots[0].code, 12);
}

using testing::keepsLines;

// Any bytes at all: no crash, and what the file held is still there, but
// for the texts of the values written.
TEST(IniRegistry, AMalformedFileLosesNothing) {
    std::vector<std::string> inputs = {
        "\xEF\xBB\xBF[ORBITON]\r\niniset=1\r\n",
        "[ORBITON",
        "[ORBITON]\riniset=1\rtimer=9\r",
        std::string("[ORBITON]\n\0iniset=1\n", 20),
        std::string("[ORB\0ITON]\niniset=1\n", 20),
        "[]\n=x\n==\n[\n]\n",
        "[ORBITON]\niniset",
        "\x81",
        "[D0R]\nD0=\x81",
        "[\x81]\n\x81=\x81\n",
        "[D0R]\nD0=5,mine\nmine=kept\n",  // a first run: the preset over D0, the rest kept
        "\n\n\n\r\r\n",
        std::string(5000, '['),
        std::string(5000, '='),
    };
    std::mt19937 random(19);
    for (int i = 0; i < 300; ++i) {
        std::string bytes(random() % 200, '\0');
        const char alphabet[] = "[]=;#\r\n \tORBITONinset1D0R\x81\x5C\x9F\xE0";
        for (char& b : bytes)
            b = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) {
        SCOPED_TRACE(::testing::PrintToString(input.substr(0, 40)));
        FakeFiles files(input);
        ConfigModel model;
        {
            IniRegistry registry(files);
            ASSERT_TRUE(registry.open(kIni));
            SettingsStore store(registry, model);
            store.load();
            ASSERT_TRUE(store.writeValueChecked("D0R", "D1", "2,calc.exe"));
            store.load();
        }
        const std::string& now = files.files[kIni];
        EXPECT_TRUE(keepsLines(now, input)) << now;
        // The values written are read back, and the next start writes nothing.
        files.writes = 0;
        OverIni again(files);
        ASSERT_TRUE(again.openAndLoad());
        EXPECT_EQ(files.writes, 0);
        char out[600];
        ASSERT_TRUE(again.store.readStoredText("D0R", "D1", sizeof out, out));
        EXPECT_STREQ(out, "2,calc.exe");
        EXPECT_EQ(modelText(again.model), modelText(model));
    }
}

TEST(IniRegistry, AFailedReplaceLeavesTheOldFileWhole) {
    struct Fault {
        const char* name;
        bool FakeFiles::*flag;
        bool temporaryLeft;  // a crash leaves the temporary file; a failure takes it away
    };
    const Fault faults[] = {
        {"crash between write and rename", &FakeFiles::crashBeforeRename, true},
        {"disk full in the middle of the write", &FakeFiles::diskFullAfterHalf, false},
        {"read-only file", &FakeFiles::fileReadOnly, false},
        {"folder that cannot be written", &FakeFiles::folderReadOnly, false},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        FakeFiles files("");
        {
            OverIni first(files);
            ASSERT_TRUE(first.openAndLoad());
            ASSERT_TRUE(first.store.writeValueChecked("D0R", "D0", "2,calc.exe"));
        }
        const std::string before = files.files[kIni];

        OverIni ini(files);
        ASSERT_TRUE(ini.openAndLoad());
        files.*fault.flag = true;
        EXPECT_FALSE(ini.store.writeValueChecked("D0R", "D0", "3,other.exe"));
        EXPECT_FALSE(ini.store.writeValueChecked("D2L", "NewValue", "x"));
        EXPECT_EQ(files.files[kIni], before);
        EXPECT_EQ(files.files.count(kTemporary), fault.temporaryLeft ? 1u : 0u);
        // The program goes on with what the file holds.
        ini.store.load();
        EXPECT_EQ(ini.model.gestures[0].slots[0].code, 2);
        char out[600];
        EXPECT_FALSE(ini.store.readStoredText("D2L", "NewValue", sizeof out, out));
        EXPECT_EQ(storedText(files, "D0R", "D0"), "2,calc.exe");

        // Once the disk takes writes again, a write replaces the file (and
        // a temporary file left over).
        files.*fault.flag = false;
        EXPECT_TRUE(ini.store.writeValueChecked("D0R", "D0", "3,other.exe"));
        EXPECT_EQ(storedText(files, "D0R", "D0"), "3,other.exe");
        EXPECT_EQ(storedText(files, "D1R", "D4"), "83");
        EXPECT_EQ(files.files.count(kTemporary), 0u);
    }
}

TEST(IniRegistry, ARefusedFileRunsWithWhatWasRead) {
    const std::string userFile = "[ORBITON]\r\niniset=1\r\ntimer=30\r\n[D0R]\r\nD0=2,calc.exe\r\n";
    struct Case {
        const char* name;
        std::string file;
        bool readFails;
        std::string model;  // "user": the user's values; "defaults": those of no values at all
    };
    const Case cases[] = {
        {"read-only, the user's settings", userFile, false, "user"},
        {"read-only and empty", "", false, "defaults"},
        {"unreadable", userFile, true, "defaults"},
    };
    ConfigModel defaults;
    {
        FakeHost host;
        host.limitKeyAccess("Software\\ORBITON", KEY_READ_);  // nothing can be written
        SettingsStore store(host, defaults);
        store.load();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFiles files(c.file);
        files.fileReadOnly = true;
        files.readFails = c.readFails;
        IniRegistry registry(files);
        EXPECT_EQ(registry.open(kIni), !c.readFails);
        EXPECT_EQ(registry.writable(), !c.readFails);
        ConfigModel model;
        SettingsStore store(registry, model);
        store.load();
        if (c.model == "user") {
            EXPECT_EQ(model.settings.tickMs, 30);
            EXPECT_EQ(model.gestures[0].slots[0].code, 2);
            EXPECT_STREQ(model.gestures[0].slots[0].param, "calc.exe");
        } else {
            EXPECT_EQ(modelText(model), modelText(defaults));
        }
        EXPECT_FALSE(store.writeValueChecked("ORBITON", "timer", "99"));
        EXPECT_EQ(files.files[kIni], c.file);
        EXPECT_EQ(files.files.count(kTemporary), 0u);
        // A file that could not be read is never written over, not even tried.
        if (c.readFails) EXPECT_EQ(files.writes, 0);
        else EXPECT_GT(files.writes, 0);
    }
}

// What another program writes into the file (an import, an editor) is what
// the next load reads, and a write after it keeps it.
TEST(IniRegistry, ALoadReadsWhatAnotherProgramWroteSince) {
    FakeFiles files("");
    OverIni ini(files);
    ASSERT_TRUE(ini.openAndLoad());
    ASSERT_EQ(ini.model.gestures[0].slots[0].code, 1);  // the first-run preset "1,notepad.exe"

    std::string& file = files.files[kIni];
    file.replace(file.find("D0=1,notepad.exe"), 16, "D0=2,calc.exe");
    file.replace(file.find("iniset=1\r\n"), 10, "iniset=1\r\ntimer=30\r\n");
    const std::string edited = file;
    ini.store.load();
    EXPECT_EQ(ini.model.settings.tickMs, 30);
    EXPECT_EQ(ini.model.gestures[0].slots[0].code, 2);
    EXPECT_STREQ(ini.model.gestures[0].slots[0].param, "calc.exe");

    // One more line from outside, then a write: the file is the edited one
    // with that line and the one text changed.
    file += "[Extra]\r\nname=added\r\n";
    ASSERT_TRUE(ini.store.writeValueChecked("D1L", "D3", "7"));
    std::string expected = edited + "[Extra]\r\nname=added\r\n";
    expected.replace(expected.find("D3=0", expected.find("[D1L]")), 4, "D3=7");
    EXPECT_EQ(file, expected);
    EXPECT_EQ(storedText(files, "D1L", "D3"), "7");
}

// A section opened while another is open (a gesture's values written under
// one key) reads nothing again; the first one of each read or write does.
TEST(IniRegistry, TheFileIsReadAgainWhenTheFirstSectionOpens) {
    FakeFiles files("[D0R]\r\nD0=1\r\n[D0L]\r\nD0=2\r\n");
    IniRegistry registry(files);
    ASSERT_TRUE(registry.open(kIni));
    EXPECT_EQ(files.reads, 1);
    Hkey product, first, second;
    ASSERT_EQ(registry.regOpenKeyEx(HKEY_CURRENT_USER_, "Software\\ORBITON", KEY_READ_, &product), ERROR_SUCCESS_);
    EXPECT_EQ(files.reads, 1);
    ASSERT_EQ(registry.regOpenKeyEx(product, "D0R", KEY_READ_, &first), ERROR_SUCCESS_);
    EXPECT_EQ(files.reads, 2);
    files.files[kIni] += "[D1R]\r\nD0=3\r\n";
    EXPECT_EQ(registry.regOpenKeyEx(product, "D1R", KEY_READ_, &second), ERROR_FILE_NOT_FOUND_);
    EXPECT_EQ(files.reads, 2);
    registry.regCloseKey(first);
    ASSERT_EQ(registry.regOpenKeyEx(product, "D1R", KEY_READ_, &second), ERROR_SUCCESS_);
    EXPECT_EQ(files.reads, 3);
    registry.regCloseKey(second);
    registry.regCloseKey(product);
}

// A read again that fails, or finds the file gone, keeps what was read and
// writes nothing; once the file reads again, so do the writes.
TEST(IniRegistry, AFailedReadAgainKeepsWhatWasReadAndWritesNothing) {
    const std::string userFile = "[ORBITON]\r\niniset=1\r\ntimer=30\r\n[D0R]\r\nD0=2,calc.exe\r\n";
    const std::string otherFile = "[ORBITON]\r\niniset=1\r\ntimer=70\r\n";
    struct Case {
        const char* name;
        void (*fault)(FakeFiles&, const std::string& other);
        const char* onDisk;  // what the file must be after the refused write: "other" or "gone"
    };
    const Case cases[] = {
        {"the file cannot be read", [](FakeFiles& f, const std::string& other) {
             f.files[kIni] = other;
             f.readFails = true;
         }, "other"},
        {"the file is gone", [](FakeFiles& f, const std::string&) { f.files.erase(kIni); }, "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFiles files(userFile);
        OverIni ini(files);
        ASSERT_TRUE(ini.openAndLoad());
        ASSERT_EQ(ini.model.settings.tickMs, 30);

        c.fault(files, otherFile);
        const int writes = files.writes;
        ini.store.load();
        EXPECT_FALSE(ini.registry.writable());
        EXPECT_EQ(ini.model.settings.tickMs, 30);
        EXPECT_EQ(ini.model.gestures[0].slots[0].code, 2);
        EXPECT_EQ(contents(ini.registry), userFile);
        EXPECT_FALSE(ini.store.writeValueChecked("ORBITON", "timer", "99"));
        EXPECT_EQ(files.writes, writes);
        if (std::string(c.onDisk) == "gone") EXPECT_EQ(files.files.count(kIni), 0u);
        else EXPECT_EQ(files.files[kIni], otherFile);
        EXPECT_EQ(files.files.count(kTemporary), 0u);

        // The file reads again: its bytes are what the next load reads.
        files.readFails = false;
        files.files[kIni] = otherFile;
        ini.store.load();
        EXPECT_TRUE(ini.registry.writable());
        EXPECT_EQ(ini.model.settings.tickMs, 70);
        EXPECT_EQ(ini.model.gestures[0].slots[0].code, 0);  // missing from the file: nothing
        EXPECT_TRUE(ini.store.writeValueChecked("ORBITON", "timer", "99"));
        EXPECT_EQ(storedText(files, "ORBITON", "timer"), "99");
    }
}

// A file that could not be read at start is no first run: when it reads
// later, in the middle of a load, no preset has been written over it.
TEST(IniRegistry, AFileUnreadableAtStartIsNoFirstRun) {
    const std::string userFile = "[ORBITON]\r\niniset=1\r\ntimer=30\r\n[D0R]\r\nD0=2,calc.exe\r\n";
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        FakeFiles files(userFile);
        files.failReads = failing;  // the open's read and failing - 1 more
        IniRegistry registry(files);
        EXPECT_FALSE(registry.open(kIni));
        ConfigModel model;
        SettingsStore store(registry, model);
        store.load();
        EXPECT_EQ(files.writes, 0);
        EXPECT_EQ(files.files[kIni], userFile);
        store.load();
        EXPECT_EQ(model.settings.tickMs, 30);
        EXPECT_EQ(model.gestures[0].slots[0].code, 2);
    }
}

// A UTF-8 byte order mark (as an editor saves one) is passed over: the
// first header is read, and a rewrite keeps the mark where it was.
TEST(IniRegistry, AByteOrderMarkIsPassedOverAndKept) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string file;
        std::string afterLoadAndWrite;
    };
    const Case cases[] = {
        {bom + "[ORBITON]\r\niniset=1\r\ntimer=30\r\n",
         bom + "[ORBITON]\r\niniset=1\r\ntimer=30\r\n\r\n[D0R]\r\nD0=2,calc.exe\r\n"},
        {bom + "[ORBITON]\niniset=1\n[D0R]\nD0=5", bom + "[ORBITON]\niniset=1\n[D0R]\nD0=2,calc.exe"},
        {bom + "[ORBITON]\r\niniset=1", bom + "[ORBITON]\r\niniset=1\r\n\r\n[D0R]\r\nD0=2,calc.exe\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.file));
        FakeFiles files(c.file);
        OverIni ini(files);
        ASSERT_TRUE(ini.openAndLoad());
        EXPECT_EQ(files.writes, 0);  // "iniset=1" is read: no first run
        ASSERT_TRUE(ini.store.writeValueChecked("D0R", "D0", "2,calc.exe"));
        EXPECT_EQ(files.files[kIni], c.afterLoadAndWrite);
    }
    // A file of the mark alone: a first run, the first header right after it.
    FakeFiles files(bom);
    OverIni alone(files);
    ASSERT_TRUE(alone.openAndLoad());
    EXPECT_EQ(files.files[kIni].rfind(bom + "[ORBITON]\r\niniset=1\r\n\r\n[D0R]\r\n", 0), 0u) << files.files[kIni];
}

// The host with its registry role counted: every call of it, whatever it is.
struct CountingHost : FakeHost {
    int registryCalls = 0;
    long regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) override {
        ++registryCalls;
        return FakeHost::regOpenKeyEx(key, subKey, access, result);
    }
    long regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options, uint32_t access,
                        Hkey* result) override {
        ++registryCalls;
        return FakeHost::regCreateKeyEx(key, subKey, keyClass, options, access, result);
    }
    long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) override {
        ++registryCalls;
        return FakeHost::regQueryValueEx(key, name, type, data, size);
    }
    long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) override {
        ++registryCalls;
        return FakeHost::regSetValueEx(key, name, type, data, size);
    }
    long regCloseKey(Hkey key) override {
        ++registryCalls;
        return FakeHost::regCloseKey(key);
    }
    long regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) override {
        ++registryCalls;
        return FakeHost::regEnumKeyEx(key, index, name, nameSize);
    }
    long regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) override {
        ++registryCalls;
        return FakeHost::regEnumValue(key, index, name, nameSize, type);
    }
};

// The program over the file, as WinMain builds it in portable mode: the
// first run goes into the file, a reload reads what was written into it
// since, and the host's registry is never called.
TEST(IniRegistry, TheProgramOverTheFileNeverCallsTheRegistry) {
    {
        CountingHost host;
        App app(host);
        ASSERT_TRUE(startUp(app, testing::kProgramInstance, {}, SW_SHOWNORMAL_));
        EXPECT_GT(host.registryCalls, 0);  // over the host alone, as without the file
    }
    CountingHost host;
    FakeFiles files("");
    IniRegistry registry(files);
    ASSERT_TRUE(registry.open(kIni));
    App app(host, registry);
    ASSERT_TRUE(startUp(app, testing::kProgramInstance, {}, SW_SHOWNORMAL_));
    EXPECT_EQ(iniDump(files.files[kIni]).size(), 37u);
    EXPECT_EQ(app.model.gestures[0].slots[0].code, 1);

    std::string& file = files.files[kIni];
    file.replace(file.find("D0=1,notepad.exe"), 16, "D0=1,C:\\e2e\\marker.exe x");
    EXPECT_EQ(panelProc(&app, app.startup.panel, control::kReloadMessage, 0, control::kControlMagic), 1);
    EXPECT_STREQ(app.model.gestures[0].slots[0].param, "C:\\e2e\\marker.exe x");
    EXPECT_EQ(host.registryCalls, 0);
    EXPECT_FALSE(host.hasKey("Software\\ORBITON"));
}

}  // namespace
}  // namespace orbiton
