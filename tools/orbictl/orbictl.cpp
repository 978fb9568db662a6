#include "orbictl/orbictl.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "control/control_protocol.h"
#include "settings/settings_store.h"
#include "text/text_builder.h"

#ifndef ORBICTL_VERSION
#error "the build gives the release as ORBICTL_VERSION"
#endif

namespace orbiton::orbictl {

namespace {

using control::kControlMagic;
using control::kPanelClass;
using control::kPanelTitle;
using control::kReloadMessage;
using control::kSetStateMessage;
using control::kStateMessage;
using control::kVersionMessage;

// The help text, line by line: printed by --help, and after every usage error.
// The line on the timeout goes between the two parts.
constexpr const char* kUsageHead[] = {
    "usage: orbictl COMMAND",
    "       orbictl option NAME [VALUE]",
    "Controls every running ORBITON panel: each top-level window of class and",
    "title ORBITON32.",
    "",
    "commands:",
    "  status     print each panel's state (running or paused) and version",
    "  pause      pause circle detection",
    "  resume     resume circle detection",
    "  toggle     pause every panel when at least one of them runs; resume them all",
    "             when all are paused",
    "  version    print orbictl's own version, then each panel's",
    "  option NAME [VALUE]",
    "             without VALUE, print the setting NAME of",
    "             HKEY_CURRENT_USER\\Software\\ORBITON\\ORBITON as the program reads it;",
    "             with VALUE, store it there and have every panel read its settings",
    "             again, so that the change shows at once (with no panel running,",
    "             the program reads it when it starts). NAME is in any case.",
    "             Options that can be written:",
    "               language en|ja   the language of everything the program shows",
    "             Any other stored value can be shown, not written.",
    "  -h, --help print this text",
    "",
    "With one panel, its line is the answer alone (\"running, version 1.21\").",
    "With several, each panel's line begins with its window handle",
    "(\"0x00010052: running, version 1.21\"), the topmost panel first.",
};

constexpr const char* kUsageTail[] = {
    "",
    "exit codes:",
    "  0  done",
    "  1  usage error",
    "  2  no panel running",
    "  3  a panel did not answer, or refused (answered 0)",
    "  4  the output could not be written",
    "  5  the setting could not be stored",
};

enum class Command { Status, Pause, Resume, Toggle, Version, Option };

struct CommandName {
    const char* name;
    Command command;
};

constexpr CommandName kCommands[] = {
    {"status", Command::Status}, {"pause", Command::Pause},     {"resume", Command::Resume},
    {"toggle", Command::Toggle}, {"version", Command::Version}, {"option", Command::Option},
};

// An option that orbictl writes: the general value of that name, and the
// texts it takes (the first is the one in force when nothing else is
// stored). Its value in force is one of them: the program reads anything
// else as the first.
struct WritableOption {
    const char* name;  // as the program stores it
    const char* values[2];
    const char* valueInForce(const char* stored) const {
        for (const char* v : values)
            if (std::strcmp(v, stored) == 0) return v;
        return values[0];
    }
};

// "Language": English only for exactly "en" (settings_store.h).
constexpr WritableOption kWritableOptions[] = {
    {"Language", {kJapaneseText, kEnglishText}},
};

bool sameLetters(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(*a) != lower(*b)) return false;
    }
    return *a == *b;
}

const WritableOption* writableOption(const char* name) {
    for (const WritableOption& o : kWritableOptions)
        if (sameLetters(o.name, name)) return &o;
    return nullptr;
}

// Room for any general value's text.
constexpr uint32_t kOptionCapacity = kMaxTextBytes + 1;

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// One line of the console, made of its pieces. Built by hand, not by a
// printf: the client is a small program, and the formatter would be most of it.
struct Line {
    char text[256] = {};
    Line(std::initializer_list<std::string_view> pieces) {
        TextBuilder line(text, sizeof text);
        for (std::string_view piece : pieces) line.add(piece);
    }
};

struct DecimalText {
    char text[24] = {};
    explicit DecimalText(int64_t number) { TextBuilder(text, sizeof text).addDecimal(number); }
};

void printUsage(Console& console, bool toError) {
    auto print = [&](const char* line) {
        if (toError) console.err(line);
        else console.out(line);
    };
    for (const char* line : kUsageHead) print(line);
    print(Line({"A panel that does not answer within ", DecimalText(kAnswerTimeoutMs).text,
                " ms is named on standard error."})
              .text);
    for (const char* line : kUsageTail) print(line);
}

int usageError(Console& console, const Line& message) {
    console.err(Line({"orbictl: ", message.text}).text);
    printUsage(console, true);
    return kExitUsage;
}

// The panels found, in order; grown as needed. Without memory for more, the
// panels already found are the ones addressed.
struct PanelList {
    PanelList() = default;
    PanelList(const PanelList&) = delete;
    PanelList& operator=(const PanelList&) = delete;
    ~PanelList() { std::free(items); }

    void push(Hwnd w) {
        if (count == capacity) {
            const size_t grown = capacity ? capacity * 2 : 8;
            auto* more = static_cast<Hwnd*>(std::realloc(items, grown * sizeof(Hwnd)));
            if (more == nullptr) return;
            items = more;
            capacity = grown;
        }
        items[count++] = w;
    }
    const Hwnd* begin() const { return items; }
    const Hwnd* end() const { return items + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }

    Hwnd* items = nullptr;
    size_t count = 0;
    size_t capacity = 0;
};

// Every panel, topmost first: FindWindowEx goes on from the one found last.
void findPanels(Windowing& windows, PanelList& panels) {
    for (Hwnd w = windows.findWindowEx(nullptr, nullptr, kPanelClass, kPanelTitle); w;
         w = windows.findWindowEx(nullptr, w, kPanelClass, kPanelTitle))
        panels.push(w);
}

// A handle as the probe and the tools of the platform print one.
struct HandleText {
    char text[24] = {};
    explicit HandleText(Hwnd w) { TextBuilder(text, sizeof text).add("0x").addHex(w.value, 8); }
};

// One command's conversation with the panels found, and what it reports.
struct Session {
    Windowing& windows;
    Console& console;
    PanelList panels;
    bool failed = false;

    // The panel's answer, or false when it did not give one in time; a
    // hung panel is given up at once.
    bool ask(Hwnd panel, uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t& answer) {
        answer = 0;
        if (windows.sendMessageTimeout(panel, msg, wParam, lParam, SMTO_ABORTIFHUNG_, kAnswerTimeoutMs, answer))
            return true;
        console.err(Line({"orbictl: panel ", HandleText(panel).text, " did not answer"}).text);
        failed = true;
        return false;
    }

    void refused(Hwnd panel) {
        console.err(Line({"orbictl: panel ", HandleText(panel).text, " refused (answered 0)"}).text);
        failed = true;
    }

    // One panel's line on standard output: named by its handle when there are several.
    void report(Hwnd panel, const char* what) {
        if (panels.size() == 1) console.out(what);
        else console.out(Line({HandleText(panel).text, ": ", what}).text);
    }

    // The panel's version, or false (reported) when it gives none.
    bool version(Hwnd panel, VersionText& out) {
        intptr_t answer = 0;
        if (!ask(panel, kVersionMessage, 0, 0, answer)) return false;
        if (answer == 0) {
            refused(panel);
            return false;
        }
        out = versionText(static_cast<uint32_t>(answer));
        return true;
    }

    bool running(Hwnd panel, bool& out) {
        intptr_t answer = 0;
        if (!ask(panel, kStateMessage, 0, 0, answer)) return false;
        out = answer != 0;
        return true;
    }

    void setPaused(Hwnd panel, bool paused) {
        intptr_t answer = 0;
        if (!ask(panel, kSetStateMessage, paused ? 0 : 1, static_cast<intptr_t>(kControlMagic), answer)) return;
        if (answer == 0) refused(panel);
        else report(panel, paused ? "paused" : "running");
    }

    void status() {
        for (Hwnd panel : panels) {
            VersionText v;
            bool isRunning = false;
            if (!version(panel, v) || !running(panel, isRunning)) continue;
            report(panel, Line({isRunning ? "running" : "paused", ", version ", v.text}).text);
        }
    }

    void setAll(bool paused) {
        for (Hwnd panel : panels) setPaused(panel, paused);
    }

    // Pauses all when any runs, else resumes all, so that the copies end in
    // one state. Panels that do not say their state are left alone.
    void toggle() {
        PanelList answering;
        bool anyRunning = false;
        for (Hwnd panel : panels) {
            bool isRunning = false;
            if (!running(panel, isRunning)) continue;
            answering.push(panel);
            anyRunning = anyRunning || isRunning;
        }
        for (Hwnd panel : answering) setPaused(panel, anyRunning);
    }

    // Every panel reads its settings again; each says so, or is reported.
    void reloadAll() {
        for (Hwnd panel : panels) {
            intptr_t answer = 0;
            if (!ask(panel, kReloadMessage, 0, static_cast<intptr_t>(kControlMagic), answer)) continue;
            if (answer == 0) refused(panel);
            else report(panel, "reloaded");
        }
    }

    void versions() {
        for (Hwnd panel : panels) {
            VersionText v;
            if (version(panel, v)) report(panel, Line({"panel ", v.text}).text);
        }
    }
};

}  // namespace

VersionText versionText(uint32_t answer) {
    VersionText v;
    const uint32_t minor = control::versionMinor(answer);
    TextBuilder(v.text, sizeof v.text).addDecimal(control::versionMajor(answer)).add(minor < 10 ? ".0" : ".").addDecimal(minor);
    return v;
}

const char* ownVersion() { return ORBICTL_VERSION; }

namespace {

// The console as the commands see it: remembers that a line of standard
// output was lost, while the command goes on (a pause still reaches every
// panel when its report cannot be written).
struct WatchedConsole final : Console {
    Console& console;
    bool outputLost = false;

    explicit WatchedConsole(Console& c) : console(c) {}
    bool out(const char* line) override {
        const bool written = console.out(line);
        outputLost = outputLost || !written;
        return written;
    }
    void err(const char* line) override { console.err(line); }
};

// option NAME: the value as the program reads it. A writable option shows
// its value in force (the stored text, or what the program takes instead);
// any other name shows its stored text as it is, for a look at the other
// settings (registry value names are in any case, so is NAME).
int showOption(SettingsStore& store, Console& console, const char* name) {
    char stored[kOptionCapacity];
    const bool found = store.readStoredText(kGeneralSubkey, name, kOptionCapacity, stored);
    if (const WritableOption* option = writableOption(name)) {
        console.out(option->valueInForce(stored));
        return kExitDone;
    }
    if (!found) return usageError(console, Line({"unknown option '", name, "': no such value is stored"}));
    console.out(stored);
    return kExitDone;
}

// option NAME VALUE: stores one of the option's texts (in any case, stored
// as written here), then asks every panel to read its settings again.
int writeOption(Session& session, SettingsStore& store, const char* name, const char* value) {
    Console& console = session.console;
    const WritableOption* option = writableOption(name);
    if (option == nullptr)
        return usageError(console, Line({"option '", name, "' cannot be written (options: language)"}));
    const char* text = nullptr;
    for (const char* v : option->values)
        if (sameLetters(v, value)) text = v;
    if (text == nullptr)
        return usageError(console, Line({"option '", name, "' takes ", option->values[1], " or ", option->values[0],
                                         ", not '", value, "'"}));
    if (!store.writeValueChecked(kGeneralSubkey, option->name, text)) {
        console.err(
            Line({"orbictl: could not store ", option->name, " in HKEY_CURRENT_USER\\Software\\ORBITON\\ORBITON"}).text);
        return kExitSettingLost;
    }
    findPanels(session.windows, session.panels);
    if (session.panels.empty()) {
        console.out("stored; no ORBITON panel is running, the program reads it when it starts");
        return kExitDone;
    }
    session.reloadAll();
    return session.failed ? kExitNoAnswer : kExitDone;
}

int runOption(int argc, const char* const* argv, Windowing& windows, Registry& registry, Console& console) {
    if (argc < 3) return usageError(console, Line({"option needs a NAME"}));
    if (argc > 4) return usageError(console, Line({"unexpected argument '", argv[4], "'"}));
    ConfigModel unused;  // the store's model; the client only reads and writes values
    SettingsStore store(registry, unused);
    if (argc == 3) return showOption(store, console, argv[2]);
    Session session{windows, console, {}, false};
    return writeOption(session, store, argv[2], argv[3]);
}

int runCommand(int argc, const char* const* argv, Windowing& windows, Registry& registry, Console& console) {
    if (argc < 2) return usageError(console, Line({"no command given"}));
    const char* name = argv[1];
    if (isHelp(name)) {
        if (argc > 2) return usageError(console, Line({"unexpected argument '", argv[2], "'"}));
        printUsage(console, false);
        return kExitDone;
    }
    const CommandName* found = nullptr;
    for (const CommandName& c : kCommands)
        if (std::strcmp(c.name, name) == 0) found = &c;
    if (found == nullptr) return usageError(console, Line({"unknown command '", name, "'"}));
    if (found->command == Command::Option) return runOption(argc, argv, windows, registry, console);
    if (argc > 2) return usageError(console, Line({"unexpected argument '", argv[2], "'"}));

    if (found->command == Command::Version) console.out(Line({"orbictl ", ownVersion()}).text);
    Session session{windows, console, {}, false};
    findPanels(windows, session.panels);
    if (session.panels.empty()) {
        console.err("orbictl: no ORBITON panel is running");
        return kExitNoPanel;
    }
    switch (found->command) {
    case Command::Status: session.status(); break;
    case Command::Pause: session.setAll(true); break;
    case Command::Resume: session.setAll(false); break;
    case Command::Toggle: session.toggle(); break;
    case Command::Version: session.versions(); break;
    case Command::Option: break;  // handled above: it needs no panel to show
    }
    return session.failed ? kExitNoAnswer : kExitDone;
}

}  // namespace

int run(int argc, const char* const* argv, Windowing& windows, Registry& registry, Console& console) {
    WatchedConsole watched(console);
    const int code = runCommand(argc, argv, windows, registry, watched);
    if (!watched.outputLost) return code;
    console.err("orbictl: standard output could not be written");
    // A code that already names a failure stays; only "done" would be untrue.
    return code == kExitDone ? kExitOutputLost : code;
}

}  // namespace orbiton::orbictl
