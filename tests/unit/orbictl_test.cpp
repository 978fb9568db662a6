#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "control/control_protocol.h"
#include "orbictl/orbictl.h"
#include "shell/app.h"
#include "support/fake_host.h"
#include "support/fixtures.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
namespace control = orbiton::control;

// What a running copy of the program is to the client, by the protocol's
// table; the kinds of window a client may meet under the panel's name.
enum class Kind {
    Running,
    Paused,
    Hung,      // its thread does not take messages
    Refusing,  // knows another magic: every change of state is answered 0
    Mute,      // a window of that class and title that speaks no protocol: 0 to all
    Newer,     // a panel of version 2.05
};

struct FakePanel {
    Kind kind;
    bool paused = false;
    int reloads = 0;
};

intptr_t fakePanelProcedure(void* context, Hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    FakePanel& p = *static_cast<FakePanel*>(context);
    if (p.kind == Kind::Mute) return 0;
    switch (msg) {
    case control::kVersionMessage: return p.kind == Kind::Newer ? 0x0502 : control::kVersionAnswer;
    case control::kStateMessage: return p.paused ? 0 : 1;
    case control::kSetStateMessage:
        if (p.kind == Kind::Refusing || lParam != static_cast<intptr_t>(control::kControlMagic)) return 0;
        p.paused = wParam == 0;
        return 1;
    case control::kReloadMessage:
        if (p.kind == Kind::Refusing || lParam != static_cast<intptr_t>(control::kControlMagic)) return 0;
        ++p.reloads;
        return 1;
    default: return 0;
    }
}

struct Result {
    int code = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Standard output takes the first `writable` lines (all when negative) and
// fails every line after them, as a full disk or a closed pipe does.
struct CapturingConsole final : orbictl::Console {
    Result& result;
    int writable;
    explicit CapturingConsole(Result& r, int writableLines = -1) : result(r), writable(writableLines) {}
    bool out(const char* line) override {
        if (writable == 0) return false;
        if (writable > 0) --writable;
        result.out.emplace_back(line);
        return true;
    }
    void err(const char* line) override { result.err.emplace_back(line); }
};

// A desktop where each panel has a window of the panel's class under
// another title above it, and one of the panel's title under another class
// at the top: the walk must step over both. Panels keep the order in which
// they are added, topmost first; their handles are 0x103, 0x105, 0x107 ...
struct Desk {
    FakeHost host;
    std::deque<FakePanel> panels;
    std::vector<Hwnd> handles;

    Desk() { host.addWindow(control::kPanelTitle, "Notepad"); }
    explicit Desk(const std::vector<Kind>& kinds) : Desk() {
        for (Kind k : kinds) add(k);
    }

    Hwnd add(Kind kind) {
        host.addWindow("ORBITON", control::kPanelClass, true);
        const Hwnd w = host.addWindow(control::kPanelTitle, control::kPanelClass, true);
        panels.push_back({kind, kind == Kind::Paused});
        host.window(w).binding = {fakePanelProcedure, &panels.back()};
        host.window(w).hung = kind == Kind::Hung;
        handles.push_back(w);
        return w;
    }

    Result run(std::vector<const char*> args, int writableLines = -1) {
        args.insert(args.begin(), "orbictl");
        Result r;
        CapturingConsole console(r, writableLines);
        r.code = orbictl::run(static_cast<int>(args.size()), args.data(), host, host, console);
        return r;
    }

    std::vector<int> reloads() const {
        std::vector<int> counts;
        for (const FakePanel& p : panels) counts.push_back(p.reloads);
        return counts;
    }

    std::vector<bool> pausedFlags() const {
        std::vector<bool> flags;
        for (const FakePanel& p : panels) flags.push_back(p.paused);
        return flags;
    }
};

std::vector<std::string> helpText() {
    Desk d;
    return d.run({"--help"}).out;
}

TEST(Orbictl, CommandsAgainstZeroOneAndTwoPanels) {
    using K = Kind;
    const std::string noPanel = "orbictl: no ORBITON panel is running";
    struct Case {
        const char* name;
        std::vector<Kind> panels;
        std::vector<const char*> args;
        int code;
        std::vector<std::string> out;
        std::vector<std::string> err;
        std::vector<bool> pausedAfter;
    };
    const Case cases[] = {
        {"status, none", {}, {"status"}, 2, {}, {noPanel}, {}},
        {"pause, none", {}, {"pause"}, 2, {}, {noPanel}, {}},
        {"resume, none", {}, {"resume"}, 2, {}, {noPanel}, {}},
        {"toggle, none", {}, {"toggle"}, 2, {}, {noPanel}, {}},
        {"version, none: its own first", {}, {"version"}, 2, {"orbictl 1.21"}, {noPanel}, {}},

        {"status, running", {K::Running}, {"status"}, 0, {"running, version 1.21"}, {}, {false}},
        {"status, paused", {K::Paused}, {"status"}, 0, {"paused, version 1.21"}, {}, {true}},
        {"status, another version", {K::Newer}, {"status"}, 0, {"running, version 2.05"}, {}, {false}},
        {"pause, running", {K::Running}, {"pause"}, 0, {"paused"}, {}, {true}},
        {"pause, already paused", {K::Paused}, {"pause"}, 0, {"paused"}, {}, {true}},
        {"resume, paused", {K::Paused}, {"resume"}, 0, {"running"}, {}, {false}},
        {"resume, already running", {K::Running}, {"resume"}, 0, {"running"}, {}, {false}},
        {"toggle, running", {K::Running}, {"toggle"}, 0, {"paused"}, {}, {true}},
        {"toggle, paused", {K::Paused}, {"toggle"}, 0, {"running"}, {}, {false}},
        {"version, one", {K::Running}, {"version"}, 0, {"orbictl 1.21", "panel 1.21"}, {}, {false}},

        {"status, two",
         {K::Running, K::Paused}, {"status"}, 0,
         {"0x00000103: running, version 1.21", "0x00000105: paused, version 1.21"}, {}, {false, true}},
        {"pause, two", {K::Running, K::Paused}, {"pause"}, 0,
         {"0x00000103: paused", "0x00000105: paused"}, {}, {true, true}},
        {"resume, two", {K::Running, K::Paused}, {"resume"}, 0,
         {"0x00000103: running", "0x00000105: running"}, {}, {false, false}},
        {"toggle, one of two running: both pause", {K::Paused, K::Running}, {"toggle"}, 0,
         {"0x00000103: paused", "0x00000105: paused"}, {}, {true, true}},
        {"toggle, both running", {K::Running, K::Running}, {"toggle"}, 0,
         {"0x00000103: paused", "0x00000105: paused"}, {}, {true, true}},
        {"toggle, both paused: both resume", {K::Paused, K::Paused}, {"toggle"}, 0,
         {"0x00000103: running", "0x00000105: running"}, {}, {false, false}},
        {"version, two", {K::Running, K::Newer}, {"version"}, 0,
         {"orbictl 1.21", "0x00000103: panel 1.21", "0x00000105: panel 2.05"}, {}, {false, false}},

        {"status, hung alone: still named", {K::Hung}, {"status"}, 3, {},
         {"orbictl: panel 0x00000103 did not answer"}, {false}},
        {"status, hung and running", {K::Hung, K::Running}, {"status"}, 3,
         {"0x00000105: running, version 1.21"}, {"orbictl: panel 0x00000103 did not answer"}, {false, false}},
        {"pause, running and hung", {K::Running, K::Hung}, {"pause"}, 3,
         {"0x00000103: paused"}, {"orbictl: panel 0x00000105 did not answer"}, {true, false}},
        {"toggle, hung and paused: the hung one has no say", {K::Hung, K::Paused}, {"toggle"}, 3,
         {"0x00000105: running"}, {"orbictl: panel 0x00000103 did not answer"}, {false, false}},
        {"version, hung", {K::Hung}, {"version"}, 3, {"orbictl 1.21"},
         {"orbictl: panel 0x00000103 did not answer"}, {false}},
        {"pause, refusing", {K::Refusing}, {"pause"}, 3, {},
         {"orbictl: panel 0x00000103 refused (answered 0)"}, {false}},
        {"resume, refusing and paused", {K::Paused, K::Refusing}, {"resume"}, 3,
         {"0x00000103: running"}, {"orbictl: panel 0x00000105 refused (answered 0)"}, {false, false}},
        {"status, refusing: it still tells", {K::Refusing}, {"status"}, 0, {"running, version 1.21"}, {}, {false}},
        {"status, mute", {K::Mute}, {"status"}, 3, {},
         {"orbictl: panel 0x00000103 refused (answered 0)"}, {false}},
        {"version, mute", {K::Mute}, {"version"}, 3, {"orbictl 1.21"},
         {"orbictl: panel 0x00000103 refused (answered 0)"}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(c.panels);
        const Result r = d.run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(d.pausedFlags(), c.pausedAfter);
    }
}

// A line of standard output that cannot be written is a failure: the
// command still does what it was asked, says on standard error that its
// output is lost, and exits with 4 unless a failure of its own is named by
// its code already.
TEST(Orbictl, AnOutputThatCannotBeWrittenFailsTheCommand) {
    using K = Kind;
    const std::string lost = "orbictl: standard output could not be written";
    const std::string noPanel = "orbictl: no ORBITON panel is running";
    struct Case {
        const char* name;
        std::vector<Kind> panels;
        std::vector<const char*> args;
        int writable;  // lines standard output takes before it fails
        int code;
        std::vector<std::string> out;
        std::vector<std::string> err;
        std::vector<bool> pausedAfter;
    };
    const Case cases[] = {
        {"status, running", {K::Running}, {"status"}, 0, 4, {}, {lost}, {false}},
        {"status, two: the second line lost", {K::Running, K::Paused}, {"status"}, 1, 4,
         {"0x00000103: running, version 1.21"}, {lost}, {false, true}},
        {"pause, two: both still paused", {K::Running, K::Running}, {"pause"}, 0, 4, {}, {lost}, {true, true}},
        {"toggle, paused", {K::Paused}, {"toggle"}, 0, 4, {}, {lost}, {false}},
        {"version, one: the panel's line lost", {K::Running}, {"version"}, 1, 4, {"orbictl 1.21"}, {lost}, {false}},
        {"help", {}, {"--help"}, 0, 4, {}, {lost}, {}},
        {"version, none: no panel stays the code", {}, {"version"}, 0, 2, {}, {noPanel, lost}, {}},
        {"status, hung and running: no answer stays the code", {K::Hung, K::Running}, {"status"}, 0, 3, {},
         {"orbictl: panel 0x00000103 did not answer", lost}, {false, false}},
        {"status, none: nothing was lost", {}, {"status"}, 0, 2, {}, {noPanel}, {}},
        {"all lines written", {K::Running}, {"version"}, 2, 0, {"orbictl 1.21", "panel 1.21"}, {}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(c.panels);
        const Result r = d.run(c.args, c.writable);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(d.pausedFlags(), c.pausedAfter);
    }
    // A usage error writes only to standard error: its code and text stay.
    Desk d({K::Running});
    const Result r = d.run({"stop"}, 0);
    EXPECT_EQ(r.code, orbictl::kExitUsage);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.front(), "orbictl: unknown command 'stop'");
    EXPECT_NE(r.err.back(), lost);
}

TEST(Orbictl, SendsTheProtocolsMessagesWithATimeoutThatGivesUpOnAHungPanel) {
    const std::string magic = hex(control::kControlMagic);
    // The timeout as documented, not the constant: a change of it must show here.
    const std::string tail = " SMTO_ABORTIFHUNG 2000";
    struct Case {
        const char* command;
        Kind panel;
        std::vector<std::string> sent;  // to the one panel, 0x103
    };
    const Case cases[] = {
        {"status", Kind::Running, {"WM_USER 0x0 0x0", "WM_USER+1 0x0 0x0"}},
        {"status", Kind::Hung, {"WM_USER 0x0 0x0"}},  // nothing more to a panel that did not answer
        {"pause", Kind::Running, {"WM_USER+2 0x0 " + magic}},
        {"resume", Kind::Paused, {"WM_USER+2 0x1 " + magic}},
        {"toggle", Kind::Running, {"WM_USER+1 0x0 0x0", "WM_USER+2 0x0 " + magic}},
        {"toggle", Kind::Paused, {"WM_USER+1 0x0 0x0", "WM_USER+2 0x1 " + magic}},
        {"toggle", Kind::Hung, {"WM_USER+1 0x0 0x0"}},
        {"version", Kind::Running, {"WM_USER 0x0 0x0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(static_cast<int>(c.panel)));
        Desk d({c.panel});
        d.host.take();
        d.run({c.command});
        std::vector<std::string> expected;
        for (const std::string& m : c.sent) expected.push_back("SendMessageTimeout 0x103 " + m + tail);
        EXPECT_EQ(d.host.take(), expected);
    }
}

// A command line that is a usage error: exit code 1, nothing on standard
// output, the error and then the usage on standard error, nothing sent.
void expectUsageError(Desk& d, const std::vector<const char*>& args, const char* error) {
    d.host.take();
    const Result r = d.run(args);
    EXPECT_EQ(r.code, orbictl::kExitUsage);
    EXPECT_TRUE(r.out.empty());
    std::vector<std::string> expected{error};
    const std::vector<std::string> usage = helpText();
    expected.insert(expected.end(), usage.begin(), usage.end());
    EXPECT_EQ(r.err, expected);
    EXPECT_TRUE(d.host.take().empty()) << "nothing is sent on a usage error";
}

TEST(Orbictl, UsageErrorsSayWhatIsWrongThenTheUsageOnStandardError) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{}, "orbictl: no command given"},
        {{"stop"}, "orbictl: unknown command 'stop'"},
        {{"STATUS"}, "orbictl: unknown command 'STATUS'"},
        {{""}, "orbictl: unknown command ''"},
        {{"-x"}, "orbictl: unknown command '-x'"},
        {{"status", "now"}, "orbictl: unexpected argument 'now'"},
        {{"pause", "--help"}, "orbictl: unexpected argument '--help'"},
        {{"--help", "status"}, "orbictl: unexpected argument 'status'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Desk d({Kind::Running});
        expectUsageError(d, c.args, c.error);
        EXPECT_FALSE(d.panels[0].paused);
    }
}

TEST(Orbictl, HelpDocumentsTheCommandsAndExitCodesWithoutAPanel) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        Desk d;
        const Result r = d.run({flag});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.err.empty());
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.front(), "usage: orbictl COMMAND");
        auto has = [&](const std::string& line) {
            for (const std::string& l : r.out)
                if (l == line) return true;
            return false;
        };
        for (const char* line : {"  0  done", "  1  usage error", "  2  no panel running",
                                 "  3  a panel did not answer, or refused (answered 0)",
                                 "  4  the output could not be written",
                                 "  5  the setting could not be stored"})
            EXPECT_TRUE(has(line)) << line;
        for (const char* command : {"status", "pause", "resume", "toggle", "version", "option", "-h, --help"}) {
            bool listed = false;
            for (const std::string& l : r.out) listed = listed || l.rfind(std::string("  ") + command + " ", 0) == 0;
            EXPECT_TRUE(listed) << command;
        }
        EXPECT_TRUE(has("A panel that does not answer within 2000 ms is named on standard error."));
    }
}

// The client and the program's own panel agree on the protocol: the
// program, started over the fake desktop, answers through its window
// procedure.
TEST(Orbictl, DrivesTheProgramsOwnPanel) {
    testing::StartedProgram p(testing::installed);
    ASSERT_TRUE(p.started);
    FakeHost& host = p.host;
    const App& app = p.app;
    struct Step {
        const char* command;
        std::vector<std::string> out;
        bool paused;
    };
    const Step steps[] = {
        {"status", {"running, version 1.21"}, false}, {"pause", {"paused"}, true},
        {"status", {"paused, version 1.21"}, true},   {"version", {"orbictl 1.21", "panel 1.21"}, true},
        {"toggle", {"running"}, false},               {"toggle", {"paused"}, true},
        {"resume", {"running"}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        Result r;
        CapturingConsole console(r);
        const char* argv[] = {"orbictl", s.command};
        EXPECT_EQ(orbictl::run(2, argv, host, host, console), 0);
        EXPECT_EQ(r.out, s.out);
        EXPECT_TRUE(r.err.empty());
        EXPECT_EQ(app.pause.paused, s.paused);
        EXPECT_EQ(host.classIcon(p.panel()), s.paused ? app.startup.icons.paused : app.startup.icons.active);
    }
}

// The panel is created visible, so it is activated inside CreateWindowEx;
// while the system waits on other programs' windows for that, a message
// another program sends to the panel is delivered. A client that finds the
// panel then and pauses it has paused it: start-up sets the initial state
// before the window exists, not after.
TEST(Orbictl, PausesAPanelThatIsStillBeingCreated) {
    Result during;
    testing::StartedProgram p([&during](FakeHost& host) {
        testing::installed(host);
        FakeHost* desktop = &host;
        host.whileCreating = [desktop, &during](Hwnd) {
            CapturingConsole console(during);
            const char* argv[] = {"orbictl", "pause"};
            during.code = orbictl::run(2, argv, *desktop, *desktop, console);
        };
    });
    ASSERT_TRUE(p.started);
    EXPECT_EQ(during.code, 0);
    EXPECT_EQ(during.out, std::vector<std::string>{"paused"});
    EXPECT_TRUE(p.app.pause.paused);
    EXPECT_EQ(p.host.classIcon(p.panel()), p.app.startup.icons.paused);
    Result after;
    CapturingConsole console(after);
    const char* argv[] = {"orbictl", "status"};
    EXPECT_EQ(orbictl::run(2, argv, p.host, p.host, console), 0);
    EXPECT_EQ(after.out, std::vector<std::string>{"paused, version 1.21"});
    // Detection is paused: a tick with the cursor moved ends before the tracker.
    p.host.cursor = {500, 300};
    p.tick();
    EXPECT_EQ(p.app.tracker.previous, Point{});
}

TEST(Orbictl, VersionAnswersReadAsMajorDotMinor) {
    struct Case {
        uint32_t answer;
        const char* text;
    };
    const Case cases[] = {
        {control::kVersionAnswer, "1.21"}, {0x0001, "1.00"},    {0x0502, "2.05"},
        {0x3201, "1.50"},                  {0xFFFF, "255.255"}, {0x00ABCDEF, "239.205"},  // bits above 16 ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(orbictl::versionText(c.answer).text, c.text);
    }
    // The client is released with the panel it talks to.
    EXPECT_STREQ(orbictl::ownVersion(), orbictl::versionText(control::kVersionAnswer).text);
}

// ---- option NAME [VALUE] ---------------------------------------------------------

const char* const kGeneralKey = "Software\\ORBITON\\ORBITON";

// Without VALUE, the setting as the program reads it: the language in force
// for a writable option (whatever is stored), any other value's text as
// stored. NAME is in any case, as registry value names are. Nothing is sent
// and nothing is written.
TEST(OrbictlOption, ShowsOneSettingAsTheProgramReadsIt) {
    struct Case {
        const char* name;
        const char* stored;  // "Language", nullptr for none
        std::vector<const char*> args;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"nothing stored: Japanese", nullptr, {"option", "language"}, {"ja"}},
        {"en", "en", {"option", "language"}, {"en"}},
        {"ja", "ja", {"option", "language"}, {"ja"}},
        {"another text reads as Japanese", "fr", {"option", "language"}, {"ja"}},
        {"EN is not en to the program", "EN", {"option", "language"}, {"ja"}},
        {"the name in any case", "en", {"option", "LANGUAGE"}, {"en"}},
        {"the name as stored", "en", {"option", "Language"}, {"en"}},
        {"another stored value, as stored", "en", {"option", "timer"}, {"50"}},
        {"and in any case", "en", {"option", "TIMER"}, {"50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d({Kind::Running});
        d.host.setRegistryText(kGeneralKey, "timer", "50");
        if (c.stored) d.host.setRegistryText(kGeneralKey, "Language", c.stored);
        d.host.take();
        const int writes = d.host.registryWrites;
        const Result r = d.run(c.args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.empty());
        EXPECT_TRUE(d.host.take().empty()) << "no panel is asked";
        EXPECT_EQ(d.host.registryWrites, writes);
        EXPECT_EQ(d.reloads(), std::vector<int>{0});
    }
    // Showing needs no panel; a name with no value stored is no option.
    Desk none;
    EXPECT_EQ(none.run({"option", "language"}).out, std::vector<std::string>{"ja"});
    const Result missing = none.run({"option", "kakunin"});
    EXPECT_EQ(missing.code, orbictl::kExitUsage);
    ASSERT_FALSE(missing.err.empty());
    EXPECT_EQ(missing.err.front(), "orbictl: unknown option 'kakunin': no such value is stored");
}

// With VALUE, the option is stored under its own name in the general
// subkey, then every panel is asked to reload: each one's line says it did,
// or the failure is named as for the other commands.
TEST(OrbictlOption, StoresTheValueThenEveryPanelReloads) {
    using K = Kind;
    const std::string magic = hex(control::kControlMagic);
    struct Case {
        const char* name;
        std::vector<Kind> panels;
        std::vector<const char*> args;
        int code;
        std::vector<std::string> out;
        std::vector<std::string> err;
        std::vector<int> reloads;
        const char* stored;
    };
    const Case cases[] = {
        {"no panel: stored for the next start", {}, {"option", "language", "en"}, 0,
         {"stored; no ORBITON panel is running, the program reads it when it starts"}, {}, {}, "en"},
        {"one panel", {K::Running}, {"option", "language", "en"}, 0, {"reloaded"}, {}, {1}, "en"},
        {"a paused panel reloads too", {K::Paused}, {"option", "language", "ja"}, 0, {"reloaded"}, {}, {1}, "ja"},
        {"the value in any case, stored as the program reads it", {K::Running}, {"option", "Language", "EN"}, 0,
         {"reloaded"}, {}, {1}, "en"},
        {"two panels", {K::Running, K::Paused}, {"option", "language", "en"}, 0,
         {"0x00000103: reloaded", "0x00000105: reloaded"}, {}, {1, 1}, "en"},
        {"a hung panel is named, the other still reloads", {K::Hung, K::Running}, {"option", "language", "en"}, 3,
         {"0x00000105: reloaded"}, {"orbictl: panel 0x00000103 did not answer"}, {0, 1}, "en"},
        {"a refusing panel", {K::Refusing}, {"option", "language", "en"}, 3, {},
         {"orbictl: panel 0x00000103 refused (answered 0)"}, {0}, "en"},
        {"a mute window", {K::Mute}, {"option", "language", "en"}, 3, {},
         {"orbictl: panel 0x00000103 refused (answered 0)"}, {0}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(c.panels);
        d.host.take();
        d.host.registryWriteLog.clear();
        const Result r = d.run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(d.reloads(), c.reloads);
        EXPECT_EQ(d.host.registryWriteLog,
                  std::vector<std::string>{std::string("software\\orbiton\\orbiton\\Language=") + c.stored});
        std::vector<std::string> sent;
        for (Hwnd panel : d.handles)
            sent.push_back("SendMessageTimeout " + hex(panel) + " WM_USER+3 0x0 " + magic + " SMTO_ABORTIFHUNG 2000");
        EXPECT_EQ(d.host.take(), sent);
        EXPECT_EQ(d.host.registryText(kGeneralKey, "Language"), c.stored);
    }
}

// A wrong option or value is a usage error: nothing is stored, no panel is
// asked, and the usage follows on standard error.
TEST(OrbictlOption, BadUsageStoresAndSendsNothing) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"option"}, "orbictl: option needs a NAME"},
        {{"option", "language", "fr"}, "orbictl: option 'language' takes en or ja, not 'fr'"},
        {{"option", "language", ""}, "orbictl: option 'language' takes en or ja, not ''"},
        {{"option", "language", "english"}, "orbictl: option 'language' takes en or ja, not 'english'"},
        {{"option", "timer", "20"}, "orbictl: option 'timer' cannot be written (options: language)"},
        {{"option", "iniset", "0"}, "orbictl: option 'iniset' cannot be written (options: language)"},
        {{"option", "language", "en", "now"}, "orbictl: unexpected argument 'now'"},
        {{"OPTION", "language"}, "orbictl: unknown command 'OPTION'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Desk d({Kind::Running});
        expectUsageError(d, c.args, c.error);
        EXPECT_EQ(d.host.registryWrites, 0);
        EXPECT_EQ(d.reloads(), std::vector<int>{0});
    }
}

// A value that cannot be stored (a key that grants reading only) fails with
// its own code, and no panel is asked to reload.
TEST(OrbictlOption, AValueThatCannotBeStoredFailsWithoutAReload) {
    Desk d({Kind::Running});
    d.host.setRegistryText(kGeneralKey, "iniset", "1");
    d.host.limitKeyAccess(kGeneralKey, testing::KEY_READ_);
    d.host.take();
    const Result r = d.run({"option", "language", "en"});
    EXPECT_EQ(r.code, orbictl::kExitSettingLost);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, std::vector<std::string>{
                         "orbictl: could not store Language in HKEY_CURRENT_USER\\Software\\ORBITON\\ORBITON"});
    EXPECT_TRUE(d.host.take().empty());
    EXPECT_EQ(d.reloads(), std::vector<int>{0});
    EXPECT_EQ(d.host.registryText(kGeneralKey, "Language"), "<missing>");
}

// The program's own panel: after `option language en` its next dialog is
// English, at once, and `option language ja` brings Japanese back.
TEST(OrbictlOption, SwitchesTheProgramsOwnPanelAtOnce) {
    testing::StartedProgram p(testing::installed);
    ASSERT_TRUE(p.started);
    auto orbictl = [&p](std::vector<const char*> args) {
        args.insert(args.begin(), "orbictl");
        Result r;
        CapturingConsole console(r);
        r.code = orbictl::run(static_cast<int>(args.size()), args.data(), p.host, p.host, console);
        return r;
    };
    auto aboutTemplate = [&p]() {
        p.host.take();
        p.send(WM_LBUTTONDOWN_, 1, (68 << 16) | 152);
        p.send(WM_LBUTTONUP_, 0, (68 << 16) | 152);
        for (const std::string& line : p.host.take())
            if (line.rfind("DialogBox ", 0) == 0) return line.substr(0, line.find(' ', 10));
        return std::string("none");
    };
    EXPECT_EQ(aboutTemplate(), "DialogBox 102");
    Result r = orbictl({"option", "language", "en"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::vector<std::string>{"reloaded"});
    EXPECT_EQ(p.app.model.settings.language, Language::English);
    EXPECT_EQ(orbictl({"option", "language"}).out, std::vector<std::string>{"en"});
    EXPECT_EQ(aboutTemplate(), "DialogBox 1102");
    EXPECT_EQ(orbictl({"option", "language", "ja"}).code, 0);
    EXPECT_EQ(aboutTemplate(), "DialogBox 102");
    EXPECT_EQ(p.host.registryText(kGeneralKey, "Language"), "ja");
}

}  // namespace
}  // namespace orbiton
