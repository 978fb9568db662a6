/*
 * Tests orbictl, the command-line client, by calling orbictl::run in-process with a fake desktop
 * in place of Windows. In most tests a Desk puts fake panels on a FakeHost; the client finds their
 * windows and sends messages, which fakePanelProcedure answers from a FakePanel's state. A trace
 * dump runs back the other way: the panel sends WM_COPYDATA parts to a window of the client's
 * while the client still waits for its answer. Exit code, output lines, the host's log of calls
 * and the registry are then compared with exact expectations. Other tests start the program itself
 * over the same fake host, so that client and panel are checked against each other. Several tests
 * clear the host's log just before the run, so that the log holds that run's calls alone.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "actions/action_catalogue.h"
#include "control/control_protocol.h"
#include "control/trace_protocol.h"
#include "orbictl/read_only_registry.h"
#include "orbictl/orbictl.h"
#include "setup/options_dialog.h"
#include "shell/app.h"
#include "support/fake_host.h"
#include "support/fixtures.h"
#include "support/setup_templates.h"
#include "support/started_program.h"
#include "trace/trace_text.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
namespace control = orbiton::control;

// What a running copy of the program is to the client, by the protocol's
// table; the kinds of window a client may meet under the panel's name.
enum class Kind {
    // Has no branch of its own in fakePanelProcedure: it follows the full protocol and starts with
    // paused false.
    Running,
    // Differs from Running just in its starting state. Desk::add sets paused to true, and from
    // then on both kinds take the same path.
    Paused,
    Hung,      // its thread does not take messages
    Refusing,  // knows another magic: every change of state is answered 0
    Mute,      // a window of that class and title that speaks no protocol: 0 to all
    // Differs in the version answer alone, 0x0502: the low byte 02 is the major number and the
    // next byte 05 the minor, which reads as 2.05.
    Newer,     // a panel of version 2.05
};

// One WM_COPYDATA part of a dump as a fake panel sends it.
struct DumpPart {
    // Copied to CopyData::tag, by which the receiver tells a header from records. A test may put
    // an unknown value here to have the part refused.
    uintptr_t tag = 0;
    std::vector<uint8_t> bytes;
    bool withoutData = false;  // lpData null, cbData as the bytes say
};

// What a fake panel answers to the trace's and health's messages.
struct TraceSide {
    // Set by kTraceOn and kTraceOff, and tested before a clear or a dump, which both answer
    // kTraceIsOff while it is false. Tests of dumps set it directly instead of sending a trace on
    // first.
    bool on = false;
    bool noMemory = false;        // kTraceOn finds no memory
    std::vector<DumpPart> parts;  // sent on a dump, in order, while a part is taken
    intptr_t dumpAnswer = control::kTraceDone;  // once every part is taken
    std::vector<bool> taken;      // what the receiver answered to each part sent
};

// The defaults describe a healthy panel that is not paused: the last tick is 12 ms old, well
// within ten periods of 50 ms. Tests copy this and change one or two fields, so a changed default
// shifts the expected text of many cases.
struct HealthSide {
    // A set of bits. kHealthSpeaks has to be among them, or the client takes the answer for a
    // refusal; reasons for a pause are therefore added with |= and not assigned.
    uint32_t pause = control::kHealthSpeaks;
    uint32_t periodMs = 50;
    uint32_t ticks = 1234;
    uint32_t sinceTickMs = 12;
    bool hangsAfterPause = false;  // answers the pause, then takes no more messages
};

// The state behind one fake window. The window's binding holds this object's address, so the
// object must stay where it is for as long as the window can get messages.
struct FakePanel {
    Kind kind = Kind::Running;
    bool paused = false;
    int reloads = 0;
    // Borrowed from the Desk that holds this panel. It is needed because the panel sends messages
    // itself during a dump, and can mark its own window as hung.
    FakeHost* host = nullptr;
    // The panel's own window handle, given as the sender of its WM_COPYDATA parts and used to find
    // its window when it is to hang.
    Hwnd self;
    TraceSide trace;
    HealthSide health;
};

// Answers the two trace messages once the caller has checked kind and magic. wParam has two
// meanings: for kTraceMessage it is the verb (on, off or clear), for the dump message it is the
// handle of the window that takes the parts.
intptr_t fakeTrace(FakePanel& p, uint32_t msg, uintptr_t wParam) {
    if (msg == control::kTraceMessage) {
        switch (wParam) {
        case control::kTraceOn:
            // Returns before the flag is touched, so a panel without memory keeps the trace state
            // it had. The test expects it still off afterwards.
            if (p.trace.noMemory) return control::kTraceNoMemory;
            p.trace.on = true;
            return control::kTraceDone;
        case control::kTraceOff: p.trace.on = false; return control::kTraceDone;
        case control::kTraceClear: return p.trace.on ? control::kTraceDone : control::kTraceIsOff;
        default: return 0;
        }
    }
    // The dump, as the panel sends it: each part in turn until one is not taken.
    if (!p.trace.on) return control::kTraceIsOff;
    for (const DumpPart& part : p.trace.parts) {
        CopyData data;
        data.tag = part.tag;
        // The size is taken from the bytes even when the pointer is null. That gives a part which
        // claims 144 bytes and brings none, a case the client has to refuse.
        data.bytes = static_cast<uint32_t>(part.bytes.size());
        data.data = part.withoutData ? nullptr : part.bytes.data();
        intptr_t answer = 0;
        // This send is nested: the client is still inside its own SendMessageTimeout for the dump
        // when its receiver window gets the part. The data is lent for the length of the call, so
        // the receiver has to copy what it wants to keep.
        const bool sent = p.host->sendMessageTimeout(Hwnd{wParam}, WM_COPYDATA_, p.self.value,
                                                     reinterpret_cast<intptr_t>(&data), SMTO_ABORTIFHUNG_, 5000, answer);
        // A part counts as taken if the send went through and the answer was not 0. The result is
        // noted before the loop stops, so a refused part leaves a closing false: a header taken
        // and a bad second part give {true, false}.
        p.trace.taken.push_back(sent && answer != 0);
        if (!p.trace.taken.back()) return control::kTraceNotTaken;
    }
    // Reached when no part was refused, and also when there were no parts at all. A test can set
    // the answer to something other than kTraceDone to see that complete parts alone do not make
    // the client print.
    return p.trace.dumpAnswer;
}

// The window procedure of each fake panel; context is the FakePanel bound in Desk::add. A hung
// panel needs no branch here, because the flag on its window keeps messages from arriving. Mute is
// dealt with before the switch, so that it answers 0 even to the version question.
intptr_t fakePanelProcedure(void* context, Hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    FakePanel& p = *static_cast<FakePanel*>(context);
    if (p.kind == Kind::Mute) return 0;
    // The magic travels in lParam. The trace, health, set-state and reload messages demand it,
    // while the version and state questions are answered without it; that is why `status` works on
    // a refusing panel and `pause` does not.
    const bool magic = lParam == static_cast<intptr_t>(control::kControlMagic);
    switch (msg) {
    case control::kTraceMessage:
    case control::kTraceDumpMessage:
        if (p.kind == Kind::Refusing || !magic) return 0;
        return fakeTrace(p, msg, wParam);
    case control::kHealthMessage:
        if (p.kind == Kind::Refusing || !magic) return 0;
        // Set while the first health question is being handled, so this answer still gets back and
        // the next question finds a hung window. With it the test covers a panel that stops
        // between two of the client's four questions.
        if (p.health.hangsAfterPause) p.host->window(p.self).hung = true;
        switch (wParam) {
        case control::kHealthPause: return p.health.pause;
        case control::kHealthPeriodMs: return p.health.periodMs;
        case control::kHealthTicks: return static_cast<intptr_t>(p.health.ticks);
        case control::kHealthSinceTickMs: return static_cast<intptr_t>(p.health.sinceTickMs);
        default: return 0;
        }
    case control::kVersionMessage: return p.kind == Kind::Newer ? 0x0502 : control::kVersionAnswer;
    // 0 means paused here, the same value a window without the protocol gives to everything. The
    // state answer by itself cannot tell the two apart; `status` asks for the version first, where
    // 0 counts as a refusal.
    case control::kStateMessage: return p.paused ? 0 : 1;
    case control::kSetStateMessage:
        if (p.kind == Kind::Refusing || lParam != static_cast<intptr_t>(control::kControlMagic)) return 0;
        // wParam 0 pauses and any other value resumes. The answer is 1 whatever the state was
        // before, so pausing a paused panel counts as done and not as a refusal.
        p.paused = wParam == 0;
        return 1;
    case control::kReloadMessage:
        if (p.kind == Kind::Refusing || lParam != static_cast<intptr_t>(control::kControlMagic)) return 0;
        // Counted instead of flagged, so that a test sees a panel asked twice as well as one not
        // asked at all.
        ++p.reloads;
        return 1;
    default: return 0;
    }
}

// What one run of the client left behind. The code starts at -1, which is none of the documented
// exit codes 0 to 5, so a run that did not take place cannot pass for a success.
struct Result {
    int code = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Standard output takes the first `writable` lines (all when negative) and
// fails every line after them, as a full disk or a closed pipe does.
struct CapturingConsole final : orbictl::Console {
    // A reference, so the Result must outlive the console. The callers declare the Result first
    // and the console after it.
    Result& result;
    int writable;
    explicit CapturingConsole(Result& r, int writableLines = -1) : result(r), writable(writableLines) {}
    bool out(const char* line) override {
        // Once the count has come down to 0 it stays there and every later line fails too. With 1
        // writable line the first is kept and the count drops to 0; the second is refused and is
        // not kept.
        if (writable == 0) return false;
        // A negative count is left alone, which is what makes -1 mean no limit.
        if (writable > 0) --writable;
        result.out.emplace_back(line);
        return true;
    }
    // Standard error has no limit, so the message that output was lost can still be seen when
    // standard output takes nothing.
    void err(const char* line) override { result.err.emplace_back(line); }
};

// A desktop where each panel has a window of the panel's class under
// another title above it, and one of the panel's title under another class
// at the top: the walk must step over both. Panels keep the order in which
// they are added, topmost first; their handles are 0x103, 0x105, 0x107 ...
struct Desk {
    FakeHost host;
    // A deque because each window keeps a pointer to its FakePanel: adding at the end of a deque
    // leaves the elements already there in place, where a vector could move them and leave the
    // windows with dangling pointers.
    std::deque<FakePanel> panels;
    // In the order added, matching `panels` index by index. Tests walk it to build the messages
    // they expect, one per panel.
    std::vector<Hwnd> handles;

    // The decoy with the right title and the wrong class. It is there on an empty desktop too, so
    // the "no panel is running" cases also prove that the title alone is not enough.
    Desk() { host.addWindow(control::kPanelTitle, "Notepad"); }
    // Runs the default constructor first, so the decoy is added before the panels, then adds the
    // kinds in their given order. That order decides the handles and thereby the order of the
    // output lines.
    explicit Desk(const std::vector<Kind>& kinds) : Desk() {
        for (Kind k : kinds) add(k);
    }

    // Adds two windows per panel, the second decoy and then the panel, which is why the panels'
    // handles go up in steps of two: 0x103, then 0x105. Dropping the decoy would change the
    // handles written into nearly every expected text.
    Hwnd add(Kind kind) {
        host.addWindow("ORBITON", control::kPanelClass, true);
        const Hwnd w = host.addWindow(control::kPanelTitle, control::kPanelClass, true);
        panels.emplace_back();
        panels.back().kind = kind;
        panels.back().paused = kind == Kind::Paused;
        panels.back().host = &host;
        panels.back().self = w;
        // The address of the deque's element becomes the procedure's context. The fields are set
        // on that same element and not on a copy, so what the procedure changes is what the tests
        // read.
        host.window(w).binding = {fakePanelProcedure, &panels.back()};
        // Hanging is a property of the window and not of the procedure: a send to it fails and no
        // answer comes, as opposed to an answer of 0.
        host.window(w).hung = kind == Kind::Hung;
        handles.push_back(w);
        return w;
    }

    // Runs the client as a shell would start it, putting the program's name in front as argv[0].
    // args is taken by value so that this insertion leaves the test tables alone.
    Result run(std::vector<const char*> args, int writableLines = -1) {
        args.insert(args.begin(), "orbictl");
        Result r;
        CapturingConsole console(r, writableLines);
        // The one fake host fills both of the system parameters. The console writes its lines into
        // r during the call, and the exit code is stored when the call returns.
        r.code = orbictl::run(static_cast<int>(args.size()), args.data(), host, host, console);
        return r;
    }

    // The counts in the panels' order, so a case can state in one list which panels reloaded and
    // how often, for example {0, 1} for a hung panel before a running one.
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

// Gets the help from the client itself, so that the usage-error tests can demand the full text
// without a second copy of it to keep in step. The desktop has no panel, which `--help` does not
// need.
std::vector<std::string> helpText() {
    Desk d;
    return d.run({"--help"}).out;
}

// The table fixes how each command combines the panels' answers. Both streams are compared whole,
// so an additional line fails a case just as a missing one does.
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
        // One flag per panel in the order added. It is read from the fakes and not from the
        // output, so a line that says "paused" without the panel being paused does not pass.
        std::vector<bool> pausedAfter;
    };
    // Toggle asks all panels first: if one that answers is running, all are paused, otherwise all
    // are resumed. So {Paused, Running} pauses both, while {Hung, Paused} resumes the second
    // because the hung one is not counted. The handle prefix depends on how many panels were
    // found, not on how many answered: with {Hung, Running} the single line still begins
    // "0x00000105:". `version` prints its own line before it looks for panels, so that line stands
    // even with exit code 2.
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
        // A new desktop for each case, so handles begin at 0x103 again and no state carries over
        // from the case before.
        Desk d(c.panels);
        const Result r = d.run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // The flags are checked in failing cases as well. A hung or refusing panel must be left as
        // it was while the others have changed.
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
    // The output failure gives 4 where the command went well, but does not replace a 2 or a 3.
    // `version` without a panel loses its own line and reports both errors, no panel first.
    // `status` without a panel has no line to write, so nothing counts as lost even with 0
    // writable lines. The last case gives exactly the two lines needed and must succeed.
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
        // Shows that losing the output does not stop the work: with nothing writable, `pause`
        // still pauses both panels.
        EXPECT_EQ(d.pausedFlags(), c.pausedAfter);
    }
    // A usage error writes only to standard error: its code and text stay.
    Desk d({K::Running});
    const Result r = d.run({"stop"}, 0);
    EXPECT_EQ(r.code, orbictl::kExitUsage);
    // An ASSERT and not an EXPECT, because front() and back() on an empty vector would be
    // undefined behaviour.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.front(), "orbictl: unknown command 'stop'");
    // The last line must be the end of the usage text. Nothing was tried on standard output, so a
    // run that writes none of its lines there has no loss to report.
    EXPECT_NE(r.err.back(), lost);
}

// Fixes the exact messages, their order and their flags as they appear in the host's log. An
// additional question to a panel, or a missing one, fails the comparison.
TEST(Orbictl, SendsTheProtocolsMessagesWithATimeoutThatGivesUpOnAHungPanel) {
    // Formatted the way the host's log writes numbers, so it can be joined into the expected
    // lines.
    const std::string magic = hex(control::kControlMagic);
    // The timeout as documented, not the constant: a change of it must show here.
    const std::string tail = " SMTO_ABORTIFHUNG 2000";
    struct Case {
        const char* command;
        Kind panel;
        std::vector<std::string> sent;  // to the one panel, 0x103
    };
    // Questions go out with both parameters 0; a change of state carries the magic in lParam and 0
    // for pause or 1 for resume in wParam. `toggle` first asks for the state and sends the
    // opposite. A hung panel gets just the first question, since another one would cost the user a
    // further wait.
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
        // Empties the log, so that entries from setting up the desktop cannot get into the
        // comparison below.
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
    // Clears the log so that the last check sees this run alone. The caller passes its own Desk
    // and can look at the panels and the registry afterwards.
    d.host.take();
    const Result r = d.run(args);
    EXPECT_EQ(r.code, orbictl::kExitUsage);
    EXPECT_TRUE(r.out.empty());
    // The order matters here: the specific error comes first, then the full help text, the same
    // lines that `--help` prints on standard output.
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
    // Commands are matched with their case, so "STATUS" is unknown, and an empty argument is an
    // unknown command and not a missing one. Surplus arguments are refused before anything is
    // done: `pause --help` neither pauses nor prints the help as a success.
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
        // A running panel that is still running shows that the error was found before a message
        // changed it. Without a panel on the desktop this would prove nothing.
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
        // Compares whole lines. The exit-code table is thus held to its exact wording and
        // indentation.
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
            // rfind with position 0 matches at the start of the line alone. The two leading spaces
            // and the one after the name make it match an entry of the command list and not a
            // sentence that mentions the command.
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
    // Starts the real program on a fake host that `installed` has prepared. The client below gets
    // that same host, so its messages arrive at the program's own window procedure.
    testing::StartedProgram p(testing::installed);
    ASSERT_TRUE(p.started);
    FakeHost& host = p.host;
    const App& app = p.app;
    struct Step {
        const char* command;
        std::vector<std::string> out;
        bool paused;
    };
    // The steps run one after another against one program, so each depends on the state left by
    // the step before. The two toggles follow a pause and therefore first resume and then pause.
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
        // The class icon is checked along with the flag, because a state change that arrives by
        // message has to reach what the user sees as well.
        EXPECT_EQ(host.classIcon(p.panel()), s.paused ? app.startup.icons.paused : app.startup.icons.active);
    }
}

// The panel is created visible, so it is activated inside CreateWindowEx;
// while the system waits on other programs' windows for that, a message
// another program sends to the panel is delivered. A client that finds the
// panel then and pauses it has paused it: start-up sets the initial state
// before the window exists, not after.
TEST(Orbictl, PausesAPanelThatIsStillBeingCreated) {
    // Declared before the program because the hook writes to it while the program's constructor is
    // still running.
    Result during;
    testing::StartedProgram p([&during](FakeHost& host) {
        testing::installed(host);
        FakeHost* desktop = &host;
        // The hook runs inside the creation of the window, before the constructor has returned.
        // The desktop is therefore reached through a pointer made from the lambda's parameter; p
        // cannot be used yet.
        host.whileCreating = [desktop, &during](Hwnd) {
            CapturingConsole console(during);
            const char* argv[] = {"orbictl", "pause"};
            during.code = orbictl::run(2, argv, *desktop, *desktop, console);
        };
    });
    ASSERT_TRUE(p.started);
    // Also proves that the hook ran at all: without it the code would still be -1.
    EXPECT_EQ(during.code, 0);
    EXPECT_EQ(during.out, std::vector<std::string>{"paused"});
    // If start-up set its initial state after creating the window, it would overwrite the pause
    // and this flag would be false, although the client had been told "paused".
    EXPECT_TRUE(p.app.pause.paused);
    EXPECT_EQ(p.host.classIcon(p.panel()), p.app.startup.icons.paused);
    Result after;
    CapturingConsole console(after);
    const char* argv[] = {"orbictl", "status"};
    // A second client, run after start-up has finished, must see the same state that the first one
    // left.
    EXPECT_EQ(orbictl::run(2, argv, p.host, p.host, console), 0);
    EXPECT_EQ(after.out, std::vector<std::string>{"paused, version 1.21"});
    // Detection is paused: a tick with the cursor moved ends before the tracker.
    p.host.cursor = {500, 300};
    p.tick();
    // The cursor was put at (500, 300) before the tick. The previous point is still the default
    // one, so the tracker did not take in the new position.
    EXPECT_EQ(p.app.tracker.previous, Point{});
}

TEST(Orbictl, VersionAnswersReadAsMajorDotMinor) {
    struct Case {
        uint32_t answer;
        const char* text;
    };
    // The low byte is the major number and the next byte the minor, written with at least two
    // digits. 0x3201 gives 1 and 0x32, which is 50, so "1.50"; 0x0001 gives "1.00". In 0x00ABCDEF
    // the AB is dropped, leaving 0xEF = 239 and 0xCD = 205.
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
    // Names and contents are treated differently: the option's name matches in any case, but the
    // stored text has to be exactly "en" to mean English. "EN", "fr" and no value at all are shown
    // as "ja", the language the program would use. "timer" has no such reading and is shown as
    // stored.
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
        // Taken after the values have been put in, so that the later comparison is about the
        // client's own writes.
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
    // On a desktop with nothing stored the language can still be shown, since it has a default.
    // The name below has neither a default nor a stored value, and is answered as a usage error.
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
        // How often each panel was asked with success. A hung, refusing or mute one stays at 0
        // although the message was addressed to it.
        std::vector<int> reloads;
        const char* stored;
    };
    // Without a panel the command still succeeds with 0, unlike `status` or `pause`, because the
    // setting is stored and will be read at the next start. The value is accepted in any case but
    // stored in lower case: "EN" becomes "en", since the program would not read "EN" as English.
    // Where a panel fails, the code is 3 and the value stays stored.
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
        // The write log is separate from the log that take() empties, so it has to be cleared on
        // its own.
        d.host.registryWriteLog.clear();
        const Result r = d.run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(d.reloads(), c.reloads);
        // Exactly one write, with the value under its proper name "Language" however it was typed.
        // The log gives the key's path in lower case and the value's name as it was written.
        EXPECT_EQ(d.host.registryWriteLog,
                  std::vector<std::string>{std::string("software\\orbiton\\orbiton\\Language=") + c.stored});
        std::vector<std::string> sent;
        // Every panel gets the reload message, including those that will hang or refuse: one
        // failure must not keep the others on the old setting. Taking the handles from the desk
        // also makes the no-panel case expect no message at all.
        for (Hwnd panel : d.handles)
            sent.push_back("SendMessageTimeout " + hex(panel) + " WM_USER+3 0x0 " + magic + " SMTO_ABORTIFHUNG 2000");
        EXPECT_EQ(d.host.take(), sent);
        // Holds for the cases with exit code 3 too. The store comes first and is not undone when a
        // panel fails to reload.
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
    // The offending word is quoted as it was typed. "timer" can be shown by this command but not
    // written, so it gets an error of its own that lists the options which can be. A surplus
    // argument after a good value also stops the write, so `option language en now` stores
    // nothing.
    const Case cases[] = {
        {{"option"}, "orbictl: option needs a NAME"},
        {{"option", "language", "fr"}, "orbictl: option 'language' takes en or ja, not 'fr'"},
        {{"option", "language", ""}, "orbictl: option 'language' takes en or ja, not ''"},
        {{"option", "language", "english"}, "orbictl: option 'language' takes en or ja, not 'english'"},
        {{"option", "timer", "20"}, "orbictl: option 'timer' cannot be written (options: language, nomenu, tip, monitorzones, fullscreenpause)"},
        {{"option", "iniset", "0"}, "orbictl: option 'iniset' cannot be written (options: language, nomenu, tip, monitorzones, fullscreenpause)"},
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

// The options beyond the original: each shows "on" only for a stored
// "True", as the program reads it, and is written as "True" or "False".
TEST(OrbictlOption, TheSwitchesShowAndStoreAsTheProgramReadsThem) {
    struct Case {
        const char* stored;  // nullptr for none
        const char* shown;
    };
    // Exactly "True" means on. A different case, "1", "on" and an empty text all read as off, and
    // so does a missing value.
    const Case shown[] = {{nullptr, "off"}, {"True", "on"}, {"False", "off"}, {"true", "off"},
                          {"1", "off"},     {"on", "off"},  {"", "off"}};
    // Written here the way they are stored in the registry. The write test below expects that
    // spelling in the log.
    for (const char* option : {"NoMenu", "Tip", "MonitorZones", "FullScreenPause"}) {
        SCOPED_TRACE(option);
        for (const Case& c : shown) {
            SCOPED_TRACE(c.stored ? c.stored : "<none>");
            Desk d({Kind::Running});
            if (c.stored) d.host.setRegistryText(kGeneralKey, option, c.stored);
            d.host.take();
            std::string lower = option;
            // Goes through unsigned char because std::tolower is undefined for negative values
            // other than EOF, which a plain char can hold.
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // Shown through the lower-case name while the value is stored in mixed case, so this
            // also covers finding the name in any case.
            const Result r = d.run({"option", lower.c_str()});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.out, std::vector<std::string>{c.shown});
            EXPECT_EQ(d.host.registryWrites, 0);
        }
        struct Write {
            const char* word;
            const char* stored;
        };
        // The words on the command line are on and off, in any case; what is stored is True or
        // False. The two sets are kept apart, as the refused words further down show.
        for (const Write& w : {Write{"on", "True"}, Write{"off", "False"}, Write{"ON", "True"}, Write{"Off", "False"}}) {
            SCOPED_TRACE(w.word);
            Desk d({Kind::Running});
            d.host.take();
            const Result r = d.run({"option", option, w.word});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.out, std::vector<std::string>{"reloaded"});
            EXPECT_EQ(d.reloads(), std::vector<int>{1});
            EXPECT_EQ(d.host.registryWriteLog,
                      std::vector<std::string>{std::string("software\\orbiton\\orbiton\\") + option + "=" + w.stored});
            // Reads the value back through the client on the same desktop, so that showing and
            // storing are held to one another: "True" has to come back as "on".
            EXPECT_EQ(d.run({"option", option}).out, std::vector<std::string>{w.stored[0] == 'T' ? "on" : "off"});
        }
        // The stored words "True" and "false" are refused as input, as are other common ways of
        // saying yes. "onn" makes sure that a word which merely begins like a valid one is refused
        // too.
        for (const char* bad : {"True", "false", "1", "yes", "", "onn"}) {
            SCOPED_TRACE(bad);
            Desk d({Kind::Running});
            // Kept in a named string because expectUsageError takes a plain pointer, which must
            // stay valid through the call.
            const std::string error = "orbictl: option '" + std::string(option) + "' takes on or off, not '" + bad + "'";
            expectUsageError(d, {"option", option, bad}, error.c_str());
            EXPECT_EQ(d.host.registryWrites, 0);
            EXPECT_EQ(d.reloads(), std::vector<int>{0});
        }
    }
}

// With the program's own panel, `option tip on` brings the option into
// force at once, and the dialog then shows it checked.
TEST(OrbictlOption, ASwitchTakesEffectInTheProgramsOwnPanelAtOnce) {
    testing::SetupProgram p(testing::installed);
    // Runs the client against the program's own host. The variable has the same name as the
    // namespace, yet `orbictl::run` inside it still finds the namespace, because a name before ::
    // is looked up among namespaces and types and not among variables.
    auto orbictl = [&p](std::vector<const char*> args) {
        args.insert(args.begin(), "orbictl");
        Result r;
        CapturingConsole console(r);
        r.code = orbictl::run(static_cast<int>(args.size()), args.data(), p.host, p.host, console);
        return r;
    };
    // Makes sure the option is off to begin with. Otherwise the check after the command would say
    // nothing.
    EXPECT_FALSE(p.app.model.settings.tip);
    EXPECT_EQ(orbictl({"option", "tip", "on"}).code, 0);
    EXPECT_TRUE(p.app.model.settings.tip);
    uint32_t checked = 0;
    // The script runs when the options dialog is opened and reads the check box then. It is
    // installed before the command below that opens the dialog, and writes to the local `checked`
    // through a reference.
    p.host.dialogScripts[kOptionsDialogId] = [&](Hwnd d) { checked = p.host.isDlgButtonChecked(d, 1031); };
    p.send(WM_SYSCOMMAND_, kOptionsCommand, 0);
    EXPECT_EQ(checked, BST_CHECKED_);
    EXPECT_EQ(orbictl({"option", "tip", "off"}).code, 0);
    // The setting in the running program changes back as soon as the client returns, without a
    // restart.
    EXPECT_FALSE(p.app.model.settings.tip);
    EXPECT_EQ(p.host.registryText(kGeneralKey, "Tip"), "False");
}

// A value that cannot be stored (a key that grants reading only) fails with
// its own code, and no panel is asked to reload.
TEST(OrbictlOption, AValueThatCannotBeStoredFailsWithoutAReload) {
    Desk d({Kind::Running});
    // Puts a value in the key first, so that the key exists and the limit on the next line applies
    // to something. With no key there the client might simply create one.
    d.host.setRegistryText(kGeneralKey, "iniset", "1");
    // From here on the key can be read but not written, so the failure comes from the access
    // rights and not from a missing key.
    d.host.limitKeyAccess(kGeneralKey, KEY_READ_);
    d.host.take();
    const Result r = d.run({"option", "language", "en"});
    EXPECT_EQ(r.code, orbictl::kExitSettingLost);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, std::vector<std::string>{
                         "orbictl: could not store Language in HKEY_CURRENT_USER\\Software\\ORBITON\\ORBITON"});
    // No message at all: the store comes before the reload, and a failed store ends the command. A
    // panel that reloaded now would just read the old value again.
    EXPECT_TRUE(d.host.take().empty());
    EXPECT_EQ(d.reloads(), std::vector<int>{0});
    // "<missing>" is how the fake host reports a value that does not exist, so no part of the
    // write was left behind.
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
    // Clicks at a fixed point in the panel and returns which dialog template the program asked
    // for, or "none" if it opened no dialog. Asking the log for the template number shows the
    // language without looking at any text.
    auto aboutTemplate = [&p]() {
        p.host.take();
        // lParam packs the point with y in the high word and x in the low word, here x 152 and y
        // 68. Button down and button up name the same point.
        p.send(WM_LBUTTONDOWN_, 1, (68 << 16) | 152);
        p.send(WM_LBUTTONUP_, 0, (68 << 16) | 152);
        // "DialogBox " is 10 characters long, so the search for the next space starts at the
        // template's number and the result is cut right after it, as in "DialogBox 102".
        for (const std::string& line : p.host.take())
            if (line.rfind("DialogBox ", 0) == 0) return line.substr(0, line.find(' ', 10));
        return std::string("none");
    };
    // The starting point is Japanese, template 102. After the switch the same click has to ask for
    // 1102, and after switching back for 102 again.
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

// ---- trace on|off|clear|dump -----------------------------------------------------

const std::string kMagic = hex(control::kControlMagic);

// Each panel switches its trace and says so; what is not done is named on
// standard error with the panel, and the code is 3.
TEST(OrbictlTrace, SwitchesEachPanelsTraceAndNamesWhatIsNotDone) {
    using K = Kind;
    struct Case {
        const char* name;
        std::vector<Kind> panels;
        bool onBefore;
        bool noMemory;
        const char* verb;
        int code;
        std::vector<std::string> out;
        std::vector<std::string> err;
        std::vector<bool> onAfter;
    };
    // `clear` needs a running trace and fails with 3 when it is off, while `off` and `on` may be
    // repeated. A panel that finds no memory answers, but is still a failure with 3 and a message
    // of its own. With {Hung, Running} the second panel is switched although the first failed.
    const Case cases[] = {
        {"on", {K::Running}, false, false, "on", 0, {"trace on"}, {}, {true}},
        {"on, already on", {K::Running}, true, false, "on", 0, {"trace on"}, {}, {true}},
        {"on, a paused panel too", {K::Paused}, false, false, "on", 0, {"trace on"}, {}, {true}},
        {"off", {K::Running}, true, false, "off", 0, {"trace off"}, {}, {false}},
        {"clear", {K::Running}, true, false, "clear", 0, {"trace cleared"}, {}, {true}},
        {"clear while off", {K::Running}, false, false, "clear", 3, {},
         {"orbictl: panel 0x00000103: the trace is off (orbictl trace on starts it)"}, {false}},
        {"on without memory", {K::Running}, false, true, "on", 3, {},
         {"orbictl: panel 0x00000103 has no memory for the trace"}, {false}},
        {"two", {K::Running, K::Paused}, false, false, "on", 0,
         {"0x00000103: trace on", "0x00000105: trace on"}, {}, {true, true}},
        {"hung and running", {K::Hung, K::Running}, false, false, "on", 3, {"0x00000105: trace on"},
         {"orbictl: panel 0x00000103 did not answer"}, {false, true}},
        {"refusing", {K::Refusing}, false, false, "on", 3, {}, {"orbictl: panel 0x00000103 refused (answered 0)"},
         {false}},
        {"mute", {K::Mute}, false, false, "off", 3, {}, {"orbictl: panel 0x00000103 refused (answered 0)"}, {false}},
        {"none", {}, false, false, "on", 2, {}, {"orbictl: no ORBITON panel is running"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(c.panels);
        // Gives each panel the same starting state through a reference into the deque; a copy
        // would leave the bound panels unchanged.
        for (FakePanel& p : d.panels) {
            p.trace.on = c.onBefore;
            p.trace.noMemory = c.noMemory;
        }
        const Result r = d.run({"trace", c.verb});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        std::vector<bool> on;
        for (const FakePanel& p : d.panels) on.push_back(p.trace.on);
        // Read from the fakes after the run, so the words "trace on" are held against what the
        // panel really did.
        EXPECT_EQ(on, c.onAfter);
    }
}

TEST(OrbictlTrace, SendsTheTraceMessageWithTheMagicAndTheTimeout) {
    struct Case {
        const char* verb;
        const char* wParam;
    };
    // The verb goes in wParam: 0 off, 1 on, 2 clear. 0x404 is WM_USER + 4, following the reload
    // message at WM_USER + 3.
    for (const Case& c : {Case{"off", "0x0"}, Case{"on", "0x1"}, Case{"clear", "0x2"}}) {
        SCOPED_TRACE(c.verb);
        Desk d({Kind::Running});
        d.host.take();
        d.run({"trace", c.verb});
        EXPECT_EQ(d.host.take(), std::vector<std::string>{"SendMessageTimeout 0x103 0x404 " + std::string(c.wParam) +
                                                          " " + kMagic + " SMTO_ABORTIFHUNG 2000"});
    }
}

// A small trace as a panel hands it over, and the text it prints as.
control::TraceHeader sampleHeader(uint32_t records) {
    // The braces set everything to zero, so the split flags and codes not named below print as 0,
    // as sampleText expects.
    control::TraceHeader h{};
    h.layout = control::kTraceLayout;
    h.programVersion = control::kVersionAnswer;
    h.capacity = control::kTraceCapacity;
    h.recordCount = records;
    h.overwritten = 7;
    h.tickMs = 50;
    h.timeoutTicks = 20;
    h.minRadius = 30;
    h.centreX = 512;
    h.centreY = 384;
    h.stopMode = 1;
    // Every kind of gesture gets level 1 first and kind 1 is then raised to 2. The kinds are
    // numbered in the order they are printed, D0R, D0L, D1R, D1L, D2R, D2L, so index 1 is the D0L
    // line with level 2.
    for (int k = 0; k < kGestureKindCount; ++k) h.turnLevel[k] = 1;
    h.turnLevel[1] = 2;
    h.split[2] = 1;
    h.codes[0][0] = 12;
    // Zones 1 to 4 of D1R get 79 + z, that is 80, 81, 82 and 83, while zone 0 stays 0. This prints
    // as "codes 0 80 81 82 83".
    for (int z = 1; z < kZoneCount; ++z) h.codes[2][z] = 79 + z;
    return h;
}

// Builds a tick. The four values are the cursor's x and y and then the previous point's x and y.
// button holds 0 for none, 1 for right or 2 for left, and may have kTraceFlagBoxOpen added to it;
// before and after are the states around the tick.
control::TraceRecord tickRecord(uint32_t time, Point at, Point from, uint8_t button, int8_t before, int8_t after) {
    control::TraceRecord r{};
    r.time = time;
    r.kind = control::kTraceTick;
    r.button = button;
    r.before = before;
    r.after = after;
    r.value[0] = at.x;
    r.value[1] = at.y;
    r.value[2] = from.x;
    r.value[3] = from.y;
    return r;
}

// Builds the records that are not ticks. Up to four values are used and any beyond that are
// ignored; those not given stay 0, and so does the time.
control::TraceRecord record(uint8_t kind, std::vector<int32_t> values = {}) {
    control::TraceRecord r{};
    r.kind = kind;
    for (size_t i = 0; i < values.size() && i < 4; ++i) r.value[i] = values[i];
    return r;
}

// Six records that cover the kinds the printed text has to tell apart. They are static so that the
// returned reference stays valid and recordParts can point into them. The accepted record {2, 0,
// 1, 12} reads as kind 2, D1R, then zone 0, level 1 and code 12.
const std::vector<control::TraceRecord>& sampleRecords() {
    static const std::vector<control::TraceRecord> records = {
        tickRecord(1000, {100, 200}, {99, 201}, 0, 0, 1),
        tickRecord(1050, {96, 210}, {100, 200}, 1, 1, 2),
        tickRecord(1100, {96, 210}, {96, 210}, 2 | control::kTraceFlagBoxOpen, 3, 0),
        record(control::kTraceAccepted, {2, 0, 1, 12}),
        record(control::kTracePaused),
        record(control::kTraceLate, {180}),
    };
    return records;
}

const std::vector<std::string>& sampleText() {
    static const std::vector<std::string> text = {
        "ORBITON trace 1",
        "version 1.21",
        "period 50 ms, timeout 20 ticks, MinRadius 30, centre 512 384, stopmode 1",
        "gesture D0R level 1 split 0 codes 12 0 0 0 0",
        "gesture D0L level 2 split 0 codes 0 0 0 0 0",
        "gesture D1R level 1 split 1 codes 0 80 81 82 83",
        "gesture D1L level 1 split 0 codes 0 0 0 0 0",
        "gesture D2R level 1 split 0 codes 0 0 0 0 0",
        "gesture D2L level 1 split 0 codes 0 0 0 0 0",
        "ring 8192 records, 7 overwritten, 0 left out",
        "tick 1000 at 100 200 from 99 201 button none state 0 -> 1",
        "tick 1050 at 96 210 from 100 200 button right state 1 -> 2",
        "tick 1100 at 96 210 from 96 210 button left box state 3 -> 0",
        "accepted D1R zone 0 level 1 code 12",
        "paused",
        "ticks late: the tick came 180 ms after the previous one",
        "end: 6 records",
    };
    return text;
}

// Copies count items as raw bytes, the form in which they travel in WM_COPYDATA. It suits plain
// structures without pointers. The copy lets a test cut or lengthen a part without touching the
// source, and a count of 0 gives a part with no bytes.
template <typename T>
DumpPart partOf(uintptr_t tag, const T* items, size_t count) {
    DumpPart part;
    part.tag = tag;
    const auto* bytes = reinterpret_cast<const uint8_t*>(items);
    part.bytes.assign(bytes, bytes + count * sizeof(T));
    return part;
}

DumpPart headerPart(const control::TraceHeader& h) { return partOf(control::kTracePartHeader, &h, 1); }

// The sample's records in parts of the sizes given.
std::vector<DumpPart> recordParts(const std::vector<size_t>& sizes) {
    std::vector<DumpPart> parts;
    // The running index into the six sample records. The sizes must not add up to more than 6, or
    // the copy would read past the end of the vector.
    size_t at = 0;
    for (size_t n : sizes) {
        parts.push_back(partOf(control::kTracePartRecords, sampleRecords().data() + at, n));
        at += n;
    }
    return parts;
}

// A complete dump, header first. The header counts 6 records, so the sizes have to add up to 6 for
// the dump to be whole; {3, 0, 3} is as good as {6}.
std::vector<DumpPart> goodDump(const std::vector<size_t>& sizes = {6}) {
    std::vector<DumpPart> parts{headerPart(sampleHeader(6))};
    for (DumpPart& p : recordParts(sizes)) parts.push_back(p);
    return parts;
}

// The dump is taken in parts by a message-only window of orbictl's and
// printed whole, however the records are cut into parts.
TEST(OrbictlTrace, DumpPrintsTheTraceTakenInParts) {
    struct Case {
        const char* name;
        std::vector<DumpPart> parts;
        std::vector<std::string> out;
    };
    std::vector<DumpPart> empty{headerPart(sampleHeader(0))};
    // The first ten lines are the header. The sample header with a count of 0 prints them
    // unchanged, and just the end line differs.
    std::vector<std::string> emptyText(sampleText().begin(), sampleText().begin() + 10);
    emptyText.push_back("end: 0 records");
    std::vector<DumpPart> withEmptyPart = goodDump({3, 0, 3});
    // The cases with records expect the same text, so where the cuts fall must not show in the
    // output. An empty part between two others is taken, not refused.
    const Case cases[] = {
        {"one part", goodDump(), sampleText()},
        {"a part a record", goodDump({1, 1, 1, 1, 1, 1}), sampleText()},
        {"two runs, as a wrapped ring gives them", goodDump({4, 2}), sampleText()},
        {"an empty part between", withEmptyPart, sampleText()},
        {"no records", empty, emptyText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d({Kind::Running});
        d.panels[0].trace.on = true;
        d.panels[0].trace.parts = c.parts;
        d.host.take();
        const Result r = d.run({"trace", "dump"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.empty());
        // One true for each part: the panel sent them all and the client refused none.
        EXPECT_EQ(d.panels[0].trace.taken, std::vector<bool>(c.parts.size(), true));
        // The window is message-only, and it is the one named to the panel.
        const std::vector<std::string> log = d.host.take();
        // An ASSERT because the next lines index the first three entries. Their order counts: the
        // class is registered and the window created before the panel is given its handle.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[0].rfind("RegisterClass orbictl trace receiver", 0), 0u) << log[0];
        EXPECT_EQ(log[1].rfind("CreateWindowEx 0x0 orbictl trace receiver", 0), 0u) << log[1];
        EXPECT_NE(log[1].find(" " + hex(HWND_MESSAGE_)), std::string::npos) << log[1];
        const Hwnd receiver = d.host.findWindow("orbictl trace receiver", "");
        ASSERT_TRUE(receiver);
        // wParam is the handle of the receiver window just found, so the panel sends its parts to
        // that window. 0x405 is the dump message.
        EXPECT_EQ(log[2], "SendMessageTimeout 0x103 0x405 " + hex(receiver) + " " + kMagic + " SMTO_ABORTIFHUNG 2000");
    }
}

// A full ring, as the panel sends it: its records in parts of 1024.
TEST(OrbictlTrace, DumpOfAFullRing) {
    std::vector<control::TraceRecord> records;
    for (uint32_t i = 0; i < control::kTraceCapacity; ++i) {
        // Each record gets a different value, 100 + i, so one that is lost, repeated or out of
        // place would show in the text. The first prints 100 and the last 100 + 8191 = 8291.
        control::TraceRecord r = record(control::kTraceLate, {static_cast<int32_t>(100 + i)});
        r.time = i;
        records.push_back(r);
    }
    control::TraceHeader h = sampleHeader(control::kTraceCapacity);
    h.overwritten = 123456;
    Desk d({Kind::Running});
    d.panels[0].trace.on = true;
    d.panels[0].trace.parts = {headerPart(h)};
    // 8192 records in steps of 1024 give 8 parts. The fixed length of 1024 relies on the capacity
    // being a multiple of it.
    for (size_t at = 0; at < records.size(); at += 1024)
        d.panels[0].trace.parts.push_back(partOf(control::kTracePartRecords, records.data() + at, 1024));
    const Result r = d.run({"trace", "dump"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.empty());
    // Ten header lines, 8192 records and one end line, 8203 in all.
    ASSERT_EQ(r.out.size(), trace::kHeaderLines + control::kTraceCapacity + 1);
    EXPECT_EQ(r.out[9], "ring 8192 records, 123456 overwritten, 0 left out");
    EXPECT_EQ(r.out[10], "ticks late: the tick came 100 ms after the previous one");
    EXPECT_EQ(r.out[10 + 8191], "ticks late: the tick came 8291 ms after the previous one");
    EXPECT_EQ(r.out.back(), "end: 8192 records");
}

// With several panels each one's text follows a line naming it; a panel
// whose dump cannot be used is named, and the others are still printed.
TEST(OrbictlTrace, DumpOfSeveralPanelsNamesEach) {
    // Three panels with the bad one in the middle, so the test shows both that earlier output
    // stands and that later panels are still asked.
    Desk d({Kind::Running, Kind::Running, Kind::Running});
    for (FakePanel& p : d.panels) p.trace.on = true;
    d.panels[0].trace.parts = goodDump();
    // A header that counts 6 records with none following. Each part is taken and the panel answers
    // done, so the lack can be noticed only at the end.
    d.panels[1].trace.parts = {headerPart(sampleHeader(6))};  // cut
    d.panels[2].trace.parts = goodDump({2, 4});
    const Result r = d.run({"trace", "dump"});
    EXPECT_EQ(r.code, 3);
    // The naming line is printed for the first and third panels alone. The second appears on
    // standard error and leaves no heading on standard output.
    std::vector<std::string> expected{"0x00000103:"};
    expected.insert(expected.end(), sampleText().begin(), sampleText().end());
    expected.push_back("0x00000107:");
    expected.insert(expected.end(), sampleText().begin(), sampleText().end());
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, std::vector<std::string>{
                         "orbictl: panel 0x00000105 sent a trace that cannot be used: cut: 0 of 6 records came"});
}

// Whatever a panel sends, a dump is printed whole or not at all: the first
// part that is wrong is refused (the panel stops there) and named, exit 3.
TEST(OrbictlTrace, ADumpThatIsNotWholeIsNamedAndNothingOfItPrinted) {
    const std::string prefix = "orbictl: panel 0x00000103 sent a trace that cannot be used: ";
    control::TraceHeader otherLayout = sampleHeader(6);
    otherLayout.layout = 2;
    control::TraceHeader overfull = sampleHeader(6);
    // One record fewer than the header counts, which a real ring could not have.
    overfull.capacity = 5;
    control::TraceHeader hugeRing = sampleHeader(6);
    // The largest signed 32-bit number. The header is refused for the size of the ring although
    // its record count of 6 is small.
    hugeRing.capacity = 0x7FFFFFFF;
    control::TraceHeader noRing = sampleHeader(0);
    noRing.capacity = 0;
    DumpPart shortHeader = headerPart(sampleHeader(6));
    // Cut to 100 of the header's 212 bytes. The long header below has 4 bytes too many and makes
    // 216; the size must match exactly.
    shortHeader.bytes.resize(100);
    DumpPart longHeader = headerPart(sampleHeader(6));
    longHeader.bytes.resize(sizeof(control::TraceHeader) + 4);
    DumpPart unknownTag = recordParts({6})[0];
    unknownTag.tag = 0x4F524803;
    DumpPart brokenRecords = recordParts({6})[0];
    // One record is 24 bytes, so 30 bytes are one record and a quarter.
    brokenRecords.bytes.resize(30);
    DumpPart noData = recordParts({6})[0];
    // Keeps the claimed size of 6 times 24, which is 144 bytes, while the pointer is sent as null.
    noData.withoutData = true;
    const DumpPart header = headerPart(sampleHeader(6));
    const DumpPart first2 = recordParts({2})[0];
    const DumpPart all6 = recordParts({6})[0];

    struct Case {
        const char* name;
        std::vector<DumpPart> parts;
        std::vector<bool> taken;
        std::string error;
    };
    // `taken` shows where the panel stopped: a refused part gives the closing false, and parts
    // after it are not sent, as in the first case with a header after the records. The two cut
    // cases have no false, because each part was good in itself and the shortage is seen once the
    // panel has answered. Records are counted over the whole dump, so 6 and then 2 is too many
    // just as 6 in one part is against a count of 2.
    const Case cases[] = {
        {"no parts at all", {}, {}, "no header came"},
        {"records before the header", {all6, header}, {false}, "records before the header"},
        {"a short header", {shortHeader, all6}, {false}, "a header of 100 bytes, not 212"},
        {"a long header", {longHeader}, {false}, "a header of 216 bytes, not 212"},
        {"another layout", {headerPart(otherLayout), all6}, {false},
         "a trace of layout 2, where this orbictl reads layout 1"},
        {"more records counted than the ring holds", {headerPart(overfull), all6}, {false},
         "a header that counts 6 records in a ring of 5"},
        {"a ring too large to be true", {headerPart(hugeRing)}, {false}, "a ring of 2147483647 records"},
        {"a ring of nothing", {headerPart(noRing)}, {false}, "a ring of 0 records"},
        {"a second header", {header, first2, header}, {true, true, false}, "a second header"},
        {"a part of another kind", {header, unknownTag}, {true, false}, "a part of an unknown kind (0x4f524803)"},
        {"a part that is no whole records", {header, brokenRecords}, {true, false},
         "a part of 30 bytes, not whole records of 24"},
        {"a part without its data", {header, noData}, {true, false}, "a part of 144 bytes without its data"},
        {"too many records", {header, all6, first2}, {true, true, false},
         "more records than the header counts (6)"},
        {"too many records in one part", {headerPart(sampleHeader(2)), all6}, {true, false},
         "more records than the header counts (2)"},
        {"cut after the header", {header}, {true}, "cut: 0 of 6 records came"},
        {"cut inside the records", {header, first2}, {true, true}, "cut: 2 of 6 records came"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d({Kind::Running});
        d.panels[0].trace.on = true;
        d.panels[0].trace.parts = c.parts;
        const Result r = d.run({"trace", "dump"});
        EXPECT_EQ(r.code, 3);
        // Standard output stays empty even where the header and some records had been taken, so a
        // reader cannot mistake a cut dump for a short one.
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err, std::vector<std::string>{prefix + c.error});
        EXPECT_EQ(d.panels[0].trace.taken, c.taken);
    }
}

// The panel's own answers to a dump, and windows that do not give one.
TEST(OrbictlTrace, DumpAnswersOtherThanDone) {
    using K = Kind;
    struct Case {
        const char* name;
        Kind kind;
        bool on;
        intptr_t answer;  // after the parts
        std::string error;
    };
    // The parts are complete in each case, but the panel's final answer decides: with "not taken"
    // or an unknown number nothing is printed. In the first case the panel answers that the trace
    // is off before it sends a part, so dumpAnswer plays no role there.
    const Case cases[] = {
        {"the trace is off", K::Running, false, control::kTraceDone,
         "orbictl: panel 0x00000103: the trace is off (orbictl trace on starts it)"},
        {"not taken, said by the panel", K::Running, true, control::kTraceNotTaken,
         "orbictl: panel 0x00000103 sent a trace that cannot be used: a part was not taken in time"},
        {"an answer orbictl does not know", K::Running, true, 77,
         "orbictl: panel 0x00000103 gave an answer of the trace that orbictl does not know (77)"},
        {"refusing", K::Refusing, true, control::kTraceDone, "orbictl: panel 0x00000103 refused (answered 0)"},
        {"mute", K::Mute, true, control::kTraceDone, "orbictl: panel 0x00000103 refused (answered 0)"},
        {"hung", K::Hung, true, control::kTraceDone, "orbictl: panel 0x00000103 did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d({c.kind});
        d.panels[0].trace.on = c.on;
        d.panels[0].trace.parts = goodDump();
        d.panels[0].trace.dumpAnswer = c.answer;
        const Result r = d.run({"trace", "dump"});
        EXPECT_EQ(r.code, 3);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err, std::vector<std::string>{c.error});
    }
}

// A record that cannot be printed is left out of the text (which still
// replays) and counted; the dump is then not whole, and says so.
TEST(OrbictlTrace, ARecordThatCannotBePrintedFailsTheDump) {
    // The second tick's state is out of range: the rest of its chain goes
    // with it, the pause and the late tick stay.
    std::vector<control::TraceRecord> records = sampleRecords();
    // Of the six records this one cannot be printed, and the two that follow in its chain, the
    // third tick and the accepted gesture, are dropped with it. Three are left out and three
    // remain.
    records[1].before = 50;
    Desk d({Kind::Running});
    d.panels[0].trace.on = true;
    d.panels[0].trace.parts = {headerPart(sampleHeader(6)), partOf(control::kTracePartRecords, records.data(), 6)};
    const Result r = d.run({"trace", "dump"});
    EXPECT_EQ(r.code, 3);
    // Nine lines and not ten, because the tenth, the ring line, changes from 0 to 3 left out. The
    // header still counts 6 records, so the dump itself is not cut.
    std::vector<std::string> expected(sampleText().begin(), sampleText().begin() + 9);
    expected.push_back("ring 8192 records, 7 overwritten, 3 left out");
    expected.push_back(sampleText()[10]);
    expected.push_back("paused");
    expected.push_back(sampleText()[15]);
    expected.push_back("end: 3 records");
    EXPECT_EQ(r.out, expected);
    // The message counts the 1 record that could not be printed, while the text counts the 3 that
    // are missing from it.
    EXPECT_EQ(r.err, std::vector<std::string>{"orbictl: panel 0x00000103: 1 of its trace's records could not be "
                                              "printed (counted as left out)"});
}

TEST(OrbictlTrace, UsageErrors) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // Also covers the words of `health`, `list` and `replay`, which go through the same checks.
    // The words for `trace` are matched with their case, unlike the values of an option, and
    // `--labels` is accepted once.
    const Case cases[] = {
        {{"trace"}, "orbictl: trace needs on, off, clear or dump"},
        {{"trace", "start"}, "orbictl: trace takes on, off, clear or dump, not 'start'"},
        {{"trace", "ON"}, "orbictl: trace takes on, off, clear or dump, not 'ON'"},
        {{"trace", "dump", "now"}, "orbictl: unexpected argument 'now'"},
        {{"health", "now"}, "orbictl: unexpected argument 'now'"},
        {{"list", "labels"}, "orbictl: unexpected argument 'labels'"},
        {{"list", "--labels", "--labels"}, "orbictl: unexpected argument '--labels'"},
        {{"replay"}, "orbictl: replay needs a FILE"},
        {{"replay", "a", "b"}, "orbictl: unexpected argument 'b'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Desk d({Kind::Running});
        expectUsageError(d, c.args, c.error);
        EXPECT_FALSE(d.panels[0].trace.on);
        EXPECT_EQ(d.host.registryWrites, 0);
    }
}

// ---- health ---------------------------------------------------------------------

TEST(OrbictlHealth, SaysWhetherEachPanelTicksAndExitsWithTheWorst) {
    using K = Kind;
    // The healthy set that the others start from. const keeps a later line from changing it by
    // mistake when it means to change a copy.
    const HealthSide fine;
    HealthSide rightClick = fine;
    // Added with |= so that kHealthSpeaks stays set. The case noSpeaksBit assigns the same reason
    // without it and is taken for a refusal.
    rightClick.pause |= control::kPausedByRightClick;
    HealthSide two = fine;
    two.pause |= control::kPausedByCapsLock | control::kPausedByControlMessage;
    HealthSide unnamed = fine;
    // A bit the client has no name for. The panel is still shown as paused, without a reason in
    // brackets, instead of being shown as running.
    unnamed.pause |= 1u << 7;
    HealthSide atTheLimit = fine;
    // 500 ms is exactly 10 periods of 50 ms and still passes; 501 ms does not. The two cases fix
    // the limit from both sides.
    atTheLimit.sinceTickMs = 500;
    HealthSide stale = fine;
    stale.sinceTickMs = 501;
    HealthSide slowTimer = fine;
    slowTimer.periodMs = 1000;
    // The limit follows the period: with 1000 ms it is 10000, so a tick 9000 ms old is in order. A
    // fixed limit in milliseconds would fail this case.
    slowTimer.sinceTickMs = 9000;
    HealthSide wrapped = fine;
    // The largest 32-bit count must print as 4294967295. Read as a signed number it would come out
    // as -1.
    wrapped.ticks = 0xFFFFFFFFu;
    HealthSide noSpeaksBit = fine;
    noSpeaksBit.pause = control::kPausedByRightClick;
    HealthSide noPeriod = fine;
    // A period of 0 would make the limit of ten periods 0 as well, so the client treats it as an
    // answer it cannot use.
    noPeriod.periodMs = 0;
    HealthSide hangs = fine;
    hangs.hangsAfterPause = true;

    const std::string line = "period 50 ms, 1234 ticks, last tick 12 ms ago";
    const std::string notTicking = "orbictl: panel 0x00000103 is not ticking: its last tick is older than 10 periods";
    struct Case {
        const char* name;
        std::vector<Kind> kinds;
        std::vector<HealthSide> health;
        int code;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    // Not ticking (4) outranks a refusal (3) whichever panel comes first, so {Mute, Hung} and
    // {stale, Mute} both give 4. A panel that does not answer counts as not ticking here, while
    // the other commands give it 3. A stale panel keeps its line of figures on standard output and
    // is named on standard error as well.
    const Case cases[] = {
        {"running", {K::Running}, {fine}, 0, {"running, " + line}, {}},
        {"paused by a right-click", {K::Running}, {rightClick}, 0, {"paused (right-click), " + line}, {}},
        {"paused for two reasons", {K::Running}, {two}, 0, {"paused (CapsLock, control message), " + line}, {}},
        {"paused for a reason orbictl does not name", {K::Running}, {unnamed}, 0, {"paused, " + line}, {}},
        {"the last tick 10 periods ago", {K::Running}, {atTheLimit}, 0,
         {"running, period 50 ms, 1234 ticks, last tick 500 ms ago"}, {}},
        {"a slow timer", {K::Running}, {slowTimer}, 0, {"running, period 1000 ms, 1234 ticks, last tick 9000 ms ago"},
         {}},
        {"ticks wrapped", {K::Running}, {wrapped}, 0, {"running, period 50 ms, 4294967295 ticks, last tick 12 ms ago"},
         {}},
        {"not ticking", {K::Running}, {stale}, 4, {"running, period 50 ms, 1234 ticks, last tick 501 ms ago"},
         {notTicking}},
        {"hung", {K::Hung}, {fine}, 4, {}, {"orbictl: panel 0x00000103 did not answer"}},
        {"hangs after the first answer", {K::Running}, {hangs}, 4, {}, {"orbictl: panel 0x00000103 did not answer"}},
        {"mute", {K::Mute}, {fine}, 3, {}, {"orbictl: panel 0x00000103 refused (answered 0)"}},
        {"another magic", {K::Refusing}, {fine}, 3, {}, {"orbictl: panel 0x00000103 refused (answered 0)"}},
        {"an answer without the protocol's bit", {K::Running}, {noSpeaksBit}, 3, {},
         {"orbictl: panel 0x00000103 refused (answered 0)"}},
        {"no period", {K::Running}, {noPeriod}, 3, {}, {"orbictl: panel 0x00000103 refused (answered 0)"}},
        {"two, both fine", {K::Running, K::Running}, {fine, rightClick}, 0,
         {"0x00000103: running, " + line, "0x00000105: paused (right-click), " + line}, {}},
        {"mute and hung: not ticking is the worse", {K::Mute, K::Hung}, {fine, fine}, 4, {},
         {"orbictl: panel 0x00000103 refused (answered 0)", "orbictl: panel 0x00000105 did not answer"}},
        {"stale and mute", {K::Running, K::Mute}, {stale, fine}, 4,
         {"0x00000103: running, period 50 ms, 1234 ticks, last tick 501 ms ago"},
         {notTicking, "orbictl: panel 0x00000105 refused (answered 0)"}},
        {"fine and mute", {K::Running, K::Mute}, {fine, fine}, 3, {"0x00000103: running, " + line},
         {"orbictl: panel 0x00000105 refused (answered 0)"}},
        {"none", {}, {}, 2, {}, {"orbictl: no ORBITON panel is running"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(c.kinds);
        // Pairs the lists by index, so a case needs at least as many HealthSide entries as kinds.
        for (size_t i = 0; i < d.panels.size(); ++i) d.panels[i].health = c.health[i];
        const Result r = d.run({"health"});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// Four questions in a fixed order: pause, period, ticks and time since the last tick, numbered 0
// to 3 in wParam. The pause comes first because its answer carries the bit that shows the window
// speaks the protocol.
TEST(OrbictlHealth, AsksTheFourFieldsWithTheMagicAndTheTimeout) {
    Desk d({Kind::Running});
    d.host.take();
    d.run({"health"});
    std::vector<std::string> expected;
    for (const char* field : {"0x0", "0x1", "0x2", "0x3"})
        expected.push_back("SendMessageTimeout 0x103 0x406 " + std::string(field) + " " + kMagic +
                           " SMTO_ABORTIFHUNG 2000");
    EXPECT_EQ(d.host.take(), expected);
    // A window that speaks no protocol is asked nothing more.
    Desk mute({Kind::Mute});
    mute.host.take();
    mute.run({"health"});
    // The first answer, 0, lacks that bit, and the remaining three questions are not sent.
    EXPECT_EQ(mute.host.take().size(), 1u);
}

// Lost output: 4 when all else was fine, the worse code otherwise; standard
// error says which.
TEST(OrbictlHealth, LostOutputIsFourOnlyWhenNothingElseIsWrong) {
    const std::string lost = "orbictl: standard output could not be written";
    {
        Desk d({Kind::Running});
        const Result r = d.run({"health"}, 0);
        EXPECT_EQ(r.code, 4);
        EXPECT_EQ(r.err, std::vector<std::string>{lost});
    }
    {
        Desk d({Kind::Running, Kind::Mute});
        const Result r = d.run({"health"}, 0);
        // 4 has two meanings for this command, a panel that does not tick and lost output. Here
        // the refusal has already set 3, so the lost output adds its line and leaves the code
        // alone, although 4 is the larger number.
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.err, (std::vector<std::string>{"orbictl: panel 0x00000105 refused (answered 0)", lost}));
    }
}

// ---- list [--labels] --------------------------------------------------------------

// What a first run stores, as list prints it (the presets of settings_store.cpp).
const std::vector<std::string>& firstRunList() {
    static const std::vector<std::string> lines = {
        "D0R level 1 split 0",
        "  zone 0 code 1 param notepad.exe",
        "D0L level 1 split 0",
        "  zone 0 code 20",
        "D1R level 1 split 1",
        "  zone 1 code 80",
        "  zone 2 code 81",
        "  zone 3 code 82",
        "  zone 4 code 83",
        "D1L level 1 split 0",
        "  zone 0 code 31",
        "D2R level 1 split 0",
        // "プログラム マネージャ" in code page 932, escaped byte by byte
        "  zone 0 code 4 param \\x83v\\x83\\x8d\\x83O\\x83\\x89\\x83\\x80 \\x83}\\x83l\\x81[\\x83W\\x83\\x83",
        "D2L level 1 split 0",
        "  zone 0 code 11",
    };
    return lines;
}

// With nothing stored, list shows what a first run would store, and
// writes nothing: no key is made, no value set.
TEST(OrbictlList, WithNothingStoredShowsTheFirstRunAndWritesNothing) {
    Desk d;
    // The whole registry as it was, to be compared after the run. It would also show a key made
    // without a value, which a count of written values could miss.
    const std::vector<std::string> before = d.host.registryDump("");
    const Result r = d.run({"list"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, firstRunList());
    EXPECT_TRUE(r.err.empty());
    EXPECT_EQ(d.host.registryWrites, 0);
    EXPECT_TRUE(d.host.registryWriteLog.empty());
    EXPECT_EQ(d.host.registryDump(""), before);
    // The first-run settings have to exist somewhere for `list` to read them. This makes sure they
    // were not put into the real registry on the way.
    EXPECT_FALSE(d.host.hasKey("Software\\ORBITON"));
    // Nor on the next look.
    EXPECT_EQ(d.run({"list"}).out, firstRunList());
    EXPECT_EQ(d.host.registryWrites, 0);
}

// After the program's own first run, list shows what it stored.
TEST(OrbictlList, MatchesTheProgramsOwnFirstRun) {
    // No preparation of the registry is passed, so the program finds nothing stored and does its
    // first run. What it stores is then listed and compared with the same text as in the test
    // above.
    testing::StartedProgram p;
    ASSERT_TRUE(p.started);
    ASSERT_FALSE(p.registry().empty());
    const std::vector<std::string> stored = p.registry();
    const int writes = p.host.registryWrites;
    Result r;
    CapturingConsole console(r);
    const char* argv[] = {"orbictl", "list"};
    EXPECT_EQ(orbictl::run(2, argv, p.host, p.host, console), 0);
    EXPECT_EQ(r.out, firstRunList());
    EXPECT_EQ(p.registry(), stored);
    EXPECT_EQ(p.host.registryWrites, writes);
}

// Ends with a backslash so that the name of a gesture's subkey can be appended directly.
const char* const kProductKey = "Software\\ORBITON\\";

// A registry made by hand: split or not, turn levels, a parameter with
// bytes outside ASCII, a backslash and a control byte; codes with and
// without a label.
void handMade(FakeHost& host, const char* language) {
    host.setRegistryText(kGeneralKey, "iniset", "1");
    if (language) host.setRegistryText(kGeneralKey, "Language", language);
    const std::string d0r = std::string(kProductKey) + "D0R";
    // "orbiorbi" is printed as the gesture's level, so this one shows level 2.
    host.setRegistryText(d0r, "orbiorbi", "2");
    // The value is the code, a comma and the parameter. Here the code is 1 and the parameter has
    // backslashes, Japanese characters and a control byte, each of which `list` treats
    // differently.
    host.setRegistryText(d0r, "D0", "1,C:\\Tools\\ツール.exe /a\x01");
    host.setRegistryText(d0r, "D1", "13,not in use");  // a zone not in use is not shown
    const std::string d1l = std::string(kProductKey) + "D1L";
    // "True" makes the gesture split, so zones 1 to 4 are listed instead of zone 0. D2 and D4 have
    // no value here and appear with code 0.
    host.setRegistryText(d1l, "D4Flag", "True");
    host.setRegistryText(d1l, "orbiorbi", "3");
    host.setRegistryText(d1l, "D1", "4,Notepad");
    host.setRegistryText(d1l, "D3", "13");
}

TEST(OrbictlList, EscapesParametersAndGivesLabelsOnRequest) {
    // ツ ー ル: 83 63, 81 5b, 83 8b
    const std::string escaped = "C:\\\\Tools\\\\\\x83c\\x81[\\x83\\x8b.exe /a\\x01";
    // With labels the Japanese characters and the backslashes stay as they are, while the control
    // byte is still written as \x01. Without labels each backslash is doubled and the bytes above
    // ASCII are escaped as well.
    const std::string raw = "C:\\Tools\\ツール.exe /a\\x01";
    const std::vector<std::string> plain = {
        "D0R level 2 split 0",
        "  zone 0 code 1 param " + escaped,
        "D0L level 1 split 0",
        "  zone 0 code 0",
        "D1R level 1 split 0",
        "  zone 0 code 0",
        "D1L level 3 split 1",
        "  zone 1 code 4 param Notepad",
        "  zone 2 code 0",
        "  zone 3 code 13",
        "  zone 4 code 0",
        "D2R level 1 split 0",
        "  zone 0 code 0",
        "D2L level 1 split 0",
        "  zone 0 code 0",
    };
    // Builds the expected text from the program's own label table instead of fixed strings, so it
    // holds for both languages. The label stands between the code and the parameter.
    auto labelled = [&](Language language) {
        const std::string none = std::string(" label ") + builtInActionLabel(0, language);
        return std::vector<std::string>{
            "D0R level 2 split 0",
            "  zone 0 code 1 label " + std::string(builtInActionLabel(1, language)) + " param " + raw,
            "D0L level 1 split 0",
            "  zone 0 code 0" + none,
            "D1R level 1 split 0",
            "  zone 0 code 0" + none,
            "D1L level 3 split 1",
            "  zone 1 code 4 label " + std::string(builtInActionLabel(4, language)) + " param Notepad",
            "  zone 2 code 0" + none,
            "  zone 3 code 13",  // a code without a label
            "  zone 4 code 0" + none,
            "D2R level 1 split 0",
            "  zone 0 code 0" + none,
            "D2L level 1 split 0",
            "  zone 0 code 0" + none,
        };
    };
    // The tables rely on this: code 13 must be one without a label, so that its line ends after
    // the number. If it ever gets one, another code is needed here and in handMade.
    ASSERT_EQ(builtInActionLabel(13), nullptr);
    EXPECT_STREQ(builtInActionLabel(1, Language::English), "Start program (normal)");
    struct Case {
        const char* name;
        const char* language;
        std::vector<const char*> args;
        std::vector<std::string> out;
    };
    // The language affects the labels and nothing else: without `--labels` the output is the same
    // text when "en" is stored.
    const Case cases[] = {
        {"ASCII", nullptr, {"list"}, plain},
        {"ASCII whatever the language", "en", {"list"}, plain},
        {"Japanese labels", nullptr, {"list", "--labels"}, labelled(Language::Japanese)},
        {"English labels", "en", {"list", "--labels"}, labelled(Language::English)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        handMade(d.host, c.language);
        const int writes = d.host.registryWrites;
        const Result r = d.run(c.args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.err.empty());
        EXPECT_EQ(d.host.registryWrites, writes);
    }
    // The ASCII form is ASCII, printable, throughout.
    Desk d;
    handMade(d.host, nullptr);
    // The loop's reference to the member `out` keeps the whole temporary Result alive until the
    // loop ends. The test itself is for bytes from 0x20 to 0x7E, so that the output survives a
    // console or pipe of any code page.
    for (const std::string& line : d.run({"list"}).out)
        for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
}

// A key that grants reading only is read as the program reads it.
TEST(OrbictlList, ReadsAKeyThatGrantsReadingOnly) {
    Desk d;
    handMade(d.host, nullptr);
    d.host.limitKeyAccess(std::string(kProductKey) + "D1L", KEY_READ_);
    d.host.limitKeyAccess(kGeneralKey, KEY_READ_);
    const Result r = d.run({"list"});
    EXPECT_EQ(r.code, 0);
    // Five gestures with 2 lines each and the split D1L with 5 make 15. The index 6 for D1L
    // follows from the three gestures of 2 lines before it.
    ASSERT_EQ(r.out.size(), 15u);
    EXPECT_EQ(r.out[6], "D1L level 3 split 1");
    EXPECT_EQ(r.out[7], "  zone 1 code 4 param Notepad");
}

// The registry list loads through: reads pass to the real one, writes stay
// in memory, and are read back from there.
TEST(OrbictlList, TheReadOnlyRegistryKeepsWritesInMemory) {
    FakeHost host;
    host.setRegistryText(kGeneralKey, "timer", "70");
    // Kept to be compared at the end, when the writes made through the wrapper must have left the
    // registry exactly as it is now.
    const std::vector<std::string> keys = host.registryDump("");
    orbictl::ReadOnlyRegistry registry(host);
    Hkey software, product, general, fresh, under;
    // Asks for full access, as a program that means to write would. The request has to succeed
    // although the wrapper passes no writes on.
    ASSERT_EQ(registry.regOpenKeyEx(HKEY_CURRENT_USER_, "Software", KEY_ALL_ACCESS_, &software), ERROR_SUCCESS_);
    ASSERT_EQ(registry.regCreateKeyEx(software, "ORBITON", "", 0, KEY_ALL_ACCESS_, &product), ERROR_SUCCESS_);
    ASSERT_EQ(registry.regCreateKeyEx(product, "orbiton", "", 0, KEY_ALL_ACCESS_, &general), ERROR_SUCCESS_);
    // D0R is in neither the real registry nor memory yet, so opening fails. The next line creates
    // it, in memory, and it can be opened from then on.
    EXPECT_EQ(registry.regOpenKeyEx(product, "D0R", KEY_ALL_ACCESS_, &fresh), ERROR_FILE_NOT_FOUND_);
    ASSERT_EQ(registry.regCreateKeyEx(product, "D0R", "", 0, KEY_ALL_ACCESS_, &fresh), ERROR_SUCCESS_);
    // A key below one that exists in memory alone. It has no counterpart in the registry, so the
    // wrapper has to manage it without asking the real one.
    ASSERT_EQ(registry.regCreateKeyEx(fresh, "deeper", "", 0, KEY_ALL_ACCESS_, &under), ERROR_SUCCESS_);

    // Reads a value with a buffer said to be `room` bytes long. On success text is the value; on
    // failure it is the size the call left behind, so one string serves both kinds of check.
    auto query = [&](Hkey key, const char* name, uint32_t room, std::string& text) {
        char buffer[64] = {};
        uint32_t type = 0, size = room;
        const long rc = registry.regQueryValueEx(key, name, &type, reinterpret_cast<uint8_t*>(buffer), &size);
        text = rc == ERROR_SUCCESS_ ? std::string(buffer) : std::to_string(size);
        return rc;
    };
    std::string text;
    EXPECT_EQ(query(general, "timer", 64, text), ERROR_SUCCESS_);
    EXPECT_EQ(text, "70");  // from the registry
    const char shorter[] = "20";
    // The size 3 counts the two digits and the closing zero. The name differs in case from the
    // stored "timer", and must cover that value instead of adding a second one.
    EXPECT_EQ(registry.regSetValueEx(general, "Timer", REG_SZ_, reinterpret_cast<const uint8_t*>(shorter), 3),
              ERROR_SUCCESS_);
    EXPECT_EQ(query(general, "TIMER", 64, text), ERROR_SUCCESS_);
    EXPECT_EQ(text, "20");  // from memory, in any case
    // A buffer of 2 bytes is too small for the 3 stored. The call must say so and report the size
    // needed, as the real registry does, because callers use it to ask again.
    EXPECT_EQ(query(general, "timer", 2, text), ERROR_MORE_DATA_);
    EXPECT_EQ(text, "3");
    EXPECT_EQ(registry.regSetValueEx(fresh, "D0", REG_SZ_, reinterpret_cast<const uint8_t*>("5"), 2), ERROR_SUCCESS_);
    Hkey again;
    // Opens the key that was made in memory under another spelling and through another handle; the
    // value written through `fresh` must be found there.
    ASSERT_EQ(registry.regOpenKeyEx(product, "d0r", KEY_ALL_ACCESS_, &again), ERROR_SUCCESS_);
    EXPECT_EQ(query(again, "D0", 64, text), ERROR_SUCCESS_);
    EXPECT_EQ(text, "5");
    EXPECT_EQ(query(again, "D1", 64, text), ERROR_FILE_NOT_FOUND_);
    for (Hkey k : {software, product, general, fresh, under, again}) EXPECT_EQ(registry.regCloseKey(k), ERROR_SUCCESS_);
    // Closing a handle twice has to fail, which shows that the wrapper keeps track of its handles
    // instead of answering success to everything.
    EXPECT_NE(registry.regCloseKey(general), ERROR_SUCCESS_);  // closed already
    EXPECT_FALSE(registry.overflowed());

    // Nothing reached the registry, and every key it opened is closed.
    EXPECT_EQ(host.registryWrites, 0);
    EXPECT_EQ(host.registryDump(""), keys);
    EXPECT_FALSE(host.hasKey("Software\\ORBITON\\D0R"));
    EXPECT_EQ(host.registryText(kGeneralKey, "timer"), "70");
    // The wrapper opened real keys for those that exist. A count of 0 shows that closing its
    // handles closed the real ones too.
    EXPECT_EQ(host.openKeyHandles(), 0);

    // Memory runs out as a full registry would: refused, and said.
    orbictl::ReadOnlyRegistry small(host);
    Hkey key;
    ASSERT_EQ(small.regOpenKeyEx(HKEY_CURRENT_USER_, "Software", KEY_ALL_ACCESS_, &key), ERROR_SUCCESS_);
    long rc = ERROR_SUCCESS_;
    // Tries up to kKeptValues + 1 writes and stops at the first that fails. The names are all
    // different, so each needs a place of its own and the limit must be met within the loop.
    for (int i = 0; i <= orbictl::ReadOnlyRegistry::kKeptValues && rc == ERROR_SUCCESS_; ++i)
        rc = small.regSetValueEx(key, std::to_string(i).c_str(), REG_SZ_, reinterpret_cast<const uint8_t*>("x"), 2);
    EXPECT_NE(rc, ERROR_SUCCESS_);
    // The flag lets the caller know that what it reads back may not be everything it wrote.
    EXPECT_TRUE(small.overflowed());
    small.regCloseKey(key);
}

// ---- replay FILE ------------------------------------------------------------------

// A file in the test's temporary directory, removed after.
struct TempFile {
    // Public because tests pass it to the client and build the expected messages from it.
    std::string path;
    // Deletes an old file of that name first. With create false nothing more is done, which gives
    // a path that does not exist even if an earlier run was broken off and left its file.
    explicit TempFile(const std::string& name, const std::string& contents = {}, bool create = true)
        : path(::testing::TempDir() + "orbictl_" + name) {
        std::remove(path.c_str());
        if (!create) return;
        // Binary mode writes the bytes as given. In text mode Windows would turn "\n" into "\r\n"
        // and change both the size of the file and the line ends under test.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return;
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }
    ~TempFile() { std::remove(path.c_str()); }
};

// Each line gets its own line end, the last one too, as a file written line by line has it.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// A file that cannot be replayed: one line on standard error, exit 1,
// nothing on standard output; nothing is sent to a panel.
TEST(OrbictlReplay, FileErrorsAreOneLineAndExitOne) {
    const std::string good = joined(sampleText());
    TempFile missing("missing", {}, false);
    TempFile empty("empty", "");
    TempFile notATrace("not_a_trace", "hello\n");
    TempFile cut("cut", good.substr(0, good.size() - std::string("end: 6 records\n").size()));
    // 4 << 20 is 4194304 bytes, and one more is the smallest size above the limit.
    TempFile large("large", std::string((4u << 20) + 1, 'x'));
    struct Case {
        const char* name;
        std::string path;
        std::string errorStart;  // the line begins so
    };
    // Errors of the file itself name just the path; errors in its contents add the line number,
    // counted from 1. The part of the message after the number is left open here and checked below
    // to be present.
    const Case cases[] = {
        {"missing", missing.path, "orbictl: " + missing.path + ": cannot be opened"},
        {"a directory", ::testing::TempDir(), "orbictl: " + ::testing::TempDir() + ": cannot be read"},
        {"larger than 4 MB", large.path, "orbictl: " + large.path + ": larger than 4 MB: not a trace"},
        {"empty", empty.path, "orbictl: " + empty.path + ":1: "},
        {"not a trace", notATrace.path, "orbictl: " + notATrace.path + ":1: "},
        {"cut before its end line", cut.path, "orbictl: " + cut.path + ":17: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d({Kind::Running});
        d.host.take();
        const Result r = d.run({"replay", c.path.c_str()});
        EXPECT_EQ(r.code, orbictl::kExitBadTrace);
        EXPECT_TRUE(r.out.empty());
        ASSERT_EQ(r.err.size(), 1u);
        EXPECT_EQ(r.err[0].rfind(c.errorStart, 0), 0u) << r.err[0];
        // What the reader found wrong follows the line number.
        if (c.errorStart.back() == ' ') {
            // The expected start ends in a space, so a longer line means that some reason follows
            // the number.
            EXPECT_GT(r.err[0].size(), c.errorStart.size()) << r.err[0];
        }
        EXPECT_TRUE(d.host.take().empty());
    }
}

// The help names the new commands with their words, and health's own exit codes.
TEST(OrbictlTrace, HelpNamesTheNewCommandsAndHealthsExitCodes) {
    const std::vector<std::string> help = helpText();
    auto has = [&](const std::string& line) {
        for (const std::string& l : help)
            if (l == line) return true;
        return false;
    };
    for (const char* line : {"       orbictl trace on|off|clear|dump", "       orbictl replay FILE",
                             "       orbictl list [--labels]", "  trace on|off|clear|dump", "  replay FILE",
                             "  list [--labels]", "health, for each panel, and the worst one is the code:",
                             "    0  every panel ticked within its last 10 periods"})
        EXPECT_TRUE(has(line)) << line;
    bool healthListed = false;
    // Matched by its beginning, with the padding up to the second column, so the description can
    // be reworded without changing this test.
    for (const std::string& l : help) healthListed = healthListed || l.rfind("  health     ", 0) == 0;
    EXPECT_TRUE(healthListed);
    bool fourForHealth = false;
    for (const std::string& l : help) fourForHealth = fourForHealth || l.rfind("    4  a panel is not ticking", 0) == 0;
    EXPECT_TRUE(fourForHealth);
    // Keeps the help readable in a console 80 columns wide.
    for (const std::string& l : help) EXPECT_LE(l.size(), 80u) << l;
}

// A dump or a list whose output cannot be written fails with 4, as every
// command's output does.
TEST(OrbictlTrace, LostOutputOfADumpOrAListIsFour) {
    const std::string lost = "orbictl: standard output could not be written";
    struct Case {
        const char* name;
        std::vector<const char*> args;
        int writable;
    };
    // The sample dump has 17 lines, 10 of them header: 10 cuts it right after the header, and 16
    // loses the end line alone. That last case matters because a file without its end line does
    // not replay, so the loss must not pass as success.
    const Case cases[] = {
        {"dump, nothing written", {"trace", "dump"}, 0},
        {"dump, cut after its header", {"trace", "dump"}, 10},
        {"dump, all but its end line", {"trace", "dump"}, 16},
        {"list", {"list"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d({Kind::Running});
        d.panels[0].trace.on = true;
        d.panels[0].trace.parts = goodDump();
        const Result r = d.run(c.args, c.writable);
        EXPECT_EQ(r.code, 4);
        // Lines already written are not taken back, and the client must have got as far as the
        // limit allows.
        EXPECT_EQ(r.out.size(), static_cast<size_t>(c.writable));
        EXPECT_EQ(r.err, std::vector<std::string>{lost});
    }
}

// ---- against the program's own panel ------------------------------------------------

// The trace of a circle drawn on the program, dumped by orbictl, replays to
// the same decisions; health reads the program's own figures.
TEST(OrbictlTrace, TracesHealthAndReplayWithTheProgramsOwnPanel) {
    // Stores a program for D0R before the start, so that the circle drawn below has an action with
    // code 1 to accept.
    testing::StartedProgram p([](FakeHost& host) {
        testing::installed(host);
        host.setRegistryText("Software\\ORBITON\\D0R", "D0", "1,notepad.exe");
    });
    ASSERT_TRUE(p.started);
    p.minimise();
    auto orbictl = [&p](std::vector<const char*> args) {
        args.insert(args.begin(), "orbictl");
        Result r;
        CapturingConsole console(r);
        r.code = orbictl::run(static_cast<int>(args.size()), args.data(), p.host, p.host, console);
        return r;
    };
    // Feeds the tracker one cursor position per tick, 50 ms apart. The previous point is set first
    // because the first tick measures its movement from there.
    auto samples = [&p](Point previous, const std::vector<Point>& points) {
        p.app.tracker.previous = previous;
        for (Point s : points) {
            p.host.cursor = s;
            p.host.tickCount += 50;
            // The message loop stamps each tick it hands on with the message's time.
            p.app.lastLoopTickTime = p.host.tickCount;
            p.tick();
        }
    };

    // Room for "0x", up to 16 hexadecimal digits of a 64-bit handle and the closing zero, 19
    // characters in all. The client's own form is copied, at least eight digits.
    char panel[24];
    std::snprintf(panel, sizeof panel, "0x%08llx", static_cast<unsigned long long>(p.panel().value));
    EXPECT_EQ(orbictl({"trace", "dump"}).err,
              std::vector<std::string>{"orbictl: panel " + std::string(panel) +
                                       ": the trace is off (orbictl trace on starts it)"});
    const Result on = orbictl({"trace", "on"});
    EXPECT_EQ(on.code, 0);
    EXPECT_EQ(on.out, std::vector<std::string>{"trace on"});
    // The worked example, then the cursor held still on a chain's first step.
    samples(testing::workedExample().previous, testing::workedExample().samples());
    // The first tick moves by 10 in both directions and begins a chain. The second finds the
    // cursor in the same place and ends it, which gives the trace a second decision, "ended:
    // cursor still".
    samples({300, 300}, {{310, 310}, {310, 310}});

    const Result dump = orbictl({"trace", "dump"});
    EXPECT_EQ(dump.code, 0);
    EXPECT_TRUE(dump.err.empty());
    // Ten header lines and the end line make 11, so more than that means at least one record was
    // printed.
    ASSERT_GT(dump.out.size(), 11u);
    EXPECT_EQ(dump.out[0], "ORBITON trace 1");
    EXPECT_EQ(dump.out[3], "gesture D0R level 1 split 0 codes 1 0 0 0 0");
    std::vector<std::string> decisions;  // the body's lines that are not ticks
    // Starts after the header and stops before the end line. What is left apart from the ticks are
    // the decisions, which is exactly what `replay` should print for this dump.
    for (size_t i = trace::kHeaderLines; i + 1 < dump.out.size(); ++i)
        if (dump.out[i].rfind("tick ", 0) != 0) decisions.push_back(dump.out[i]);
    EXPECT_EQ(decisions, (std::vector<std::string>{"accepted D0R zone 0 level 1 code 1", "ended: cursor still"}));
    // Holds the count in the end line against the number of body lines: the size less the ten
    // header lines and the end line itself.
    EXPECT_EQ(dump.out.back(), "end: " + std::to_string(dump.out.size() - trace::kHeaderLines - 1) + " records");

    // Written as the console writes it (CRLF), the dump replays to its decisions.
    std::string text;
    for (const std::string& line : dump.out) text += line + "\r\n";
    TempFile file("program_dump", text);
    const Result replayed = orbictl({"replay", file.path.c_str()});
    EXPECT_EQ(replayed.code, 0);
    EXPECT_TRUE(replayed.err.empty());
    // The replay works the decisions out again from the ticks in the file. Equal lists show that
    // the dump holds all that is needed to repeat what the program did.
    EXPECT_EQ(replayed.out, decisions);

    // Health: the program's figures, then a last tick older than 10 periods.
    const std::string ticks = std::to_string(p.app.ticks);
    Result health = orbictl({"health"});
    EXPECT_EQ(health.code, 0);
    // The last tick carried the current time and the clock has not moved since, so its age is 0
    // ms.
    EXPECT_EQ(health.out, std::vector<std::string>{"running, period 50 ms, " + ticks + " ticks, last tick 0 ms ago"});
    EXPECT_EQ(orbictl({"pause"}).code, 0);
    // Moves the clock without a tick. 500 ms is just within ten periods of 50 ms, and the 1 ms
    // added further down is what makes the panel count as not ticking.
    p.host.tickCount += 500;
    health = orbictl({"health"});
    EXPECT_EQ(health.code, 0);
    EXPECT_EQ(health.out,
              std::vector<std::string>{"paused (control message), period 50 ms, " + ticks + " ticks, last tick 500 ms ago"});
    p.host.tickCount += 1;
    health = orbictl({"health"});
    EXPECT_EQ(health.code, 4);
    ASSERT_EQ(health.err.size(), 1u);
    EXPECT_NE(health.err[0].find("is not ticking"), std::string::npos);

    const Result off = orbictl({"trace", "off"});
    EXPECT_EQ(off.out, std::vector<std::string>{"trace off"});
    // After the trace has been switched off the dump fails with 3, as it did before the trace was
    // first switched on.
    EXPECT_EQ(orbictl({"trace", "dump"}).code, 3);
}

}  // namespace
}  // namespace orbiton

namespace orbiton {
namespace {

// The panel's loop takes the time of the ticks it hands on; inside one of
// the panel's boxes or dialogs the system's loop runs them, and that time
// stays behind. health then waits three periods and asks the count again.
TEST(OrbictlHealth, PanelTickingInsideItsBoxIsTickingOneThatStoppedIsNot) {
    // The same stale starting point is used twice, and the single difference is whether ticks
    // arrive while the client waits. The result must depend on the tick count and not on the age
    // alone.
    for (const bool ticksMeanwhile : {true, false}) {
        SCOPED_TRACE(ticksMeanwhile ? "ticking inside a box" : "stopped");
        testing::StartedProgram p(testing::installed);
        ASSERT_TRUE(p.started);
        p.minimise();
        // Stands in for the loop's last stamp. The ticks in the hook below do not renew it, as in
        // a box, so the age stays at a minute in both cases.
        p.app.lastLoopTickTime = p.host.tickCount;
        p.host.tickCount += 60000;  // a minute since the loop's last tick
        // Runs while the client sleeps. For 150 ms it ticks at 0, 50 and 100, three times, which
        // is the "3 ticks" in the expected line; in the other case it returns at once and the
        // count stays at 0.
        p.host.whileSleeping = [&](uint32_t ms) {
            if (!ticksMeanwhile) return;
            for (uint32_t t = 0; t < ms; t += 50) p.tick();
        };
        const char* argv[] = {"orbictl", "health"};
        Result r;
        CapturingConsole console(r);
        // The last argument gives the client something to sleep with. The calls in the other tests
        // leave it out, and there a stale panel is reported without a second look.
        r.code = orbictl::run(2, argv, p.host, p.host, console, {}, &p.host);
        // Three periods of 50 ms make 150, and the wait happens once whether or not the panel
        // turns out to be ticking.
        EXPECT_EQ(std::count(p.host.log.begin(), p.host.log.end(), "Sleep 150"), 1);
        ASSERT_EQ(r.out.size(), 1u);
        if (ticksMeanwhile) {
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.out[0], "running, period 50 ms, 3 ticks, last tick within 150 ms (inside one of its boxes or dialogs)");
            EXPECT_TRUE(r.err.empty());
        } else {
            EXPECT_EQ(r.code, 4);
            // Without new ticks the line gives the true age of 60000 ms. In the other case that
            // age would mislead, so the line says "within 150 ms" instead.
            EXPECT_EQ(r.out[0], "running, period 50 ms, 0 ticks, last tick 60000 ms ago");
            EXPECT_EQ(r.err.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace orbiton
