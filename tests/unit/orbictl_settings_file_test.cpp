// orbictl export and import, and --ini, over the fake registry and files
// held in memory.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "control/control_protocol.h"
#include "orbictl/orbictl.h"
#include "settings/config_model.h"
#include "settings/ini_registry.h"
#include "settings/reg_file.h"
#include "settings/settings_store.h"
#include "support/fake_host.h"
#include "support/reg_file_sinks.h"

namespace orbiton {
namespace {

using testing::FakeHost;
namespace control = orbiton::control;

// The full name, as registry files and orbictl's messages spell it. Calls on the fake host take
// the same key without the hive, as "Software\\ORBITON", so the two forms must be changed
// together.
const std::string kRoot = "HKEY_CURRENT_USER\\Software\\ORBITON";
// No file is there until a test puts one in, which lets the ini tests tell a missing file from an
// unreadable one.
constexpr const char* kIni = "D:\\Portable\\orbiton.ini";

// Files in memory, with the faults a disk has.
struct MemoryFiles final : IniFiles {
    // Whole contents by path. The lookup is exact in case and spelling, so a test must name a file
    // just as orbictl was given it.
    std::map<std::string, std::string> files;
    // Looked at before the map, so a path listed here gives Failed whether or not it also has
    // contents.
    std::vector<std::string> unreadable;  // there, but cannot be read
    // Makes writeWhole fail after leaving a partial file, so that a test can see whether the real
    // file or a temporary one was hit.
    bool writesFail = false;
    // Makes replace fail before it touches either entry: the new file and the old one both stay,
    // and clearing up is left to the caller.
    bool replaceFails = false;
    // Counts calls of writeWhole, failed ones included. replace and remove do not count, so
    // writing a temporary file and moving it into place is one write.
    int writes = 0;

    // The buffer is emptied first, so a failed or missing read leaves nothing of an earlier one.
    // Missing and Failed are kept apart because orbictl answers them differently: a missing ini
    // file exports as an empty tree, an unreadable one is refused.
    ReadResult readWhole(const char* path, ByteBuffer& out) override {
        out.clear();
        for (const std::string& u : unreadable)
            if (u == path) return ReadResult::Failed;
        auto it = files.find(path);
        if (it == files.end()) return ReadResult::Missing;
        return out.append(it->second.data(), it->second.size()) ? ReadResult::Read : ReadResult::Failed;
    }
    bool writeWhole(const char* path, const char* bytes, size_t count) override {
        // Counted before the fault is looked at, so a test expecting 0 writes also proves that no
        // write was tried.
        ++writes;
        if (writesFail) {
            // Whatever stood under this path is lost: of 5 bytes, 2 are left. An old file can
            // therefore survive a failed write only if the new bytes went to another path.
            files[path] = std::string(bytes, count / 2);  // a full disk: half of it
            return false;
        }
        files[path] = std::string(bytes, count);
        return true;
    }
    // Moves the contents over an existing target, as a rename that replaces does. Adding an entry
    // to a std::map leaves iterators valid, so "it" can still be erased after the assignment.
    bool replace(const char* from, const char* to) override {
        auto it = files.find(from);
        if (replaceFails || it == files.end()) return false;
        files[to] = it->second;
        files.erase(it);
        return true;
    }
    // True if there was a file to remove; a second removal of the same path gives false.
    bool remove(const char* path) override { return files.erase(path) != 0; }
};

// A converter of the few characters the tests use: ASCII, and ソ (83 5C,
// a trail byte that is a backslash) and ー (81 5B). Anything else has no
// code page 932 form here.
size_t oneToCp932(char16_t u, char bytes[2]) {
    // NUL counts as ASCII here and becomes one zero byte, so the terminators inside UTF-16 texts
    // and lists come through the conversion.
    if (u < 0x80) {
        bytes[0] = static_cast<char>(u);
        return 1;
    }
    if (u == u'ソ') {
        bytes[0] = '\x83';
        bytes[1] = '\x5C';
        return 2;
    }
    if (u == u'ー') {
        bytes[0] = '\x81';
        bytes[1] = '\x5B';
        return 2;
    }
    // Zero bytes means that the character cannot be converted. The import tests use é (U+00E9) to
    // reach this line.
    return 0;
}

// The converter handed to orbictl. Its context is the desk's conversions counter, which goes up
// once a call and not once a character, so it shows that the converter was used but not how much
// it converted.
size_t testToCp932(const char16_t* wide, size_t count, char* out, size_t capacity, void* context) {
    ++*static_cast<int*>(context);
    return testing::convertEach(wide, count, out, capacity, oneToCp932);
}

// What stands behind one fake panel window. The window's binding keeps a pointer to it, so it must
// stay at its address as long as the window can get messages.
struct FakePanel {
    int reloads = 0;
};

// Answers as a running panel does. The version question is answered without further checks; a
// reload counts only if lParam carries kControlMagic, so a test that finds reloads at 1 has also
// checked the message's form. Other messages give 0.
intptr_t panelProcedure(void* context, Hwnd, uint32_t msg, uintptr_t, intptr_t lParam) {
    if (msg == control::kVersionMessage) return control::kVersionAnswer;
    if (msg != control::kReloadMessage || lParam != static_cast<intptr_t>(control::kControlMagic)) return 0;
    ++static_cast<FakePanel*>(context)->reloads;
    return 1;
}

// What one run of orbictl left behind. Lines and raw bytes are kept apart, so a test can tell an
// exported file on standard output from messages printed there. The code is -1 until the run has
// returned.
struct Result {
    int code = -1;
    std::string bytes;  // standard output's bytes
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Writes into a Result that it does not own, which must outlive it; Desk::run makes both, the
// Result first.
struct CapturingConsole final : orbictl::Console {
    Result& result;
    // Fails the raw bytes alone: lines to out are still taken, so a lost export can be told from a
    // lost message. Nothing of the failed bytes is kept.
    bool bytesFail = false;
    explicit CapturingConsole(Result& r) : result(r) {}
    bool out(const char* line) override {
        result.out.emplace_back(line);
        return true;
    }
    void err(const char* line) override { result.err.emplace_back(line); }
    bool outBytes(const char* bytes, size_t size) override {
        if (bytesFail) return false;
        result.bytes.append(bytes, size);
        return true;
    }
};

// The fake registry, files, panels and orbictl over them.
struct Desk {
    // The registry and the windows. It lives as long as the desk, so a second run sees what the
    // first one stored.
    FakeHost host;
    MemoryFiles files;
    // Made at its full size of four, because the windows hold pointers to the elements and a
    // vector that grows would move them. A desk can therefore have at most four panels.
    std::vector<FakePanel> panels = std::vector<FakePanel>(4);
    int conversions = 0;
    int panelCount = 0;
    Registry* registry = nullptr;  // in place of the fake host's own

    // Makes a window with the title and class of a panel and binds the next FakePanel to it, so
    // panels[0] belongs to the first window added and panels[1] to the second.
    void addPanel() {
        const Hwnd w = host.addWindow(control::kPanelTitle, control::kPanelClass, true);
        host.window(w).binding = {panelProcedure, &panels[panelCount++]};
    }

    // Runs one command line as main would, with the program name put in front as argument 0.
    // Result and console are new for each run, while the registry, files, panels and conversion
    // count carry over. With stdoutFails the raw bytes of an export are refused.
    Result run(std::vector<const char*> args, bool stdoutFails = false) {
        args.insert(args.begin(), "orbictl");
        Result r;
        CapturingConsole console(r);
        console.bytesFail = stdoutFails;
        const orbictl::SettingsFiles settingsFiles{files, testToCp932, &conversions};
        // The fake host serves as both window system and registry. When a test sets another
        // registry, the windows still come from the host, so panels are found as before.
        r.code = orbictl::run(static_cast<int>(args.size()), args.data(), host, registry ? *registry : host, console,
                              {}, nullptr, &settingsFiles);
        return r;
    }

    // What a first run stores: the settings store's load over nothing.
    void firstRun() {
        // The model is thrown away at the end; what counts is that load, finding nothing stored,
        // writes its presets to the registry.
        ConfigModel model;
        SettingsStore store(host, model);
        store.load();
    }

    // Taken before and after a run and compared, to show that the stored values are the same.
    // registryWrites is compared as well, since a write of an equal value would not change the
    // dump.
    std::vector<std::string> dump() const { return host.registryDump(""); }
};

// ---- the expected files, made by the writer from values given here ----

struct Val {
    // Empty for a key's default value, which a registry file writes as @.
    std::string name;
    uint32_t type;
    // The raw bytes as the registry holds them, so a text must include its closing NUL; text()
    // adds it.
    std::string data;
};
using Tree = std::map<std::string, std::vector<Val>>;  // path below the root -> values

using testing::StringSink;

// Gives the expected file for a tree, using the program's own writer. Keys and values hold plain
// pointers, so the value lists are built in full first and pointed to afterwards; a pointer taken
// while a list still grew could dangle. The bytes stay in the tree, which must outlive the call.
std::string written(const Tree& tree) {
    std::vector<std::vector<regfile::Value>> values;
    for (const auto& [path, vals] : tree) {
        values.emplace_back();
        for (const Val& v : vals) {
            regfile::Value value;
            value.name = v.name;
            value.type = v.type;
            value.data = reinterpret_cast<const uint8_t*>(v.data.data());
            value.size = v.data.size();
            values.back().push_back(value);
        }
    }
    // The same walk over the map as above, so values[i] belongs to the i-th path. The map is
    // sorted, so a parent such as "Extra" is handed over before "Extra\\Deeper", and the root,
    // with its empty path, comes first.
    std::vector<regfile::Key> keys;
    size_t i = 0;
    for (const auto& entry : tree) {
        regfile::Key key;
        key.path = entry.first;
        key.values = values[i].data();
        key.valueCount = values[i].size();
        keys.push_back(key);
        ++i;
    }
    StringSink sink;
    // A refusal by the writer fails the test here, before a cut text is taken for the expected
    // file.
    EXPECT_TRUE(regfile::write(keys.data(), keys.size(), sink));
    return sink.text;
}

// The text with its one terminating NUL: text("1") is two bytes, text("") is one. The count is
// given because a plain "\0" literal would be read as an empty string.
std::string text(const std::string& s) { return s + std::string(1, '\0'); }

std::string lower(std::string s) {
    // The cast matters for CP932 bytes such as 0x83, which are negative where char is signed;
    // tolower is undefined for negative values other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A key made as the program makes one, so that its name keeps its case.
void makeKey(FakeHost& host, const std::string& path) {
    Hkey key;
    ASSERT_EQ(host.regCreateKeyEx(HKEY_CURRENT_USER_, path.c_str(), "", 0, KEY_ALL_ACCESS_, &key), ERROR_SUCCESS_);
    // Closed at once, since tests later expect openKeyHandles to be 0 and would take a handle left
    // here for a leak in orbictl.
    host.regCloseKey(key);
}

// A tree by hand: texts, a CP932 name and text with 0x5C trail bytes, the
// default value, a dword, binary, an expandable text, a list of texts, an
// empty key and a key two levels down.
void seedHandMade(FakeHost& host, Tree& tree) {
    // Puts each value into the registry and into the expected tree from the same source, so the
    // two cannot drift apart. The key is made first so that its name keeps its case.
    const auto put = [&](const std::string& path, const Val& v) {
        makeKey(host, "Software\\ORBITON" + (path.empty() ? "" : "\\" + path));
        host.setRegistryRaw("Software\\ORBITON" + (path.empty() ? "" : "\\" + path), v.name, v.type, v.data);
        tree[path].push_back(v);
    };
    // The root has no values of its own, but an export names it all the same, so the expected tree
    // needs its entry.
    tree[""];
    put("ORBITON", {"iniset", REG_SZ_, text("1")});
    put("ORBITON", {"Quote", REG_SZ_, text("a \"b\" \\ c")});
    // The 0x5C after 0x83 is half of a character, not a separator. In the file it must stay single
    // while the real backslashes on both sides are doubled; an escape done byte by byte would
    // break the text.
    put("D0R", {"D0", REG_SZ_, text("1,C:\\\x83\x5C\x83\x74\x83\x67\\a.exe")});  // ソフト
    // The same trail byte at the end of a value name: taken for an escape, it would swallow the
    // closing quote.
    put("D0R", {"\x83\x5C", REG_SZ_, text("")});
    put("D0R", {"", REG_SZ_, text("default")});
    // Four bytes, lowest first: 1e 00 00 00 is 30, shown as dword:0000001e. The length is given
    // because the literal holds zero bytes.
    put("Extra", {"Count", regfile::kRegDword, std::string("\x1e\0\0\0", 4)});
    put("Extra", {"Blob", regfile::kRegBinary, std::string("\x00\xff\x10", 3)});
    put("Extra", {"Path", 2, text("%TEMP%\\x")});
    // Two texts, each with its NUL, and one more NUL to end the list: 61 00 62 63 00 00. The
    // length of 6 keeps them whole, and the literal's own terminator is left out.
    put("Extra", {"List", 7, std::string("a\0bc\0\0", 6)});
    put("Extra\\Deeper", {"x", REG_SZ_, text("y")});
    // Made in the registry alone. A test that compares with the tree must add the "Empty" entry
    // itself.
    makeKey(host, "Software\\ORBITON\\Empty");
}

// ---- export -----------------------------------------------------------------

// The export of what a first run stores is the writer's file of the values
// the store wrote, to standard output and to a file alike; nothing is
// written to the registry.
TEST(OrbictlExport, AFirstRunsTreeIsTheWritersFileOfTheValuesStored) {
    Desk d;
    d.firstRun();
    ASSERT_FALSE(d.host.registryWriteLog.empty());
    // The store's key names, as it writes them; the log gives lower case.
    std::map<std::string, std::string> keyName = {{lower(kGeneralSubkey), kGeneralSubkey}};
    // The log gives key names in lower case while the export shows them as they were made, so this
    // map leads back to the real spelling. A key it does not know stops the test below.
    for (GestureKind k = 0; k < kGestureKindCount; ++k) keyName[lower(gestureKindName(k))] = gestureKindName(k);
    Tree tree;
    tree[""];
    std::map<std::string, std::map<std::string, Val>> latest;  // a later write of a name replaces the earlier
    for (const std::string& entry : d.host.registryWriteLog) {
        // The first = ends the name, so a value may contain more of them. An entry such as
        // software\orbiton\orbiton\iniset=1 splits into the key "orbiton", the name "iniset" and
        // the text "1".
        const size_t equals = entry.find('=');
        const std::string where = entry.substr(0, equals);
        // Searched in the part before the =, so backslashes in a value, as in a program's path, do
        // not move the split.
        const size_t slash = where.rfind('\\');
        const std::string path = where.substr(0, slash);
        ASSERT_EQ(path.rfind("software\\orbiton\\", 0), 0u) << entry;
        const std::string sub = path.substr(std::strlen("software\\orbiton\\"));
        ASSERT_TRUE(keyName.count(sub)) << entry;
        const std::string name = where.substr(slash + 1);
        // The log does not tell the type, so each value is taken to be a text; one stored with
        // another type would show as a difference from the export. The lower-case name as map key
        // makes two spellings of a name one value, as in the registry.
        latest[keyName[sub]][lower(name)] = Val{name, REG_SZ_, text(entry.substr(equals + 1))};
    }
    for (const auto& [path, values] : latest)
        for (const auto& [unused, v] : values) tree[path].push_back(v);
    const std::string expected = written(tree);
    // Makes sure that the expected file holds a gesture key, so that the comparison below cannot
    // pass on two nearly empty files.
    ASSERT_NE(expected.find("\r\n[" + kRoot + "\\D0R]\r\n"), std::string::npos);

    // Taken after the first run, which writes by itself; what must not change is the count from
    // here on.
    const int writes = d.host.registryWrites;
    const std::vector<std::string> before = d.dump();
    const Result out = d.run({"export"});
    EXPECT_EQ(out.code, orbictl::kExitDone);
    EXPECT_TRUE(out.err.empty());
    EXPECT_TRUE(out.out.empty());
    EXPECT_EQ(out.bytes, expected);

    const Result file = d.run({"export", "C:\\backup.reg"});
    EXPECT_EQ(file.code, orbictl::kExitDone);
    EXPECT_TRUE(file.err.empty());
    EXPECT_TRUE(file.bytes.empty());
    EXPECT_EQ(d.files.files["C:\\backup.reg"], expected);
    // The export goes to a file with .new added and is then moved over the target, so none may be
    // left once it is done.
    EXPECT_EQ(d.files.files.count("C:\\backup.reg.new"), 0u);

    EXPECT_EQ(d.host.registryWrites, writes);
    EXPECT_EQ(d.dump(), before);
    EXPECT_EQ(d.host.openKeyHandles(), 0);
}

// Every type, CP932 names, the default value, an empty key and one two
// levels down: all of it, as the writer makes it of the same values.
TEST(OrbictlExport, AHandMadeTreeWithEveryKindOfValue) {
    Desk d;
    Tree tree;
    seedHandMade(d.host, tree);
    // Completes the expected tree with the key that seedHandMade made without values.
    tree["Empty"];
    const Result r = d.run({"export"});
    EXPECT_EQ(r.code, orbictl::kExitDone);
    EXPECT_TRUE(r.err.empty());
    // Both sides pass through the same writer, so a mistake in it would not show here. The literal
    // lines below check its output independently.
    EXPECT_EQ(r.bytes, written(tree));
    // The shapes, seen in the text itself.
    for (const std::string& line : std::vector<std::string>{
             "\r\n\"D0\"=\"1,C:\\\\\x83\x5C\x83\x74\x83\x67\\\\a.exe\"\r\n", "\r\n\"Count\"=dword:0000001e\r\n",
             "\r\n\"Blob\"=hex:00,ff,10\r\n", "\r\n\"List\"=hex(7):61,00,62,63,00,00\r\n",
             "\r\n[" + kRoot + "\\Extra\\Deeper]\r\n", "\r\n[" + kRoot + "\\Empty]\r\n\r\n"})
        EXPECT_NE(r.bytes.find(line), std::string::npos) << line;
    EXPECT_EQ(d.host.openKeyHandles(), 0);
}

// With nothing stored: the header and the root's key, a note, nothing made.
TEST(OrbictlExport, NothingStoredGivesTheRootAloneAndCreatesNothing) {
    Desk d;
    const Result r = d.run({"export"});
    EXPECT_EQ(r.code, orbictl::kExitDone);
    EXPECT_EQ(r.bytes, "REGEDIT4\r\n\r\n[" + kRoot + "]\r\n");
    EXPECT_EQ(r.bytes, written({{"", {}}}));
    // The note goes to the error stream, so standard output still holds a valid registry file and
    // nothing else.
    ASSERT_EQ(r.err.size(), 1u);
    EXPECT_EQ(r.err[0], "orbictl: nothing is stored under " + kRoot + ": the file holds the key alone");
    // Reading must open the key and not create it; otherwise a mere export would leave an empty
    // product key behind.
    EXPECT_FALSE(d.host.hasKey("Software\\ORBITON"));
    EXPECT_EQ(d.host.registryWrites, 0);
}

// A file that cannot be written leaves the old one whole; lost standard
// output fails too; a tree that cannot be read whole writes nothing.
TEST(OrbictlExport, FailuresWriteNothingAndSayWhy) {
    {
        Desk d;
        d.firstRun();
        d.files.files["C:\\backup.reg"] = "the old backup";
        // The failed write leaves half a file under the .new name. That no such file is there
        // afterwards shows that orbictl removes it again.
        d.files.writesFail = true;
        const Result r = d.run({"export", "C:\\backup.reg"});
        EXPECT_EQ(r.code, orbictl::kExitOutputLost);
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0], "orbictl: C:\\backup.reg: could not be written (an old file of that name is as it was)");
        EXPECT_EQ(d.files.files["C:\\backup.reg"], "the old backup");
        EXPECT_EQ(d.files.files.count("C:\\backup.reg.new"), 0u);
        // Now the write succeeds and the move fails, the second point at which the old backup
        // could be lost. The result must be the same, with the complete .new file removed too.
        d.files.writesFail = false;
        d.files.replaceFails = true;
        EXPECT_EQ(d.run({"export", "C:\\backup.reg"}).code, orbictl::kExitOutputLost);
        EXPECT_EQ(d.files.files["C:\\backup.reg"], "the old backup");
        EXPECT_EQ(d.files.files.count("C:\\backup.reg.new"), 0u);
    }
    {
        Desk d;
        d.firstRun();
        const Result r = d.run({"export"}, true);
        EXPECT_EQ(r.code, orbictl::kExitOutputLost);
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0], "orbictl: standard output could not be written");
    }
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing and get the host as
        // their argument.
        void (*seed)(FakeHost&);
        // Compared as a beginning of the line, so what orbictl adds after it is free to differ.
        std::string error;
    };
    const Case cases[] = {
        {"a value too large for a registry file",
         [](FakeHost& h) {
             makeKey(h, "Software\\ORBITON\\Big");
             // One byte more than the 16384 that the message names.
             h.setRegistryRaw("Software\\ORBITON\\Big", "huge", 3, std::string(16385, 'x'));
         },
         "orbictl: " + kRoot +
             "\\Big: value \"huge\": larger than 16384 bytes, which a registry file cannot "
             "carry; nothing is written"},
        {"a key that cannot be opened for reading",
         [](FakeHost& h) {
             makeKey(h, "Software\\ORBITON\\Locked");
             h.setRegistryText("Software\\ORBITON\\Locked", "a", "b");
             // Done last, after the value is stored: without any access right the key is still
             // listed under its parent but cannot be opened.
             h.limitKeyAccess("Software\\ORBITON\\Locked", 0);
         },
         "orbictl: " + kRoot + "\\Locked: cannot be opened for reading; nothing is written"},
        {"a name with a line end",
         [](FakeHost& h) { h.setRegistryText("Software\\ORBITON\\ORBITON", "two\nlines", "x"); },
         "orbictl: " + kRoot + ": a key or value name, or a value, that a registry file cannot carry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        // A readable value beside the faulty one, so that a part of the tree could be exported and
        // the test shows that it is not.
        d.host.setRegistryText("Software\\ORBITON\\ORBITON", "iniset", "1");
        c.seed(d.host);
        d.files.files["C:\\backup.reg"] = "the old backup";
        const Result r = d.run({"export", "C:\\backup.reg"});
        EXPECT_EQ(r.code, orbictl::kExitSettingsUnreadable);
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0].rfind(c.error, 0), 0u) << r.err[0];
        EXPECT_EQ(d.files.files["C:\\backup.reg"], "the old backup");
        // Not even a .new file was started: the whole tree is read and checked before the first
        // byte is written. The old file alone would not prove this.
        EXPECT_EQ(d.files.writes, 0);
        EXPECT_EQ(d.host.openKeyHandles(), 0);
    }
}

// ---- import -----------------------------------------------------------------

// Export, delete the key, import, export again: the same bytes, the same
// registry; every panel is asked to reload.
TEST(OrbictlImport, ARoundTripGivesTheSameBytesAndEveryPanelReloads) {
    for (const bool handMade : {false, true}) {
        SCOPED_TRACE(handMade ? "hand made" : "first run");
        Desk d;
        Tree tree;
        if (handMade)
            seedHandMade(d.host, tree);
        else
            d.firstRun();
        // Two panels, so that reloading just the first one found would fail the test.
        d.addPanel();
        d.addPanel();
        const Result first = d.run({"export", "C:\\settings.reg"});
        ASSERT_EQ(first.code, 0);
        const std::vector<std::string> stored = d.dump();
        // With the key gone, whatever is stored after the import must have come from the file.
        d.host.deleteKey("Software\\ORBITON");
        ASSERT_FALSE(d.host.hasKey("Software\\ORBITON"));

        const Result r = d.run({"import", "C:\\settings.reg"});
        EXPECT_EQ(r.code, orbictl::kExitDone);
        EXPECT_TRUE(r.err.empty());
        ASSERT_EQ(r.out.size(), 3u);
        EXPECT_EQ(r.out[0].rfind("imported ", 0), 0u);
        // With more than one panel each line starts with the window's handle, 0x101 and 0x102
        // being the fake host's first two windows. With a single panel the line is "reloaded"
        // alone, as the next test expects.
        EXPECT_EQ(r.out[1], "0x00000101: reloaded");
        EXPECT_EQ(r.out[2], "0x00000102: reloaded");
        EXPECT_EQ(d.panels[0].reloads, 1);
        EXPECT_EQ(d.panels[1].reloads, 1);
        // Covers what the count of imported values does not: types, bytes, the spelling of names
        // and the empty key.
        EXPECT_EQ(d.dump(), stored);
        EXPECT_EQ(d.host.openKeyHandles(), 0);

        const Result again = d.run({"export"});
        EXPECT_EQ(again.bytes, d.files.files["C:\\settings.reg"]);
    }
}

TEST(OrbictlImport, WritesEachValueWithItsTypeInTheFilesOrder) {
    Desk d;
    // Not named in the file: an import adds to what is stored and replaces values, but it does not
    // clear the key first.
    d.host.setRegistryText("Software\\ORBITON\\ORBITON", "Kept", "as it was");
    d.files.files["C:\\in.reg"] =
        "REGEDIT4\r\n\r\n"
        "; a comment\r\n"
        "[" +
        kRoot +
        "\\ORBITON]\r\n"
        "\"Tip\"=\"False\"\r\n"
        "\"Count\"=dword:00000010\r\n"
        "\"Tip\"=\"True\"\r\n"
        "[" +
        kRoot +
        "\\New\\Two]\r\n"
        "@=hex(2):25,00\r\n"
        "\"Bin\"=hex:01,\\\r\n  02\r\n";
    d.addPanel();
    const Result r = d.run({"import", "C:\\in.reg"});
    EXPECT_EQ(r.code, orbictl::kExitDone);
    EXPECT_TRUE(r.err.empty());
    // Tip stands in the file twice and counts twice: Tip, Count, Tip, the default value and Bin
    // make 5. Both writes are made in order, so the later "True" stays.
    EXPECT_EQ(r.out, (std::vector<std::string>{"imported 5 values in 2 keys", "reloaded"}));
    EXPECT_EQ(d.host.registryText("Software\\ORBITON\\ORBITON", "Tip"), "True");
    EXPECT_EQ(d.host.registryText("Software\\ORBITON\\ORBITON", "Kept"), "as it was");
    EXPECT_EQ(
        d.host.registryWriteLog,
        (std::vector<std::string>{"software\\orbiton\\orbiton\\Tip=False", "software\\orbiton\\orbiton\\Count=\x10",
                                  "software\\orbiton\\orbiton\\Tip=True", "software\\orbiton\\new\\two\\=%",
                                  "software\\orbiton\\new\\two\\Bin=\x01\x02"}));
    // The types and bytes, as the registry file shows them.
    const Result out = d.run({"export"});
    // The write log does not show types, so an export is used to check that the dword, the
    // expandable text and the binary value kept theirs. The list continued over two lines comes
    // back as one.
    EXPECT_EQ(out.code, 0) << (out.err.empty() ? "" : out.err[0]);
    for (const std::string& line :
         std::vector<std::string>{"\"Count\"=dword:00000010\r\n", "@=hex(2):25,00\r\n", "\"Bin\"=hex:01,02\r\n"})
        EXPECT_NE(out.bytes.find(line), std::string::npos) << line;
}

// No panel running is no error: a line says when the values are read.
TEST(OrbictlImport, WithNoPanelRunningALineSaysSo) {
    Desk d;
    d.files.files["C:\\in.reg"] = "REGEDIT4\r\n\r\n[" + kRoot + "\\ORBITON]\r\n\"Tip\"=\"True\"\r\n";
    const Result r = d.run({"import", "C:\\in.reg"});
    EXPECT_EQ(r.code, orbictl::kExitDone);
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(r.out, (std::vector<std::string>{"imported 1 values in 1 keys",
                                               "no ORBITON panel is running: the program reads them when it starts"}));
    EXPECT_EQ(d.host.registryText("Software\\ORBITON\\ORBITON", "Tip"), "True");
}

// A file good but for its last line writes nothing at all.
TEST(OrbictlImport, ABadLineAtTheEndWritesNothing) {
    Desk d;
    d.firstRun();
    d.addPanel();
    const std::vector<std::string> before = d.dump();
    const int writes = d.host.registryWrites;
    std::string file = "REGEDIT4\r\n\r\n[" + kRoot + "\\ORBITON]\r\n";
    for (int i = 0; i < 20; ++i) file += "\"v" + std::to_string(i) + "\"=\"x\"\r\n";
    file += "[HKEY_LOCAL_MACHINE\\Software\\ORBITON]\r\n";
    d.files.files["C:\\bad.reg"] = file;
    const Result r = d.run({"import", "C:\\bad.reg"});
    EXPECT_EQ(r.code, orbictl::kExitBadSettingsFile);
    EXPECT_TRUE(r.out.empty());
    ASSERT_EQ(r.err.size(), 1u);
    EXPECT_EQ(r.err[0], "orbictl: C:\\bad.reg:24: a key outside " + kRoot);
    EXPECT_EQ(d.host.registryWrites, writes);
    EXPECT_EQ(d.dump(), before);
    EXPECT_EQ(d.panels[0].reloads, 0);
}

// Every bad file: exit 1, one line with its line number, nothing written,
// no panel asked.
TEST(OrbictlImport, BadFilesAreOneLineWithTheirLineAndWriteNothing) {
    const std::string head = "REGEDIT4\r\n\r\n[" + kRoot + "\\ORBITON]\r\n";
    struct Case {
        const char* name;
        std::string path;
        std::string bytes;  // the file (none for the missing one)
        std::string error;  // the whole line
    };
    // The file ends on 0x83, the first byte of a double-byte character, with the second one
    // missing and the quote still open. The message must name the cut character and not the quote.
    const std::string cut = head + "\"a\"=\"x\x83";
    const Case cases[] = {
        {"a missing file", "C:\\missing.reg", "", "orbictl: C:\\missing.reg: cannot be opened (no such file)"},
        {"an unreadable file", "C:\\locked.reg", "REGEDIT4\r\n", "orbictl: C:\\locked.reg: cannot be read"},
        {"larger than 4 MB", "C:\\large.reg", head + std::string(4u << 20, ';'),
         "orbictl: C:\\large.reg: larger than 4 MB: not a registry file"},
        {"an empty file", "C:\\f.reg", "", "orbictl: C:\\f.reg:1: not a registry file (empty)"},
        {"not a registry file", "C:\\f.reg", "[ORBITON]\r\nTip=True\r\n",
         "orbictl: C:\\f.reg:1: not a registry file (no REGEDIT4 header)"},
        {"a key outside the tree", "C:\\f.reg", head + "\"a\"=\"b\"\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n",
         "orbictl: C:\\f.reg:5: a key outside " + kRoot},
        {"a deletion of a key", "C:\\f.reg", head + "[-" + kRoot + "\\D0R]\r\n",
         "orbictl: C:\\f.reg:4: a deletion of a key"},
        {"a deletion of a value", "C:\\f.reg", head + "\"Tip\"=-\r\n", "orbictl: C:\\f.reg:4: a deletion of a value"},
        {"an unterminated string", "C:\\f.reg", head + "\"Tip\"=\"True\r\n\"a\"=\"b\"\r\n",
         "orbictl: C:\\f.reg:4: a string without its closing quote"},
        {"a bad escape", "C:\\f.reg", head + "\"Tip\"=\"a\\nb\"\r\n",
         "orbictl: C:\\f.reg:4: a bad escape (only \\\\ and \\\" are known)"},
        {"a bad hex list", "C:\\f.reg", head + "\"b\"=hex:01,\\\r\n  0g\r\n",
         "orbictl: C:\\f.reg:5: an invalid hex list (two digits a byte)"},
        {"an overlong line", "C:\\f.reg", head + "\"a\"=\"" + std::string(4100, 'x') + "\"\r\n",
         "orbictl: C:\\f.reg:4: line longer than 4096 bytes"},
        {"a double-byte character cut by the end", "C:\\f.reg", cut,
         "orbictl: C:\\f.reg:4: a double-byte character cut by the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.firstRun();
        d.addPanel();
        // The missing file gets no entry at all, since an entry without bytes would be an empty
        // file, which is a case of its own with another message.
        if (std::string(c.name) != "a missing file") d.files.files[c.path] = c.bytes;
        if (std::string(c.name) == "an unreadable file") d.files.unreadable.push_back(c.path);
        const std::vector<std::string> before = d.dump();
        const int writes = d.host.registryWrites;
        const Result r = d.run({"import", c.path.c_str()});
        EXPECT_EQ(r.code, orbictl::kExitBadSettingsFile);
        EXPECT_TRUE(r.out.empty());
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0], c.error);
        EXPECT_EQ(d.host.registryWrites, writes);
        EXPECT_EQ(d.dump(), before);
        EXPECT_EQ(d.panels[0].reloads, 0);
        EXPECT_EQ(d.host.openKeyHandles(), 0);
    }
}

// A write that fails part way names the value and its line; the values
// before it are written, none after; no panel is asked to reload.
TEST(OrbictlImport, AKeyThatTakesNoWritesStopsItBeforeTheFirstWrite) {
    Desk d;
    d.host.setRegistryText("Software\\ORBITON\\D0R", "D0", "1,old");
    // Leaves the key readable but not writable. Tip and NoMenu come before it in the file and
    // could be written, so finding them unwritten shows that access to the keys is tested before
    // the first write.
    d.host.limitKeyAccess("Software\\ORBITON\\D0R", KEY_READ_);
    d.addPanel();
    d.files.files["C:\\in.reg"] = "REGEDIT4\r\n\r\n[" + kRoot +
                                  "\\ORBITON]\r\n\"Tip\"=\"True\"\r\n\"NoMenu\"=\"True\"\r\n\r\n[" + kRoot +
                                  "\\D0R]\r\n\"D0\"=\"1,new\"\r\n[" + kRoot + "\\D1L]\r\n\"D1\"=\"2\"\r\n";
    const int writes = d.host.registryWrites;
    const Result r = d.run({"import", "C:\\in.reg"});
    EXPECT_EQ(r.code, orbictl::kExitSettingLost);
    EXPECT_TRUE(r.out.empty());
    ASSERT_EQ(r.err.size(), 1u);
    // The line is that of the key, not of its value: header 1, empty 2, [ORBITON] 3, two values on
    // 4 and 5, empty 6, [D0R] 7. Error 5 is Windows' access denied.
    EXPECT_EQ(r.err[0], "orbictl: C:\\in.reg:7: cannot write in " + kRoot + "\\D0R (error 5); nothing is written");
    EXPECT_EQ(d.host.registryWrites, writes);
    EXPECT_EQ(d.host.registryText("Software\\ORBITON\\ORBITON", "Tip"), "<missing>");
    EXPECT_EQ(d.host.registryText("Software\\ORBITON\\D0R", "D0"), "1,old");
    EXPECT_EQ(d.panels[0].reloads, 0);
    EXPECT_EQ(d.host.openKeyHandles(), 0);
}

// The fake registry, but a write of one value name fails (a full registry).
struct FailingRegistry final : Registry {
    // Not owned: the desk with this host must outlive the wrapper. The other calls go straight to
    // it, so keys open and are created normally and the fault first shows when the value is
    // written.
    FakeHost& host;
    std::string failing;
    FailingRegistry(FakeHost& h, std::string name) : host(h), failing(std::move(name)) {}
    long regOpenKeyEx(Hkey k, const char* s, uint32_t a, Hkey* r) override { return host.regOpenKeyEx(k, s, a, r); }
    long regCreateKeyEx(Hkey k, const char* s, const char* c, uint32_t o, uint32_t a, Hkey* r) override {
        return host.regCreateKeyEx(k, s, c, o, a, r);
    }
    long regQueryValueEx(Hkey k, const char* n, uint32_t* t, uint8_t* d, uint32_t* s) override {
        return host.regQueryValueEx(k, n, t, d, s);
    }
    long regSetValueEx(Hkey k, const char* n, uint32_t t, const uint8_t* d, uint32_t s) override {
        // Compares the text of the name, exactly and in its case, in whatever key it stands.
        // Nothing is stored for it; the error returned is 8, which the message shows.
        return n == failing ? ERROR_NOT_ENOUGH_MEMORY_ : host.regSetValueEx(k, n, t, d, s);
    }
    long regCloseKey(Hkey k) override { return host.regCloseKey(k); }
    long regEnumKeyEx(Hkey k, uint32_t i, char* n, uint32_t* s) override { return host.regEnumKeyEx(k, i, n, s); }
    long regEnumValue(Hkey k, uint32_t i, char* n, uint32_t* s, uint32_t* t) override {
        return host.regEnumValue(k, i, n, s, t);
    }
};

// A write that fails part way names the value and its line; the values
// before it are written, none after; no panel is asked to reload.
TEST(OrbictlImport, AWriteThatFailsPartWayNamesTheValueAndExitsFive) {
    Desk d;
    FailingRegistry failing(d.host, "D0");
    d.registry = &failing;
    d.addPanel();
    d.files.files["C:\\in.reg"] = "REGEDIT4\r\n\r\n[" + kRoot +
                                  "\\ORBITON]\r\n\"Tip\"=\"True\"\r\n\"NoMenu\"=\"True\"\r\n\r\n[" + kRoot +
                                  "\\D0R]\r\n\"D0\"=\"1,new\"\r\n[" + kRoot + "\\D1L]\r\n\"D1\"=\"2\"\r\n";
    const Result r = d.run({"import", "C:\\in.reg"});
    EXPECT_EQ(r.code, orbictl::kExitSettingLost);
    EXPECT_TRUE(r.out.empty());
    ASSERT_EQ(r.err.size(), 1u);
    // Here the value's own line is named, 8, one below its key. The two values before it are Tip
    // and NoMenu; they stay written, as an import is not rolled back.
    EXPECT_EQ(r.err[0], "orbictl: C:\\in.reg:8: could not write \"D0\" in " + kRoot +
                            "\\D0R (error 8); 2 values before it are written");
    EXPECT_EQ(d.host.registryText("Software\\ORBITON\\ORBITON", "NoMenu"), "True");
    // The key that follows in the file is not made either: the import stops at the failed value.
    EXPECT_FALSE(d.host.hasKey("Software\\ORBITON\\D1L"));
    EXPECT_EQ(d.panels[0].reloads, 0);
    EXPECT_EQ(d.host.openKeyHandles(), 0);
}

// UTF-16LE with a byte order mark and CRLF lines.
std::string unicodeFile(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        // Low byte first, after the mark FF FE: ソ, U+30BD, becomes BD 30.
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// Widens byte by byte, which is right for ASCII alone; a CP932 character would turn into two wrong
// ones.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// regedit's Unicode export: texts and names through the converter, hex(2)
// and hex(7) turned from UTF-16 into code page 932; what has no CP932 form
// is refused with its line, nothing written.
TEST(OrbictlImport, ReadsRegeditsUnicodeExport) {
    const std::u16string head = u"Windows Registry Editor Version 5.00\r\n\r\n[" + wide(kRoot) + u"\\ORBITON]\r\n";
    {
        Desk d;
        // ソー: 30 bd, 30 fc
        d.files.files["C:\\u.reg"] =
            unicodeFile(head +
                        u"\"ソー\"=\"aソ\"\r\n\"Path\"=hex(2):25,00,bd,30,00,00\r\n"
                        u"\"List\"=hex(7):61,00,00,00,fc,30,00,00,00,00\r\n\"Bin\"=hex:bd,30\r\n");
        const Result r = d.run({"import", "C:\\u.reg"});
        EXPECT_EQ(r.code, orbictl::kExitDone);
        EXPECT_TRUE(r.err.empty());
        EXPECT_GT(d.conversions, 0);

        // Exported again to see the stored bytes. Path was 25,00,bd,30,00,00, which is %, ソ and
        // NUL in UTF-16, and becomes 25,83,5c,00. Bin holds the same bd,30, but as plain binary it
        // must not be converted.
        const Result out = d.run({"export"});
        EXPECT_EQ(out.code, 0) << (out.err.empty() ? "" : out.err[0]);
        for (const std::string& line : std::vector<std::string>{
                 "\r\n\"\x83\x5C\x81\x5B\"=\"a\x83\x5C\"\r\n", "\r\n\"Path\"=hex(2):25,83,5c,00\r\n",
                 "\r\n\"List\"=hex(7):61,00,81,5b,00,00\r\n", "\r\n\"Bin\"=hex:bd,30\r\n"})
            EXPECT_NE(out.bytes.find(line), std::string::npos) << line;
    }
    struct Case {
        const char* name;
        std::u16string body;
        std::string error;
    };
    const Case cases[] = {
        {"a text with no CP932 form", u"\"a\"=\"b\"\r\n\"x\"=\"\u00e9\"\r\n",
         "orbictl: C:\\u.reg:5: a character with no CP932 form"},
        {"an expandable text with no CP932 form", u"\"a\"=\"b\"\r\n\"x\"=hex(2):e9,00,00,00\r\n",
         "orbictl: C:\\u.reg:5: a character with no CP932 form in a hex(2) value"},
        {"a list of an odd number of bytes", u"\"x\"=hex(7):61,00,00\r\n",
         "orbictl: C:\\u.reg:4: hex(7) of an odd number of bytes, in a file of UTF-16 texts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.files.files["C:\\u.reg"] = unicodeFile(head + c.body);
        const Result r = d.run({"import", "C:\\u.reg"});
        EXPECT_EQ(r.code, orbictl::kExitBadSettingsFile);
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0], c.error);
        EXPECT_EQ(d.host.registryWrites, 0);
    }
}

// ---- --ini PATH -------------------------------------------------------------

// A portable copy: a registry export imported into the ini file, exported
// from there again; the registry is not touched.
TEST(OrbictlIni, ExportAndImportOverAnIniFile) {
    Desk d;
    // No file yet: the product key alone, as for an empty registry; the
    // ini file is not made.
    const Result empty = d.run({"export", "--ini", kIni});
    EXPECT_EQ(empty.code, orbictl::kExitDone);
    EXPECT_EQ(empty.bytes, written({{"", {}}}));
    // Unlike the export of an empty registry, this one adds no note.
    EXPECT_TRUE(empty.err.empty());
    // Asked with count, because looking the path up with [] would itself add an empty file to the
    // map.
    EXPECT_EQ(d.files.files.count(kIni), 0u);
    // Laid out just as the writer does it, so that the export below can be compared byte for byte.
    // The root key has no values and is therefore accepted, although an ini file has no place for
    // it.
    d.files.files["C:\\in.reg"] = "REGEDIT4\r\n\r\n[" + kRoot + "]\r\n\r\n[" + kRoot +
                                  "\\D0R]\r\n\"D0\"=\"1,C:\\\\\x83\x5C.exe\"\r\n\"orbiorbi\"=\"2\"\r\n\r\n[" + kRoot +
                                  "\\ORBITON]\r\n\"iniset\"=\"1\"\r\n\"Tip\"=\"True\"\r\n";
    d.addPanel();
    const Result r = d.run({"import", "--ini", kIni, "C:\\in.reg"});
    EXPECT_EQ(r.code, orbictl::kExitDone);
    EXPECT_TRUE(r.err.empty());
    // The root counts as a key, which makes three with D0R and ORBITON. The panel is asked to
    // reload here as well.
    EXPECT_EQ(r.out, (std::vector<std::string>{"imported 4 values in 3 keys", "reloaded"}));
    // The root leaves no section behind. Texts stand in the ini file without escapes, so the
    // doubled backslash of the registry file is single here and the 0x5C trail byte is unchanged.
    EXPECT_EQ(d.files.files[kIni],
              "[D0R]\r\nD0=1,C:\\\x83\x5C.exe\r\norbiorbi=2\r\n\r\n[ORBITON]\r\niniset=1\r\nTip=True\r\n");
    EXPECT_EQ(d.files.files.count(std::string(kIni) + ".new"), 0u);
    EXPECT_EQ(d.files.writes, 1);  // one replace of the whole file

    const Result out = d.run({"export", "--ini", kIni});
    EXPECT_EQ(out.code, orbictl::kExitDone);
    EXPECT_EQ(out.bytes, d.files.files["C:\\in.reg"]);
    const Result toFile = d.run({"export", "--ini", kIni, "C:\\out.reg"});
    EXPECT_EQ(toFile.code, orbictl::kExitDone);
    EXPECT_EQ(d.files.files["C:\\out.reg"], out.bytes);

    // The same again changes nothing: the file is not written.
    EXPECT_EQ(d.run({"import", "--ini", kIni, "C:\\in.reg"}).code, orbictl::kExitDone);
    EXPECT_EQ(d.files.writes, 2);  // the import's and the export's file alone

    EXPECT_EQ(d.host.registryWrites, 0);
    EXPECT_FALSE(d.host.hasKey("Software\\ORBITON"));
}

// What an ini file cannot hold is refused before anything is written, with
// its line; so is an ini file that cannot be read.
TEST(OrbictlIni, WhatTheIniCannotHoldIsRefusedWithItsLine) {
    const std::string head = "REGEDIT4\r\n\r\n[" + kRoot + "\\ORBITON]\r\n\"Tip\"=\"True\"\r\n";
    struct Case {
        const char* name;
        std::string body;
        std::string error;
    };
    const Case cases[] = {
        {"a dword", "\"Count\"=dword:00000001\r\n",
         "orbictl: C:\\in.reg:5: a value of type 4: the ini file holds texts alone"},
        {"a dword after a continued list and a comment",
         "\"a\"=hex(1):61,\\\r\n  62,00\r\n; a note\r\n  \"Count\"=dword:00000001\r\n",
         "orbictl: C:\\in.reg:8: a value of type 4: the ini file holds texts alone"},
        {"binary", "\"a\"=\"b\"\r\n\"Bin\"=hex:01\r\n",
         "orbictl: C:\\in.reg:6: a value of type 3: the ini file holds texts alone"},
        {"a value of the root key", "[" + kRoot + "]\r\n\"a\"=\"b\"\r\n",
         "orbictl: C:\\in.reg:6: a value of " + kRoot + " itself: the ini file holds values in its sections alone"},
        {"a key two levels down", "[" + kRoot + "\\D0R\\Deeper]\r\n",
         "orbictl: C:\\in.reg:5: a key below a section: the ini file holds its sections alone"},
        {"a text of two lines", "\"a\"=hex(1):61,0a,62,00\r\n",
         "orbictl: C:\\in.reg:5: a text the ini file cannot hold: one line, ending with its one NUL"},
        {"a value name the ini cannot read back", "\"a=b\"=\"c\"\r\n",
         "orbictl: C:\\in.reg:5: the ini file cannot hold it: could not write \"a=b\" in " + kRoot +
             "\\ORBITON (error 87)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        // Holds the opposite of the head's Tip, so if the good value were written before the bad
        // one was found, the comparison below would show it.
        d.files.files[kIni] = "[ORBITON]\r\nTip=False\r\n";
        d.files.files["C:\\in.reg"] = head + c.body;
        const Result r = d.run({"import", "--ini", kIni, "C:\\in.reg"});
        EXPECT_EQ(r.code, orbictl::kExitBadSettingsFile);
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0], c.error);
        EXPECT_EQ(d.files.files[kIni], "[ORBITON]\r\nTip=False\r\n");
        EXPECT_EQ(d.files.writes, 0);
    }
    {
        Desk d;
        d.files.files[kIni] = "[ORBITON]\r\nTip=False\r\n";
        d.files.files["C:\\in.reg"] = head;
        // The import file is good this time; what fails is writing the ini file. That is a lost
        // setting and not a bad file, so the exit code differs from the cases above.
        d.files.writesFail = true;
        const Result r = d.run({"import", "--ini", kIni, "C:\\in.reg"});
        EXPECT_EQ(r.code, orbictl::kExitSettingLost);
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0], std::string("orbictl: ") + kIni + ": could not be written; it is as it was");
        EXPECT_EQ(d.files.files[kIni], "[ORBITON]\r\nTip=False\r\n");
        EXPECT_EQ(d.files.files.count(std::string(kIni) + ".new"), 0u);
    }
    // Refusing matters most for import: an unreadable ini file taken for an empty one would be
    // replaced by the imported values alone, losing the rest.
    for (const char* command : {"export", "list", "import"}) {
        SCOPED_TRACE(command);
        Desk d;
        d.files.files[kIni] = "[ORBITON]\r\n";
        d.files.unreadable.push_back(kIni);
        d.files.files["C:\\in.reg"] = head;
        std::vector<const char*> args = {command, "--ini", kIni};
        // import needs its FILE, or it would fail for the missing argument and not for the ini
        // file.
        if (std::string(command) == "import") args.push_back("C:\\in.reg");
        const Result r = d.run(args);
        EXPECT_EQ(r.code, orbictl::kExitUsage);
        EXPECT_EQ(r.err, (std::vector<std::string>{std::string("orbictl: ") + kIni + ": cannot be read"}));
        EXPECT_EQ(d.files.writes, 0);
    }
}

// option and list over the ini file: a portable copy managed like the
// registry, which is not touched.
TEST(OrbictlIni, OptionAndListUseTheIniFile) {
    Desk d;
    d.files.files[kIni] = "[ORBITON]\r\niniset=1\r\nTip=False\r\n[D0R]\r\norbiorbi=3\r\nD0=4,Notepad\r\n";
    d.addPanel();
    Result r = d.run({"option", "--ini", kIni, "tip"});
    EXPECT_EQ(r.out, std::vector<std::string>{"off"});
    r = d.run({"option", "--ini", kIni, "tip", "on"});
    EXPECT_EQ(r.code, orbictl::kExitDone);
    EXPECT_EQ(r.out, std::vector<std::string>{"reloaded"});
    // One value changes and the rest stays byte for byte, including the missing empty line between
    // the sections, which a file written from nothing would have.
    EXPECT_EQ(d.files.files[kIni], "[ORBITON]\r\niniset=1\r\nTip=True\r\n[D0R]\r\norbiorbi=3\r\nD0=4,Notepad\r\n");
    r = d.run({"list", "--ini", kIni});
    EXPECT_EQ(r.code, orbictl::kExitDone);
    ASSERT_GE(r.out.size(), 2u);
    // The 3 is the stored orbiorbi value. D0=4,Notepad gives the next line: the code before the
    // comma, the parameter after it.
    EXPECT_EQ(r.out[0], "D0R level 3 split 0");
    EXPECT_EQ(r.out[1], "  zone 0 code 4 param Notepad");
    EXPECT_EQ(d.host.registryWrites, 0);
    EXPECT_FALSE(d.host.hasKey("Software\\ORBITON"));
    // Without --ini, the registry as before.
    EXPECT_EQ(d.run({"option", "tip"}).out, std::vector<std::string>{"off"});
}

TEST(OrbictlSettingsFile, UsageErrorsAndHelp) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // The word after --ini is always its PATH, so "import --ini" with a path and nothing more
    // still lacks its FILE. A second --ini is refused as an unexpected argument and not taken as a
    // new path.
    const Case cases[] = {
        {{"import"}, "orbictl: import needs a FILE"},
        {{"import", "a.reg", "b.reg"}, "orbictl: unexpected argument 'b.reg'"},
        {{"export", "a.reg", "b.reg"}, "orbictl: unexpected argument 'b.reg'"},
        {{"export", "--labels"}, "orbictl: unexpected argument '--labels'"},
        {{"export", "--ini"}, "orbictl: --ini needs a PATH"},
        {{"import", "--ini", kIni}, "orbictl: import needs a FILE"},
        {{"export", "--ini", kIni, "--ini"}, "orbictl: unexpected argument '--ini'"},
        {{"export", "--ini", kIni, "a.reg", "b.reg"}, "orbictl: unexpected argument 'b.reg'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Desk d;
        const Result r = d.run(c.args);
        EXPECT_EQ(r.code, orbictl::kExitUsage);
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err[0], c.error);
        EXPECT_EQ(r.err[1], "usage: orbictl COMMAND");
        // Nothing on standard output, so a mistyped export sent to a file does not leave usage
        // text there that looks like a backup.
        EXPECT_TRUE(r.bytes.empty());
        EXPECT_EQ(d.files.writes, 0);
        EXPECT_EQ(d.host.registryWrites, 0);
    }
    Desk d;
    const Result help = d.run({"--help"});
    // Compares whole lines, indentation included, so the help's layout is checked along with its
    // words.
    auto has = [&](const std::string& line) {
        for (const std::string& l : help.out)
            if (l == line) return true;
        return false;
    };
    for (const char* line : {"       orbictl export [--ini PATH] [FILE]", "       orbictl import [--ini PATH] FILE",
                             "  export [FILE]", "  import FILE"})
        EXPECT_TRUE(has(line)) << line;
    // Keeps the help within a console 80 columns wide, where a longer line would wrap.
    for (const std::string& l : help.out) EXPECT_LE(l.size(), 80u) << l;
}

}  // namespace
}  // namespace orbiton
