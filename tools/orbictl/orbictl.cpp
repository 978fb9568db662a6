#include "orbictl/orbictl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/control_protocol.h"

#ifndef ORBICTL_VERSION
#error "the build gives the release as ORBICTL_VERSION"
#endif

namespace orbiton::orbictl {

namespace {

using control::kControlMagic;
using control::kPanelClass;
using control::kPanelTitle;
using control::kSetStateMessage;
using control::kStateMessage;
using control::kVersionMessage;

// The help text, line by line: printed by --help, and after every usage error.
// The line on the timeout goes between the two parts.
constexpr const char* kUsageHead[] = {
    "usage: orbictl COMMAND",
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
};

enum class Command { Status, Pause, Resume, Toggle, Version };

struct CommandName {
    const char* name;
    Command command;
};

constexpr CommandName kCommands[] = {
    {"status", Command::Status}, {"pause", Command::Pause},     {"resume", Command::Resume},
    {"toggle", Command::Toggle}, {"version", Command::Version},
};

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// printf into one line of the console.
struct Line {
    char text[256] = {};
    Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
};

void printUsage(Console& console, bool toError) {
    auto print = [&](const char* line) { toError ? console.err(line) : console.out(line); };
    for (const char* line : kUsageHead) print(line);
    print(Line("A panel that does not answer within %u ms is named on standard error.", kAnswerTimeoutMs).text);
    for (const char* line : kUsageTail) print(line);
}

int usageError(Console& console, const Line& message) {
    console.err(Line("orbictl: %s", message.text).text);
    printUsage(console, true);
    return kExitUsage;
}

// Every panel, topmost first: FindWindowEx goes on from the one found last.
std::vector<Hwnd> findPanels(Windowing& windows) {
    std::vector<Hwnd> panels;
    for (Hwnd w = windows.findWindowEx(nullptr, nullptr, kPanelClass, kPanelTitle); w;
         w = windows.findWindowEx(nullptr, w, kPanelClass, kPanelTitle))
        panels.push_back(w);
    return panels;
}

// A handle as the probe and the tools of the platform print one.
struct HandleText {
    char text[24] = {};
    explicit HandleText(Hwnd w) {
        std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(w.value));
    }
};

// One command's conversation with the panels found, and what it reports.
struct Session {
    Windowing& windows;
    Console& console;
    std::vector<Hwnd> panels;
    bool failed = false;

    // The panel's answer, or false when it did not give one in time; a
    // hung panel is given up at once.
    bool ask(Hwnd panel, uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t& answer) {
        answer = 0;
        if (windows.sendMessageTimeout(panel, msg, wParam, lParam, SMTO_ABORTIFHUNG_, kAnswerTimeoutMs, answer))
            return true;
        console.err(Line("orbictl: panel %s did not answer", HandleText(panel).text).text);
        failed = true;
        return false;
    }

    void refused(Hwnd panel) {
        console.err(Line("orbictl: panel %s refused (answered 0)", HandleText(panel).text).text);
        failed = true;
    }

    // One panel's line on standard output: named by its handle when there are several.
    void report(Hwnd panel, const char* what) {
        if (panels.size() == 1) console.out(what);
        else console.out(Line("%s: %s", HandleText(panel).text, what).text);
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
            report(panel, Line("%s, version %s", isRunning ? "running" : "paused", v.text).text);
        }
    }

    void setAll(bool paused) {
        for (Hwnd panel : panels) setPaused(panel, paused);
    }

    // Pauses all when any runs, else resumes all, so that the copies end in
    // one state. Panels that do not say their state are left alone.
    void toggle() {
        std::vector<Hwnd> answering;
        bool anyRunning = false;
        for (Hwnd panel : panels) {
            bool isRunning = false;
            if (!running(panel, isRunning)) continue;
            answering.push_back(panel);
            anyRunning = anyRunning || isRunning;
        }
        for (Hwnd panel : answering) setPaused(panel, anyRunning);
    }

    void versions() {
        for (Hwnd panel : panels) {
            VersionText v;
            if (version(panel, v)) report(panel, Line("panel %s", v.text).text);
        }
    }
};

}  // namespace

VersionText versionText(uint32_t answer) {
    VersionText v;
    std::snprintf(v.text, sizeof v.text, "%u.%02u", static_cast<unsigned>(control::versionMajor(answer)),
                  static_cast<unsigned>(control::versionMinor(answer)));
    return v;
}

const char* ownVersion() { return ORBICTL_VERSION; }

int run(int argc, const char* const* argv, Windowing& windows, Console& console) {
    if (argc < 2) return usageError(console, Line("no command given"));
    const char* name = argv[1];
    if (isHelp(name)) {
        if (argc > 2) return usageError(console, Line("unexpected argument '%s'", argv[2]));
        printUsage(console, false);
        return kExitDone;
    }
    const CommandName* found = nullptr;
    for (const CommandName& c : kCommands)
        if (std::strcmp(c.name, name) == 0) found = &c;
    if (found == nullptr) return usageError(console, Line("unknown command '%s'", name));
    if (argc > 2) return usageError(console, Line("unexpected argument '%s'", argv[2]));

    if (found->command == Command::Version) console.out(Line("orbictl %s", ownVersion()).text);
    Session session{windows, console, findPanels(windows)};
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
    }
    return session.failed ? kExitNoAnswer : kExitDone;
}

}  // namespace orbiton::orbictl
