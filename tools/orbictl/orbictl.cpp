#include "orbictl/orbictl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "actions/action_catalogue.h"
#include "control/control_protocol.h"
#include "control/trace_protocol.h"
#include "orbictl/read_only_registry.h"
#include "orbictl/settings_file.h"
#include "orbictl/trace_receiver.h"
#include "settings/settings_store.h"
#include "text/text_builder.h"
#include "trace/replay.h"
#include "trace/trace_text.h"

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
    "       orbictl trace on|off|clear|dump",
    "       orbictl replay FILE",
    "       orbictl list [--labels]",
    "       orbictl export [--ini PATH] [FILE]",
    "       orbictl import [--ini PATH] FILE",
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
    "               nomenu on|off    no context menu after a right-button circle",
    "               tip on|off       the turn-progress tip beside the cursor",
    "               monitorzones on|off",
    "                                the quadrants against each monitor's centre",
    "               fullscreenpause on|off",
    "                                no circles while a full-screen program is up",
    "             (on is stored as True, off as False; only True is on).",
    "             Any other stored value can be shown, not written.",
    "  health     print whether each panel detects circles (or why it is paused),",
    "             its tick period, its ticks since it started and how long ago its",
    "             last tick was: \"running, period 50 ms, 1234 ticks, last tick 12 ms",
    "             ago\", \"paused (right-click), ...\" (or CapsLock, control message).",
    "             A panel whose last tick is older than 10 periods is asked again",
    "             three periods later (at most 3 s): while one of its boxes or",
    "             dialogs is open its ticks go on without that time, and a count",
    "             that went on says so (\"last tick within 150 ms (inside one of",
    "             its boxes or dialogs)\").",
    "  trace on|off|clear|dump",
    "             switch each panel's trace of the tracker's decisions on or off,",
    "             empty it, or print it. The trace is off at every start, and",
    "             switching it off drops what it holds. With several panels, each",
    "             one's trace follows a line of its window handle (\"0x00010052:\").",
    "  replay FILE",
    "             run the samples of a printed trace through this program's tracker",
    "             and print the decisions; equal to the trace's own decision lines",
    "             when the trace was made by this version. Needs no panel.",
    "  list [--labels]",
    "             print what each gesture does, from the stored settings (nothing",
    "             is written; with nothing stored, what a first run stores):",
    "             \"D0R level 1 split 0\", then a line for each zone in use",
    "             (zone 0, or zones 1 to 4 when split): \"  zone 0 code 1 param",
    "             notepad.exe\" (no param when it is empty). The output is ASCII:",
    "             a byte of a parameter outside printable ASCII is written \\xHH, a",
    "             backslash \\\\. With --labels, each code's label follows it",
    "             (\"code 1 label ...\", none for a code the program does not know),",
    "             and labels and parameters are the program's own code page 932",
    "             bytes as they are (only control bytes written \\xHH).",
    "  export [FILE]",
    "             write every key and value under HKEY_CURRENT_USER\\Software\\ORBITON",
    "             as a registry file that regedit imports (REGEDIT4, code page 932",
    "             bytes, CRLF line ends, keys and values in the order of their",
    "             names in any case) to FILE, or to standard output. FILE is",
    "             written whole beside itself (FILE.new), then put in its place.",
    "             Nothing is written to the registry. With nothing stored, the file",
    "             holds the key alone (standard error says so).",
    "  import FILE",
    "             read FILE (REGEDIT4, or regedit's own Unicode export) and check",
    "             all of it; then create its keys and write its values with their",
    "             types in the order of the file (a later value of a name replaces",
    "             an earlier one), print \"imported N values in K keys\" and have",
    "             every panel read its settings again. Only keys under",
    "             HKEY_CURRENT_USER\\Software\\ORBITON, and no deletions.",
    "  --ini PATH right after option, list, export or import: the settings of a",
    "             portable copy, in the ini file PATH, in place of the registry",
    "             (it holds texts alone: an import of any other value is refused).",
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
    "trace: 3 also when the trace is off (clear, dump), when a panel has no memory",
    "  for it (on), or when a dump does not come whole; then nothing of that",
    "  panel's dump is printed. A record that cannot be printed is left out of",
    "  the text (the ring line counts it): the rest is printed, the code is 3.",
    "replay: 1 when FILE cannot be read, is larger than 4 MB or is not a whole",
    "  trace: one line says where (orbictl: FILE:LINE: what), nothing is printed.",
    "list: 3 when the stored settings could not be read whole.",
    "export: 3 when a key or value cannot be read whole or carried by a registry",
    "  file; 4 when FILE or standard output cannot be written (an old FILE is",
    "  left as it was).",
    "import: 1 when FILE cannot be read, is larger than 4 MB, is not a registry",
    "  file or holds what cannot be imported: one line says where (orbictl:",
    "  FILE:LINE: what) and nothing is written; 5 when a key there takes no",
    "  writes (nothing is written) or a write failed part way (the line names",
    "  the value, those before it are written); 3 when a panel did not take the",
    "  reload.",
    "--ini: 1 when PATH cannot be read.",
    "health, for each panel, and the worst one is the code:",
    "    0  every panel ticked within its last 10 periods",
    "    3  a window of the panel's class and title answered 0 (it speaks no",
    "       protocol)",
    "    4  a panel is not ticking: its last tick is older than 10 periods, or it",
    "       did not answer in time; 4 is worse than 3. When nothing else is wrong,",
    "       4 also says that the output could not be written, as for the other",
    "       commands (standard error tells which).",
};

enum class Command { Status, Pause, Resume, Toggle, Version, Option, Health, Trace, Replay, List, Export, Import };

// trace's words: a switch of the trace and the word each panel answers
// with, or the dump.
struct TraceVerb {
    const char* name;
    bool dump;
    control::TraceCommand command;
    const char* done;
};

constexpr TraceVerb kTraceVerbs[] = {
    {"on", false, control::kTraceOn, "trace on"},
    {"off", false, control::kTraceOff, "trace off"},
    {"clear", false, control::kTraceClear, "trace cleared"},
    {"dump", true, control::kTraceOff, nullptr},
};

struct CommandName {
    const char* name;
    Command command;
};

constexpr CommandName kCommands[] = {
    {"status", Command::Status}, {"pause", Command::Pause},     {"resume", Command::Resume},
    {"toggle", Command::Toggle}, {"version", Command::Version}, {"option", Command::Option},
    {"health", Command::Health}, {"trace", Command::Trace},     {"replay", Command::Replay},
    {"list", Command::List},     {"export", Command::Export},   {"import", Command::Import},
};

// An option that orbictl writes: the general value of that name, the texts
// it stores and the words that name them here, in the same order (the
// first is the one in force when nothing else is stored). Its value in
// force is one of them: the program reads anything else as the first.
struct WritableOption {
    const char* name;  // as the program stores it
    const char* values[2];
    const char* words[2];
    const char* wordInForce(const char* stored) const {
        return std::strcmp(values[1], stored) == 0 ? words[1] : words[0];
    }
};

// "Language": English only for exactly "en" (settings_store.h); the
// options beyond the original are switches, on only for exactly "True".
constexpr WritableOption kWritableOptions[] = {
    {"Language", {kJapaneseText, kEnglishText}, {kJapaneseText, kEnglishText}},
    {"NoMenu", {kSwitchOffText, kSwitchOnText}, {"off", "on"}},
    {"Tip", {kSwitchOffText, kSwitchOnText}, {"off", "on"}},
    {"MonitorZones", {kSwitchOffText, kSwitchOnText}, {"off", "on"}},
    {"FullScreenPause", {kSwitchOffText, kSwitchOnText}, {"off", "on"}},
};
constexpr const char* kWritableNames = "language, nomenu, tip, monitorzones, fullscreenpause";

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
    char text[768] = {};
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

// The trace's text, line by line, to standard output.
struct ConsoleLines final : trace::LineSink {
    Console& console;
    explicit ConsoleLines(Console& c) : console(c) {}
    bool line(const char* text) override { return console.out(text); }
};

// One command's conversation with the panels found, and what it reports.
struct Session {
    Windowing& windows;
    Console& console;
    PanelList panels;
    bool failed = false;
    System* system = nullptr;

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

    void panelError(Hwnd panel, std::string_view what) {
        console.err(Line({"orbictl: panel ", HandleText(panel).text, what}).text);
        failed = true;
    }

    // An answer of the trace's messages that is not kTraceDone: named; true
    // when there was none such.
    bool traceDone(Hwnd panel, intptr_t answer) {
        switch (answer) {
        case control::kTraceDone: return true;
        case 0: refused(panel); return false;
        case control::kTraceIsOff: panelError(panel, ": the trace is off (orbictl trace on starts it)"); return false;
        case control::kTraceNoMemory: panelError(panel, " has no memory for the trace"); return false;
        default:
            panelError(panel, Line({" gave an answer of the trace that orbictl does not know (",
                                    DecimalText(answer).text, ")"}).text);
            return false;
        }
    }

    // trace on, off, clear: each panel says it did.
    void switchTrace(control::TraceCommand command, const char* done) {
        for (Hwnd panel : panels) {
            intptr_t answer = 0;
            if (!ask(panel, control::kTraceMessage, command, static_cast<intptr_t>(kControlMagic), answer)) continue;
            if (traceDone(panel, answer)) report(panel, done);
        }
    }

    // trace dump: each panel's trace in full, or nothing of it and the reason.
    void dumpTraces(Hinstance instance) {
        TraceReceiver receiver(windows, instance);
        if (!receiver.ready()) {
            console.err("orbictl: could not make the window that receives the trace");
            failed = true;
            return;
        }
        for (Hwnd panel : panels) {
            receiver.begin();
            intptr_t answer = 0;
            if (!ask(panel, control::kTraceDumpMessage, receiver.window().value, static_cast<intptr_t>(kControlMagic),
                     answer))
                continue;
            if (answer == control::kTraceNotTaken || (answer == control::kTraceDone && !receiver.complete())) {
                const char* why = *receiver.error() ? receiver.error() : "a part was not taken in time";
                panelError(panel, Line({" sent a trace that cannot be used: ", why}).text);
                continue;
            }
            if (!traceDone(panel, answer)) continue;
            if (panels.size() > 1) console.out(Line({HandleText(panel).text, ":"}).text);
            ConsoleLines lines{console};
            trace::DumpFigures figures;
            trace::formatDump(receiver.header(), receiver.records(), receiver.recordCount(), lines, &figures);
            if (figures.bad > 0)
                panelError(panel, Line({": ", DecimalText(figures.bad).text,
                                        " of its trace's records could not be printed (counted as left out)"})
                                      .text);
        }
    }

    // health: each panel's line, and the worst of what they said.
    int health() {
        bool notTicking = false;
        bool speaksNone = false;
        for (Hwnd panel : panels) {
            const auto field = [&](control::HealthField f, uint32_t& out) {
                intptr_t answer = 0;
                if (!ask(panel, control::kHealthMessage, f, static_cast<intptr_t>(kControlMagic), answer)) return false;
                out = static_cast<uint32_t>(answer);
                return true;
            };
            uint32_t pause = 0, period = 0, ticks = 0, since = 0;
            if (!field(control::kHealthPause, pause)) {
                notTicking = true;
                continue;
            }
            if ((pause & control::kHealthSpeaks) == 0) {
                refused(panel);
                speaksNone = true;
                continue;
            }
            if (!field(control::kHealthPeriodMs, period) || !field(control::kHealthTicks, ticks) ||
                !field(control::kHealthSinceTickMs, since)) {
                notTicking = true;
                continue;
            }
            if (period == 0) {  // no panel ticks without a period
                refused(panel);
                speaksNone = true;
                continue;
            }
            char state[64];
            TextBuilder text(state, sizeof state);
            text.add(pause == control::kHealthSpeaks ? "running" : "paused");
            const char* separator = " (";
            const struct {
                uint32_t bit;
                const char* name;
            } reasons[] = {{control::kPausedByRightClick, "right-click"},
                           {control::kPausedByCapsLock, "CapsLock"},
                           {control::kPausedByControlMessage, "control message"},
                           {control::kPausedByFullScreen, "full-screen window"}};
            for (const auto& r : reasons) {
                if ((pause & r.bit) == 0) continue;
                text.add(separator).add(r.name);
                separator = ", ";
            }
            if (*separator == ',') text.add(")");
            if (uint64_t{since} <= uint64_t{kTickingPeriods} * period) {
                report(panel, Line({state, ", period ", DecimalText(period).text, " ms, ", DecimalText(ticks).text,
                                    " ticks, last tick ", DecimalText(since).text, " ms ago"})
                                  .text);
                continue;
            }
            // The panel's own message loop takes the time of its ticks; while
            // one of its boxes or dialogs is open the system's loop runs them
            // and that time stays behind. A count that goes on over three
            // periods tells a panel that ticks there.
            const uint32_t wait = period > kLongestHealthWaitMs / 3 ? kLongestHealthWaitMs : 3 * period;
            uint32_t later = ticks;
            if (system != nullptr) {
                system->sleep(wait);
                if (!field(control::kHealthTicks, later)) {
                    notTicking = true;
                    continue;
                }
            }
            if (later != ticks) {
                report(panel, Line({state, ", period ", DecimalText(period).text, " ms, ", DecimalText(later).text,
                                    " ticks, last tick within ", DecimalText(wait).text,
                                    " ms (inside one of its boxes or dialogs)"})
                                  .text);
                continue;
            }
            report(panel, Line({state, ", period ", DecimalText(period).text, " ms, ", DecimalText(ticks).text,
                                " ticks, last tick ", DecimalText(since).text, " ms ago"})
                              .text);
            panelError(panel, Line({" is not ticking: its last tick is older than ",
                                    DecimalText(kTickingPeriods).text, " periods"})
                                  .text);
            notTicking = true;
        }
        if (notTicking) return kExitNotTicking;
        return speaksNone ? kExitNoAnswer : kExitDone;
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
    bool outBytes(const char* bytes, size_t size) override {
        const bool written = console.outBytes(bytes, size);
        outputLost = outputLost || !written;
        return written;
    }
};

// A trace file read whole, up to kLargestTraceFile bytes.
struct TraceFile {
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile() { std::free(data); }

    // nullptr when read, else what went wrong.
    const char* read(const char* path) {
        std::FILE* f = std::fopen(path, "rb");
        if (f == nullptr) return "cannot be opened";
        const char* problem = readFrom(f);
        std::fclose(f);
        return problem;
    }

    char* data = nullptr;
    size_t size = 0;

private:
    const char* readFrom(std::FILE* f) {
        size_t capacity = 0;
        for (;;) {
            if (size == capacity) {
                // One byte beyond the largest file says that it is larger.
                if (capacity > kLargestTraceFile) return "larger than 4 MB: not a trace";
                const size_t grown = capacity ? capacity * 2 : 64 * 1024;
                const size_t room = grown > size_t{kLargestTraceFile} + 1 ? size_t{kLargestTraceFile} + 1 : grown;
                auto* more = static_cast<char*>(std::realloc(data, room));
                if (more == nullptr) return "no memory to read it";
                data = more;
                capacity = room;
            }
            const size_t got = std::fread(data + size, 1, capacity - size, f);
            size += got;
            if (got == 0) break;
        }
        if (std::ferror(f)) return "cannot be read";
        if (size > kLargestTraceFile) return "larger than 4 MB: not a trace";
        return nullptr;
    }
};

// option NAME: the value as the program reads it. A writable option shows
// the word of its value in force (the stored text, or what the program
// takes instead: a switch is "on" only for "True");
// any other name shows its stored text as it is, for a look at the other
// settings (registry value names are in any case, so is NAME).
int showOption(SettingsStore& store, Console& console, const char* name) {
    char stored[kOptionCapacity];
    const bool found = store.readStoredText(kGeneralSubkey, name, kOptionCapacity, stored);
    if (const WritableOption* option = writableOption(name)) {
        console.out(option->wordInForce(stored));
        return kExitDone;
    }
    if (!found) return usageError(console, Line({"unknown option '", name, "': no such value is stored"}));
    console.out(stored);
    return kExitDone;
}

// Every panel is asked to read its settings again; with none running, the
// line says when they are read.
int reloadEveryPanel(Session& session, const char* noPanelLine) {
    findPanels(session.windows, session.panels);
    if (session.panels.empty()) {
        session.console.out(noPanelLine);
        return kExitDone;
    }
    session.reloadAll();
    return session.failed ? kExitNoAnswer : kExitDone;
}

// option NAME VALUE: the word in any case, stored as the program's own text
// for it ("en", "True"), then every panel is asked to read its settings again.
int writeOption(Session& session, SettingsStore& store, const char* name, const char* value) {
    Console& console = session.console;
    const WritableOption* option = writableOption(name);
    if (option == nullptr)
        return usageError(console, Line({"option '", name, "' cannot be written (options: ", kWritableNames, ")"}));
    const char* text = nullptr;
    for (int i = 0; i < 2; ++i)
        if (sameLetters(option->words[i], value)) text = option->values[i];
    if (text == nullptr)
        return usageError(console, Line({"option '", name, "' takes ", option->words[1], " or ", option->words[0],
                                         ", not '", value, "'"}));
    if (!store.writeValueChecked(kGeneralSubkey, option->name, text)) {
        console.err(
            Line({"orbictl: could not store ", option->name, " in HKEY_CURRENT_USER\\Software\\ORBITON\\ORBITON"}).text);
        return kExitSettingLost;
    }
    return reloadEveryPanel(session, "stored; no ORBITON panel is running, the program reads it when it starts");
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

// A parameter as list prints it: without labels ASCII alone, a byte outside
// printable ASCII as \xHH and a backslash as \\ (so the text reads back
// exactly); with them the program's own bytes, control bytes alone escaped
// (a backslash there may be the second byte of a double-byte character).
void addParameter(TextBuilder& text, const char* param, bool asStored) {
    static const char kDigits[] = "0123456789abcdef";
    for (const char* p = param; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (asStored ? !control : (byte >= 0x20 && byte < 0x7F && byte != '\\')) {
            text.add(std::string_view(p, 1));
        } else if (byte == '\\') {
            text.add("\\\\");
        } else {
            const char escaped[] = {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
            text.add(std::string_view(escaped, sizeof escaped));
        }
    }
}

// list: what each gesture does, as the program loads it. The store writes
// the first-run presets while it loads when nothing is installed; the
// registry it is given keeps those writes in memory.
int runList(int argc, const char* const* argv, Registry& registry, Console& console) {
    bool labels = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--labels") == 0 && !labels) labels = true;
        else return usageError(console, Line({"unexpected argument '", argv[i], "'"}));
    }
    ReadOnlyRegistry readOnly(registry);
    ConfigModel model;
    {
        SettingsStore store(readOnly, model);
        store.load();
    }
    if (readOnly.overflowed()) {
        console.err("orbictl: the stored settings could not be read whole");
        return kExitNoAnswer;
    }
    for (GestureKind kind = 0; kind < kGestureKindCount; ++kind) {
        const GestureConfig& g = model.gestures[kind];
        console.out(Line({gestureKindName(kind), " level ", DecimalText(g.turnLevel).text, " split ",
                          g.split ? "1" : "0"})
                        .text);
        for (Zone zone = g.split ? 1 : 0; zone < (g.split ? kZoneCount : 1); ++zone) {
            const ActionSlot& slot = g.slots[zone];
            char line[768];
            TextBuilder text(line, sizeof line);
            text.add("  zone ").addDecimal(zone).add(" code ").addDecimal(slot.code);
            if (labels) {
                if (const char* label = builtInActionLabel(slot.code, model.settings.language))
                    text.add(" label ").add(label);
            }
            if (slot.param[0]) {
                text.add(" param ");
                addParameter(text, slot.param, labels);
            }
            console.out(line);
        }
    }
    return kExitDone;
}

// replay FILE: the decisions of a trace's samples run again.
int runReplay(int argc, const char* const* argv, Console& console) {
    if (argc < 3) return usageError(console, Line({"replay needs a FILE"}));
    if (argc > 3) return usageError(console, Line({"unexpected argument '", argv[3], "'"}));
    const char* path = argv[2];
    TraceFile file;
    if (const char* problem = file.read(path)) {
        console.err(Line({"orbictl: ", path, ": ", problem}).text);
        return kExitBadTrace;
    }
    trace::ReplayOutput replayed;
    if (!trace::replay(std::string_view(file.data, file.size), replayed)) {
        console.err(Line({"orbictl: ", path, ":", DecimalText(replayed.error.line).text, ": ", replayed.error.what})
                        .text);
        return kExitBadTrace;
    }
    ConsoleLines lines{console};
    replayed.writeLines(lines);
    return kExitDone;
}

int noFiles(Console& console, const char* what) {
    console.err(Line({"orbictl: ", what, " cannot be used here: no files can be reached"}).text);
    return kExitUsage;
}

// export [FILE]: the settings as a registry file, made whole before any of
// it is written.
int runExport(int argc, const char* const* argv, Registry& registry, Console& console, const SettingsFiles* files) {
    if (argc > 3) return usageError(console, Line({"unexpected argument '", argv[3], "'"}));
    const char* path = argc == 3 ? argv[2] : nullptr;
    if (path && path[0] == '-') return usageError(console, Line({"unexpected argument '", path, "'"}));
    if (path && files == nullptr) return noFiles(console, "export FILE");
    ByteBuffer text;
    SettingsProblem problem;
    const ExportResult result = exportSettings(registry, text, problem);
    if (result == ExportResult::Unreadable) {
        console.err(Line({"orbictl: ", problem.text, "; nothing is written"}).text);
        return kExitSettingsUnreadable;
    }
    if (result == ExportResult::NoProductKey)
        console.err("orbictl: nothing is stored under HKEY_CURRENT_USER\\Software\\ORBITON: "
                    "the file holds the key alone");
    if (path == nullptr) {
        console.outBytes(text.data(), text.size());
        return kExitDone;
    }
    if (!replaceFile(files->files, path, text.data(), text.size())) {
        console.err(Line({"orbictl: ", path, ": could not be written (an old file of that name is as it was)"}).text);
        return kExitOutputLost;
    }
    return kExitDone;
}

// A problem of a file as one line: "orbictl: FILE:LINE: what", or without
// the line when it is about the file as a whole.
Line fileProblem(const char* path, const SettingsProblem& problem) {
    if (problem.line == 0) return Line({"orbictl: ", path, ": ", problem.text});
    return Line({"orbictl: ", path, ":", DecimalText(problem.line).text, ": ", problem.text});
}

// import FILE: into the registry, or into the ini file of --ini (ini and
// iniPath then), then every panel reads its settings again.
int runImport(int argc, const char* const* argv, Windowing& windows, Registry& registry, const IniRegistry* ini,
              const char* iniPath, Console& console, const SettingsFiles* files) {
    if (argc < 3) return usageError(console, Line({"import needs a FILE"}));
    if (argc > 3) return usageError(console, Line({"unexpected argument '", argv[3], "'"}));
    if (files == nullptr) return noFiles(console, "import");
    const char* path = argv[2];
    ByteBuffer file;
    const char* unread = nullptr;
    switch (files->files.readWhole(path, file)) {
    case IniFiles::ReadResult::Read:
        if (file.size() > kLargestSettingsFile) unread = "larger than 4 MB: not a registry file";
        break;
    case IniFiles::ReadResult::Missing: unread = "cannot be opened (no such file)"; break;
    case IniFiles::ReadResult::Failed: unread = "cannot be read"; break;
    }
    if (unread) {
        console.err(Line({"orbictl: ", path, ": ", unread}).text);
        return kExitBadSettingsFile;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const Converter converter{files->toCp932, files->context};
    ImportCounts counts;
    SettingsProblem problem;
    const ImportResult result =
        ini ? importSettingsToIni(files->files, iniPath, *ini, bytes, file.size(), converter, counts, problem)
            : importSettings(registry, bytes, file.size(), converter, counts, problem);
    switch (result) {
    case ImportResult::Imported: break;
    case ImportResult::BadFile: console.err(fileProblem(path, problem).text); return kExitBadSettingsFile;
    case ImportResult::NotWritable:
        console.err(Line({fileProblem(path, problem).text, "; nothing is written"}).text);
        return kExitSettingLost;
    case ImportResult::WriteFailed:
        console.err(Line({fileProblem(path, problem).text, "; ", DecimalText(counts.written).text,
                          " values before it are written"})
                        .text);
        return kExitSettingLost;
    case ImportResult::IniNotWritten:
        console.err(Line({"orbictl: ", iniPath, ": ", problem.text}).text);
        return kExitSettingLost;
    }
    console.out(Line({"imported ", DecimalText(counts.values).text, " values in ", DecimalText(counts.keys).text,
                      " keys"})
                    .text);
    Session session{windows, console, {}, false};
    return reloadEveryPanel(session, "no ORBITON panel is running: the program reads them when it starts");
}

int runOver(Command command, int argc, const char* const* argv, Windowing& windows, Registry& registry,
            const IniRegistry* ini, const char* iniPath, Console& console, const SettingsFiles* files) {
    switch (command) {
    case Command::Option: return runOption(argc, argv, windows, registry, console);
    case Command::List: return runList(argc, argv, registry, console);
    case Command::Export: return runExport(argc, argv, registry, console, files);
    default: return runImport(argc, argv, windows, registry, ini, iniPath, console, files);
    }
}

// option, list, export and import: over the registry, or after --ini PATH
// over that ini file, their own arguments following as if the two were
// not there.
int runSettingsCommand(Command command, int argc, const char* const* argv, Windowing& windows, Registry& registry,
                       Console& console, const SettingsFiles* files) {
    if (argc > 2 && std::strcmp(argv[2], "--ini") == 0) {
        if (argc < 4) return usageError(console, Line({"--ini needs a PATH"}));
        if (files == nullptr) return noFiles(console, "--ini");
        IniRegistry ini(files->files);
        if (!ini.open(argv[3])) {
            console.err(Line({"orbictl: ", argv[3], ": cannot be read"}).text);
            return kExitUsage;
        }
        return runOver(command, argc - 2, argv + 2, windows, ini, &ini, argv[3], console, files);
    }
    return runOver(command, argc, argv, windows, registry, nullptr, nullptr, console, files);
}

int runCommand(int argc, const char* const* argv, Windowing& windows, Registry& registry, Console& console,
               Hinstance instance, System* system, const SettingsFiles* files) {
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
    if (found->command == Command::Option || found->command == Command::List || found->command == Command::Export ||
        found->command == Command::Import)
        return runSettingsCommand(found->command, argc, argv, windows, registry, console, files);
    if (found->command == Command::Replay) return runReplay(argc, argv, console);
    const TraceVerb* verb = nullptr;
    if (found->command == Command::Trace) {
        if (argc < 3) return usageError(console, Line({"trace needs on, off, clear or dump"}));
        for (const TraceVerb& v : kTraceVerbs)
            if (std::strcmp(v.name, argv[2]) == 0) verb = &v;
        if (verb == nullptr) return usageError(console, Line({"trace takes on, off, clear or dump, not '", argv[2], "'"}));
        if (argc > 3) return usageError(console, Line({"unexpected argument '", argv[3], "'"}));
    } else if (argc > 2) {
        return usageError(console, Line({"unexpected argument '", argv[2], "'"}));
    }

    if (found->command == Command::Version) console.out(Line({"orbictl ", ownVersion()}).text);
    Session session{windows, console, {}, false, system};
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
    case Command::Health: return session.health();
    case Command::Trace:
        if (verb->dump) session.dumpTraces(instance);
        else session.switchTrace(verb->command, verb->done);
        break;
    case Command::Option:
    case Command::List:
    case Command::Export:
    case Command::Import:
    case Command::Replay: break;  // handled above: they need no panel
    }
    return session.failed ? kExitNoAnswer : kExitDone;
}

}  // namespace

int run(int argc, const char* const* argv, Windowing& windows, Registry& registry, Console& console,
        Hinstance instance, System* system, const SettingsFiles* files) {
    WatchedConsole watched(console);
    const int code = runCommand(argc, argv, windows, registry, watched, instance, system, files);
    if (!watched.outputLost) return code;
    console.err("orbictl: standard output could not be written");
    // A code that already names a failure stays; only "done" would be untrue.
    return code == kExitDone ? kExitOutputLost : code;
}

}  // namespace orbiton::orbictl
