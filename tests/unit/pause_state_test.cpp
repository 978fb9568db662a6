/*
 * Drives the started program on a fake desktop and checks when a timer tick is paused, which icon
 * the panel shows and what the control messages answer. A test stores a stop mode, starts a Panel,
 * feeds it ticks, key states or window messages, and compares the host's call log with the
 * expected lines. CapsLock, the caption right-click and the set-state message act on one shared
 * state, app.pause, which lasts from tick to tick. The log gathers calls until take() empties it,
 * so a test takes it before a step it wants to compare alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app.h"
#include "support/fixtures.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;

// GetKeyState(VK_CAPITAL) as the system answers it: bit 0 the toggle, the
// sign bit while the key is held down.
constexpr int16_t kOff = 0x0000;
constexpr int16_t kOn = 0x0001;
// The toggle bit flips as the key goes down, so bit 0 of a held state already shows what the
// release will leave: 0xFF81 is followed by 0x0001, 0xFF80 by 0x0000. As int16_t both are
// negative, which is the sign of a held key.
constexpr int16_t kHeldTurningOn = static_cast<int16_t>(0xFF81);
constexpr int16_t kHeldTurningOff = static_cast<int16_t>(0xFF80);

constexpr uint32_t kRightButtonDownInClient = 0x0204;  // WM_RBUTTONDOWN
constexpr uintptr_t kOnCaption = 2;                    // HTCAPTION
// Cast once to the signed type of a message's lParam, so that the cases can pass it, or the value
// plus one, as it stands.
constexpr intptr_t kMagic = static_cast<intptr_t>(control::kControlMagic);

// The started program over the fake desktop, with the stop mode stored.
struct Panel : testing::StartedProgram {
    // Moves on with each tickDetects() call, so a sample can be told from the one before it.
    Point cursor{500, 300};

    // capsAtStart is what the key reports while the program starts and until a test sets keyStates
    // again. It matters because the stored toggle begins at 0 whatever the key says, so a key that
    // is on at the start counts as a change at the first tick in modes 2 and 3.
    explicit Panel(int32_t stopMode, int16_t capsAtStart = kOff)
        : StartedProgram([stopMode, capsAtStart](FakeHost& host) {
              testing::installed(host);
              host.setRegistryText("Software\\ORBITON\\ORBITON", "stopmode", std::to_string(stopMode));
              host.keyStates[VK_CAPITAL_] = capsAtStart;
          }) {}
    std::string hexPanel() const { return hex(panel()); }
    // These helpers build the exact text the host logs for a call. They read the window and icon
    // handles from the running program, so they are usable only once it has started.
    std::string iconLine(Hicon icon) const { return "SetClassIcon " + hexPanel() + " " + hex(icon); }
    std::string pausedIconLine() const { return iconLine(app.startup.icons.paused); }
    std::string activeIconLine() const { return iconLine(app.startup.icons.active); }
    // A tick that ends early, because the key is held or the panel is paused, hands its WM_TIMER
    // on to DefWindowProc; this is the line it leaves.
    std::string timerDefault() const { return "DefWindowProc " + hexPanel() + " WM_TIMER 0x1 0x0"; }
    // The frame redrawn in place, so that the caption shows a new icon at once.
    std::string frameRedraw() const {
        // SWP_FRAMECHANGED makes the system work out and draw the frame again, while the other
        // flags keep the panel's size, place, stacking order and activation as they were.
        return "SetWindowPos " + hexPanel() + " 0x0 0 0 0 0 SWP_NOSIZE|SWP_NOMOVE|SWP_NOZORDER|SWP_NOACTIVATE|SWP_FRAMECHANGED";
    }

    // One tick with the cursor moved; true when the tracker got the sample,
    // that is, the tick went on past the pause test to detection.
    bool tickDetects() {
        // The step keeps this position different from the last one. Without it, a tick that
        // stopped at the pause test would still find the old, equal sample in the tracker and pass
        // for one that detected.
        cursor.x += 7;
        host.cursor = cursor;
        tick();
        return app.tracker.previous == cursor;
    }
    // The lParam packs the point, x in the low word and y in the high word: 0x00400030 is x 48, y
    // 64. The default-processing line shows the same number as 0x400030.
    intptr_t rightClickCaption() { return send(WM_NCRBUTTONDOWN_, kOnCaption, 0x00400030); }
};

// ---- CapsLock -------------------------------------------------------------

struct CapsStep {
    int16_t key;       // what GetKeyState answers on this tick
    bool detects;      // the tick reaches detection
    bool paused;       // after the tick
    const char* icon;  // the icon set on this tick: "101", "110" or "" for none
    bool redraw = false;  // the frame is redrawn after it: the icon changed
};

// One run on one panel. The steps are played in order and each starts from the state the earlier
// ones left, so inserting a step can change what the later ones must expect.
struct CapsCase {
    const char* name;
    int32_t stopMode;
    int16_t atStart;
    std::vector<CapsStep> steps;
};

// A tick compares the key with the last toggle taken over, which is 0 at the start, and sets the
// pause state only on a difference. Mode 2 pauses when the toggle goes off, mode 3 when it goes
// on. So mode 2 started with the key off still runs: off equals the stored 0, nothing is taken
// over, and the pause comes only after the key has been on and off again.
TEST(CapsLock, EveryTransitionOfTheModesThatFollowIt) {
    const CapsCase cases[] = {
        {"mode 2 started off: runs; on: still runs; off: paused", 2, kOff,
         {{kOff, true, false, ""},
          {kHeldTurningOn, false, false, ""},  // held: the tick ends at once, also while running
          {kHeldTurningOn, false, false, ""},
          {kOn, true, false, "101"},           // taken over on release; the icon is set although unchanged
          {kOn, true, false, ""},
          {kHeldTurningOff, false, false, ""},
          {kOff, false, true, "110", true},
          {kOff, false, true, ""},
          {kHeldTurningOn, false, true, ""},
          {kOn, true, false, "101", true}}},
        {"mode 2 started on: taken over at the first tick, runs", 2, kOn,
         {{kOn, true, false, "101"}, {kOn, true, false, ""}, {kOff, false, true, "110", true}}},
        {"mode 3 started on: paused from the first tick; off: runs", 3, kOn,
         {{kOn, false, true, "110", true},
          {kOn, false, true, ""},
          {kHeldTurningOff, false, true, ""},
          {kOff, true, false, "101", true},
          {kHeldTurningOn, false, false, ""},
          {kOn, false, true, "110", true}}},
        // The whole state is compared, not the toggle alone: held while it turns
        // off, the toggle bit equals the 0 of start-up, yet the tick ends.
        {"mode 3 started on, held at the first tick: the tick ends; released off, no change", 3, kOn,
         {{kHeldTurningOff, false, false, ""}, {kHeldTurningOff, false, false, ""}, {kOff, true, false, ""}}},
        {"mode 3 started off: runs; on: paused", 3, kOff,
         {{kOff, true, false, ""}, {kOn, false, true, "110", true}, {kOff, true, false, "101", true}}},
        {"mode 7 behaves as mode 3", 7, kOn,
         {{kOn, false, true, "110", true}, {kHeldTurningOff, false, true, ""}, {kOff, true, false, "101", true},
          {kOn, false, true, "110", true}}},
    };
    for (const CapsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program for each case, so that no stored toggle or paused flag is carried over
        // from the case before.
        Panel p(c.stopMode, c.atStart);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const CapsStep& s = c.steps[i];
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            // Set before the tick and left in place, so both reads that a tick may make get the
            // same answer.
            p.host.keyStates[VK_CAPITAL_] = s.key;
            EXPECT_EQ(p.tickDetects(), s.detects);
            EXPECT_EQ(p.app.pause.paused, s.paused);
            std::vector<std::string> icons;
            // Ticks that reach detection log other calls too, so only the icon and frame lines are
            // kept. rfind with position 0 can match only at the start of the line, which makes it
            // a prefix test. The log is emptied on each tick, so a late icon change would show up
            // under the wrong tick.
            for (const std::string& line : p.host.take())
                if (line.rfind("SetClassIcon", 0) == 0 || line.rfind("SetWindowPos", 0) == 0) icons.push_back(line);
            std::vector<std::string> expected;
            // The vectors are compared in order, so the icon has to be set before the frame is
            // redrawn; the other way round the caption would be drawn with the old icon.
            if (std::string(s.icon) == "101") expected.push_back(p.activeIconLine());
            if (std::string(s.icon) == "110") expected.push_back(p.pausedIconLine());
            if (s.redraw) expected.push_back(p.frameRedraw());
            EXPECT_EQ(icons, expected);
            // Checked on the ticks without an icon line as well: the icon on the window must match
            // the pause state at all times, not just after a change.
            EXPECT_EQ(p.host.classIcon(p.panel()), p.app.pause.currentIcon());
        }
    }
}

TEST(CapsLock, HeldKeyEndsTheTickInDefaultProcessingAndIsSeenAgain) {
    Panel p(3);
    p.host.keyStates[VK_CAPITAL_] = kHeldTurningOn;
    EXPECT_FALSE(p.tickDetects());
    // This is the whole log of the tick: the held key stops it before detection, and neither icon
    // nor frame is touched.
    EXPECT_EQ(p.host.take(), std::vector<std::string>{p.timerDefault()});
    // A held state is not stored. The difference from the key therefore remains, and the next tick
    // finds it again instead of missing the change.
    EXPECT_EQ(p.app.pause.lastCapsState, 0);
    EXPECT_EQ(p.host.keyStateReads[VK_CAPITAL_], 2);  // the second read saw it held
    EXPECT_FALSE(p.tickDetects());
    // Two more reads, one to notice the difference and one to decide. Had the first tick stored
    // the held state, this tick would have matched at its first read and the count would be 3.
    EXPECT_EQ(p.host.keyStateReads[VK_CAPITAL_], 4);
}

// The first read only tells that something differs from the stored toggle; the value of the second
// one is tested for the held key and taken over. The key can move between the two, and these cases
// give each read its own answer to show which one counts.
TEST(CapsLock, TheSecondReadDecides) {
    struct Case {
        const char* name;
        int16_t first, second;
        bool detects, paused;
        int16_t lastCapsState;
    };
    // Mode 3, running, CapsLock off so far.
    const Case cases[] = {
        {"pressed at the first read, released at the second: taken over", kHeldTurningOn, kOn, false, true, kOn},
        {"released at the first read, pressed again at the second: the tick ends", kOn, kHeldTurningOff, false, false,
         kOff},
        {"changed and then changed back: the second read is taken over", kOn, kOff, true, false, kOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p(3);
        // A list of answers for successive reads, in place of the single lasting value in
        // keyStates.
        p.host.keyStateAnswers[VK_CAPITAL_] = {c.first, c.second};
        EXPECT_EQ(p.tickDetects(), c.detects);
        EXPECT_EQ(p.app.pause.paused, c.paused);
        EXPECT_EQ(p.app.pause.lastCapsState, c.lastCapsState);
        // Two reads in every case: the second answer is final and is not checked by a third.
        EXPECT_EQ(p.host.keyStateReads[VK_CAPITAL_], 2);
    }
}

TEST(CapsLock, AnUnchangedStateIsReadOnceAndChangesNothing) {
    Panel p(2);
    p.host.keyStates[VK_CAPITAL_] = kOff;
    EXPECT_TRUE(p.tickDetects());
    // The first read equals the stored 0, and the second is made only after a difference.
    EXPECT_EQ(p.host.keyStateReads[VK_CAPITAL_], 1);
    // The tick goes on to the activity dot and the tracker; nothing of the
    // pause state is shown anew.
    for (const std::string& line : p.host.take()) {
        // A result other than 0 means that the line does not start with this call.
        EXPECT_NE(line.rfind("SetClassIcon", 0), 0u) << line;
        EXPECT_NE(line.rfind("ShowWindow", 0), 0u) << line;
        EXPECT_NE(line.rfind("InvalidateRect", 0), 0u) << line;
        EXPECT_NE(line.rfind("SetWindowPos", 0), 0u) << line;
    }
}

TEST(CapsLock, ModesWithoutItNeverReadTheKey) {
    // Mode 1 belongs to the right-click, while 0 and -1 follow neither the key nor the click.
    for (int32_t mode : {1, 0, -1}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Panel p(mode, kOn);
        // The held values are in the list because they would end the tick in modes 2 and 3; here
        // detection must go on through them.
        for (int16_t key : {kOn, kHeldTurningOff, kOff, kHeldTurningOn, kOn}) {
            p.host.keyStates[VK_CAPITAL_] = key;
            EXPECT_TRUE(p.tickDetects());
        }
        EXPECT_FALSE(p.app.pause.paused);
        // Zero covers the start as well as the five ticks, although the key was already on when
        // the program started.
        EXPECT_EQ(p.host.keyStateReads[VK_CAPITAL_], 0);
        EXPECT_EQ(p.app.pause.lastCapsState, 0);
    }
}

TEST(CapsLock, ReadWhilePausedByTheControlMessage) {
    // Mode 3 with CapsLock off: running. The message pauses; the paused ticks
    // still look at CapsLock, and its next change sets the state again.
    Panel p(3);
    EXPECT_TRUE(p.tickDetects());
    EXPECT_EQ(p.send(control::kSetStateMessage, 0, kMagic), 1);
    p.host.keyStates[VK_CAPITAL_] = kOff;
    // The key equals the stored 0, so nothing is taken over and the pause set by the message
    // stands.
    EXPECT_FALSE(p.tickDetects());
    EXPECT_TRUE(p.app.pause.paused);
    p.host.keyStates[VK_CAPITAL_] = kOn;
    // The panel stays paused, but the stored toggle goes from 0 to 1. That is what makes the next
    // switch to off a change that resumes it.
    EXPECT_FALSE(p.tickDetects());  // on means paused in mode 3
    p.host.keyStates[VK_CAPITAL_] = kOff;
    EXPECT_TRUE(p.tickDetects());
}

TEST(CapsLock, MinimisedPanelIsHiddenAndMinimisedAgainWithTheNewIcon) {
    struct Case {
        const char* name;
        bool minimised;
        int16_t key;
        // A function instead of a ready list, since the handles in the lines exist only after the
        // case's panel has started. The lambdas capture nothing and so convert to a plain function
        // pointer.
        std::vector<std::string> (*expected)(const Panel& p);
    };
    // The two taken-over cases differ only in the ShowWindow pair, which is thus tied to the
    // minimised state. In both the timer line comes last, because the tick that pauses then ends
    // in default processing. The unchanged case logs nothing, not even that line, as its tick goes
    // on to detection.
    const Case cases[] = {
        {"minimised, taken over", true, kOn,
         [](const Panel& p) {
             return std::vector<std::string>{p.pausedIconLine(), p.frameRedraw(), "ShowWindow " + p.hexPanel() + " SW_HIDE",
                                             "ShowWindow " + p.hexPanel() + " SW_MINIMIZE", p.timerDefault()};
         }},
        {"shown, taken over", false, kOn,
         [](const Panel& p) { return std::vector<std::string>{p.pausedIconLine(), p.frameRedraw(), p.timerDefault()}; }},
        {"minimised, held", true, kHeldTurningOn,
         [](const Panel& p) { return std::vector<std::string>{p.timerDefault()}; }},
        {"minimised, unchanged", true, kOff, [](const Panel&) { return std::vector<std::string>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p(3);
        if (c.minimised) p.minimise();
        p.host.keyStates[VK_CAPITAL_] = c.key;
        p.tickDetects();
        EXPECT_EQ(p.host.take(), c.expected(p));
        EXPECT_EQ(p.host.window(p.panel()).iconic, c.minimised);
        // SW_HIDE alone would leave the panel hidden. The SW_MINIMIZE after it makes it visible
        // again in its minimised form, so the order of the two calls matters.
        EXPECT_TRUE(p.host.window(p.panel()).visible);
    }
}

TEST(CapsLock, HeldKeyStillCountsDownTheScreenSaver) {
    Panel p(3);
    ActionSlot slot;
    testing::setSlot(slot, 25);
    // Running this slot starts the countdown that the ticks below run down.
    p.app.runner.run(slot, GestureEvent{});
    p.host.keyStates[VK_CAPITAL_] = kHeldTurningOn;
    const std::string saver = "DefWindowProc " + p.hexPanel() + " WM_SYSCOMMAND SC_SCREENSAVE 0x0";
    // 39 ticks with the key held must pass without the saver line; the 40th, below, brings it.
    for (int i = 1; i <= 39; ++i) p.tickDetects();
    for (const std::string& line : p.host.take()) ASSERT_NE(line, saver);
    p.tickDetects();
    // The saver line comes before the timer line, so the countdown is served ahead of the key
    // test. If it came after, holding CapsLock would put the screen saver off.
    EXPECT_EQ(p.host.take(), (std::vector<std::string>{saver, p.timerDefault()}));
}

// ---- The caption right-click --------------------------------------------

TEST(RightClick, TogglesOnlyInModeOne) {
    struct Case {
        int32_t mode;
        bool toggles;
    };
    const Case cases[] = {{1, true}, {0, false}, {-1, false}, {2, false}, {3, false}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Panel p(c.mode);
        const std::string invalidate = "InvalidateRect " + p.hexPanel() + " no-erase";
        const std::string byDefault = "DefWindowProc " + p.hexPanel() + " WM_NCRBUTTONDOWN 0x2 0x400030";
        // The value is both the state expected after the click and the number of the click: the
        // first pauses, the second resumes.
        for (bool pausedAfter : {true, false}) {
            SCOPED_TRACE(pausedAfter ? "first click" : "second click");
            EXPECT_EQ(p.rightClickCaption(), 0);
            // A click that toggles is answered with 0 and is not passed to DefWindowProc; in the
            // other modes the default processing is the only call.
            if (c.toggles) {
                EXPECT_EQ(p.host.take(), (std::vector<std::string>{pausedAfter ? p.pausedIconLine() : p.activeIconLine(),
                                                                   p.frameRedraw(), invalidate}));
                EXPECT_EQ(p.app.pause.paused, pausedAfter);
                // The answer is the reverse of the flag: 1 while running, 0 while paused.
                EXPECT_EQ(p.send(control::kStateMessage, 0, 0), pausedAfter ? 0 : 1);
                EXPECT_EQ(p.tickDetects(), !pausedAfter);
                // Drops what the tick logged, so that the second click is compared with its own
                // lines only.
                p.host.take();
            } else {
                EXPECT_EQ(p.host.take(), std::vector<std::string>{byDefault});
                EXPECT_FALSE(p.app.pause.paused);
                EXPECT_EQ(p.host.classIcon(p.panel()), p.app.startup.icons.active);
            }
        }
    }
}

// The hide-and-minimise refresh belongs to the CapsLock and control-message
// paths; a right-click on the minimised panel toggles and redraws the frame
// it was clicked on, and the panel stays as it is.
TEST(RightClick, OnTheMinimisedPanelTogglesWithoutTheMinimisedRefresh) {
    Panel p(1);
    p.minimise();
    const std::string invalidate = "InvalidateRect " + p.hexPanel() + " no-erase";
    EXPECT_EQ(p.rightClickCaption(), 0);
    EXPECT_EQ(p.host.take(), (std::vector<std::string>{p.pausedIconLine(), p.frameRedraw(), invalidate}));
    EXPECT_EQ(p.rightClickCaption(), 0);
    EXPECT_EQ(p.host.take(), (std::vector<std::string>{p.activeIconLine(), p.frameRedraw(), invalidate}));
    // The lists above hold no ShowWindow line, and the window state confirms it: still minimised
    // and still visible after both clicks.
    EXPECT_TRUE(p.host.window(p.panel()).iconic);
    EXPECT_TRUE(p.host.window(p.panel()).visible);
}

TEST(RightClick, InTheClientAreaDoesNothing) {
    Panel p(1);
    // A different message from the caption click, so even in mode 1 it goes straight to default
    // processing. The host logs it by number, 0x204.
    p.send(kRightButtonDownInClient, 0, 0x00200020);
    EXPECT_EQ(p.host.take(), std::vector<std::string>{"DefWindowProc " + p.hexPanel() + " 0x204 0x0 0x200020"});
    EXPECT_FALSE(p.app.pause.paused);
}

TEST(RightClick, TogglesFromTheStateTheControlMessageSet) {
    Panel p(1);
    EXPECT_EQ(p.send(control::kSetStateMessage, 0, kMagic), 1);
    // The message has paused the panel, so this click resumes it. A click that kept its own count
    // would pause on the first one instead.
    p.rightClickCaption();
    EXPECT_FALSE(p.app.pause.paused);
    EXPECT_EQ(p.host.classIcon(p.panel()), p.app.startup.icons.active);
}

// ---- The control messages -------------------------------------------------

TEST(ControlMessages, VersionWhateverTheParameters) {
    struct Params {
        uintptr_t wParam;
        intptr_t lParam;
    };
    // The pairs include the magic and values with all bits set, to show that both queries ignore
    // their parameters. The last pair is the version answer itself, 5377 being 0x1501.
    const Params params[] = {{0, 0}, {1, 2}, {~uintptr_t{0}, -1}, {0, kMagic}, {0x1501, 0x1501}};
    for (bool paused : {false, true}) {
        Panel p(1);
        if (paused) p.rightClickCaption();
        p.host.take();
        for (const Params& m : params) {
            SCOPED_TRACE(hex(m.wParam) + " " + hex(static_cast<uint64_t>(m.lParam)) + (paused ? " paused" : " running"));
            EXPECT_EQ(p.send(control::kVersionMessage, m.wParam, m.lParam), 5377);
            EXPECT_EQ(p.send(control::kStateMessage, m.wParam, m.lParam), paused ? 0 : 1);
            EXPECT_EQ(p.app.pause.paused, paused);
        }
        // The queries make no host call at all, so asking can neither change the icon nor redraw
        // the panel.
        EXPECT_TRUE(p.host.take().empty());
    }
}

TEST(ControlMessages, SetStateNeedsTheMagic) {
    struct Case {
        const char* name;
        bool pausedBefore;
        uintptr_t wParam;
        intptr_t lParam;
        intptr_t result;
        bool pausedAfter;
    };
    // The message is accepted only when lParam equals the magic exactly, and the result tells
    // which: 1 accepted, 0 refused. After that wParam 0 pauses and anything else resumes.
    const Case cases[] = {
        {"0 pauses", false, 0, kMagic, 1, true},
        {"1 resumes", true, 1, kMagic, 1, false},
        {"any other value resumes", true, 0x8000, kMagic, 1, false},
        // The whole wParam counts, not its low word (nor, on 64-bit, its low half).
        {"only the high word set resumes", true, 0x10000, kMagic, 1, false},
        {"only the top bit set resumes", true, uintptr_t{1} << (8 * sizeof(uintptr_t) - 1), kMagic, 1, false},
        {"pausing a paused panel", true, 0, kMagic, 1, true},
        {"resuming a running panel", false, 1, kMagic, 1, false},
        {"the magic plus one is refused", false, 0, kMagic + 1, 0, false},
        {"no magic is refused", true, 1, 0, 0, true},
        {"the magic's bytes reversed are refused", false, 0, 0x4942524F, 0, false},
        {"the magic as wParam is refused", false, static_cast<uintptr_t>(kMagic), 0, 0, false},
    };
    // The message works the same whichever mode is stored, also in those that ignore both the
    // click and the key.
    for (int32_t mode : {1, 0, 2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            Panel p(mode);
            // Set directly, since a right-click would pause only in mode 1 and the message is what
            // is being tested. The icon and frame lines this logs are dropped on the next line.
            if (c.pausedBefore) p.app.pause.setPaused(true, p.panel());
            p.host.take();
            EXPECT_EQ(p.send(control::kSetStateMessage, c.wParam, c.lParam), c.result);
            EXPECT_EQ(p.app.pause.paused, c.pausedAfter);
            // The icon is set on every accepted message, also without a change, and the frame
            // redrawn only for a change; a refusal touches nothing.
            std::vector<std::string> expected;
            if (c.result) expected.push_back(p.iconLine(p.app.pause.currentIcon()));
            // For example, pausing a paused panel expects one line, the icon; pausing a running
            // one expects two.
            if (c.result && c.pausedBefore != c.pausedAfter) expected.push_back(p.frameRedraw());
            EXPECT_EQ(p.host.take(), expected);
            EXPECT_EQ(p.host.classIcon(p.panel()), c.pausedAfter ? p.app.startup.icons.paused : p.app.startup.icons.active);
            EXPECT_EQ(p.send(control::kStateMessage, 0, 0), c.pausedAfter ? 0 : 1);
        }
    }
}

TEST(ControlMessages, SetStateRefreshesAMinimisedPanel) {
    Panel p(1);
    p.minimise();
    EXPECT_EQ(p.send(control::kSetStateMessage, 0, kMagic), 1);
    // The same refresh as after a CapsLock change, but with no timer line, since no tick is
    // involved.
    EXPECT_EQ(p.host.take(), (std::vector<std::string>{p.pausedIconLine(), p.frameRedraw(),
                                                       "ShowWindow " + p.hexPanel() + " SW_HIDE",
                                                       "ShowWindow " + p.hexPanel() + " SW_MINIMIZE"}));
    EXPECT_TRUE(p.host.window(p.panel()).iconic);
    EXPECT_TRUE(p.host.window(p.panel()).visible);
    // A refusal leaves the panel alone even when it is minimised: no icon, no hiding, no
    // minimising again.
    EXPECT_EQ(p.send(control::kSetStateMessage, 0, kMagic + 1), 0);
    EXPECT_TRUE(p.host.take().empty());
}

TEST(ControlMessages, StateMessageFollowsEveryWayOfPausing) {
    Panel p(1);
    EXPECT_EQ(p.send(control::kStateMessage, 0, 0), 1);
    p.rightClickCaption();
    EXPECT_EQ(p.send(control::kStateMessage, 0, 0), 0);
    // Resumes by message what the click has paused; the query has to follow both.
    p.send(control::kSetStateMessage, 1, kMagic);
    EXPECT_EQ(p.send(control::kStateMessage, 0, 0), 1);
}

// ---- Lifetime ---------------------------------------------------------------

TEST(PauseLifetime, ReloadLeavesThePauseStateAlone) {
    // Mode 3 with CapsLock on: paused, the toggle taken over.
    Panel p(3, kOn);
    // The first tick takes over the key that was on at the start, which pauses mode 3.
    EXPECT_FALSE(p.tickDetects());
    ASSERT_TRUE(p.app.pause.paused);
    ASSERT_EQ(p.app.pause.lastCapsState, kOn);

    // Now mode 2, in which CapsLock on would mean running.
    p.host.setRegistryText("Software\\ORBITON\\ORBITON", "stopmode", "2");
    p.app.store.load();
    // Makes sure the reload has really reached the settings; otherwise the checks below would pass
    // while mode 3 was still in force.
    ASSERT_EQ(p.app.model.settings.stopMode, 2);
    EXPECT_TRUE(p.app.pause.paused);
    EXPECT_EQ(p.app.pause.lastCapsState, kOn);
    EXPECT_FALSE(p.tickDetects());  // no change of the toggle: the state set before stays
    EXPECT_TRUE(p.app.pause.paused);

    // Mode 1: the next right-click acts from the state as it is.
    p.host.setRegistryText("Software\\ORBITON\\ORBITON", "stopmode", "1");
    p.app.store.load();
    EXPECT_TRUE(p.app.pause.paused);
    p.rightClickCaption();
    EXPECT_FALSE(p.app.pause.paused);
    // The click changes the paused flag only. The toggle last taken over stays, ready to be
    // compared if a CapsLock mode is set again.
    EXPECT_EQ(p.app.pause.lastCapsState, kOn);
}

TEST(PauseLifetime, NothingOfItIsStored) {
    Panel p(1);
    // Taken after the start, so that anything written while starting does not count. The number of
    // writes catches a value rewritten unchanged, which the dump could not show; the dump shows
    // which key has changed.
    const int writes = p.host.registryWrites;
    const std::vector<std::string> before = p.host.registryDump("Software\\ORBITON");
    p.rightClickCaption();
    p.send(control::kSetStateMessage, 0, kMagic);
    p.send(control::kSetStateMessage, 1, kMagic);
    p.rightClickCaption();
    EXPECT_EQ(p.host.registryWrites, writes);
    EXPECT_EQ(p.host.registryDump("Software\\ORBITON"), before);
}

TEST(PauseLifetime, EveryStartBeginsActiveWithTheActiveIcon) {
    Panel p(1);
    EXPECT_FALSE(p.app.pause.paused);
    EXPECT_EQ(p.app.pause.lastCapsState, 0);
    // The fake host's icon handle is 0x1000 plus the resource id, so these two lines check that
    // each icon was loaded from its own id. The icon tests above rely on the two handles being
    // different.
    EXPECT_EQ(p.app.startup.icons.active, Hicon{0x1000 + kActiveIconId});
    EXPECT_EQ(p.app.startup.icons.paused, Hicon{0x1000 + kPausedIconId});
    EXPECT_EQ(p.host.classIcon(p.panel()), p.app.startup.icons.active);
}

}  // namespace
}  // namespace orbiton
