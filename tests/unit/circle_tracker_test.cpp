#include <gtest/gtest.h>

#include "gesture/circle_tracker.h"
#include "support/fixtures.h"

namespace orbiton {
namespace {

using testing::circlePath;
using testing::Desk;
using testing::ExampleStep;
using testing::setSlot;
using testing::workedExample;

struct Tracker : Desk {
    Tracker() { accept = false; }
};

const std::vector<Point> kExample = workedExample().samples();

void expectCorners(const Point (&actual)[4], const Point (&expected)[4]) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(actual[i], expected[i]) << "corner " << i;
}

TEST(CircleTracker, WorkedExampleStateByState) {
    Tracker t;
    t.tracker.previous = workedExample().previous;
    for (const ExampleStep& step : workedExample().steps) {
        SCOPED_TRACE("sample " + ::testing::PrintToString(step.sample));
        t.feed({step.sample});
        EXPECT_EQ(t.tracker.state, step.state);
        EXPECT_EQ(t.tracker.idleTicks, step.idleTicks);
    }
    ASSERT_EQ(t.events.size(), 1u);
    const GestureEvent& e = t.events[0];
    EXPECT_EQ(e.rotation, Clockwise);
    EXPECT_EQ(e.button, ButtonNone);
    expectCorners(e.corners, workedExample().corners);
    EXPECT_EQ(t.tracker.previous, (Point{149, 104}));
}

TEST(CircleTracker, WorkedExampleWithOneTurnContinues) {
    Tracker t;
    t.model.gestures[0].turnLevel = 2;
    t.drawWorkedExample();
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(t.tracker.state, 4);
    EXPECT_EQ(t.tracker.idleTicks, 0);
    EXPECT_EQ(t.tracker.corners[3], (Point{149, 104}));
}

// The worked example drawn on for a second turn, larger than the first, so
// that each corner of the second turn differs from the first turn's.
const ExampleStep kSecondTurn[] = {
    {{130, 140}, 4, 1},
    {{100, 150}, 4, 2},
    {{70, 149}, 5, 0},   // up-left: one turn, no corner; the count starts again
    {{40, 120}, 5, 1},
    {{30, 80}, 5, 2},
    {{31, 70}, 6, 2},    // up-right: corner 1 again
    {{80, 30}, 6, 3},
    {{120, 25}, 6, 4},
    {{125, 26}, 7, 4},   // down-right: corner 2 again
    {{170, 60}, 7, 5},
    {{180, 110}, 7, 6},
    {{178, 120}, 8, 6},  // down-left: corner 3 again
    {{140, 160}, 8, 7},
    {{100, 170}, 8, 8},
    {{96, 168}, 0, 8},   // up-left: two turns, complete
};

TEST(CircleTracker, SecondTurnRecordsItsOwnCorners) {
    Tracker t;
    t.model.gestures[0].turnLevel = 3;
    t.drawWorkedExample();
    ASSERT_EQ(t.tracker.state, 4);
    for (const ExampleStep& step : kSecondTurn) {
        SCOPED_TRACE("sample " + ::testing::PrintToString(step.sample));
        t.feed({step.sample});
        EXPECT_EQ(t.tracker.state, step.state);
        EXPECT_EQ(t.tracker.idleTicks, step.idleTicks);
    }
    ASSERT_EQ(t.events.size(), 1u);
    EXPECT_EQ(t.events[0].rotation, Clockwise);
    const Point corners[] = {{100, 149}, {31, 70}, {125, 26}, {178, 120}};
    expectCorners(t.events[0].corners, corners);
}

TEST(CircleTracker, OneTurnCompletesWithTheThreeQuarterCorners) {
    // The one-turn step records no corner: corner 3 stays the three-quarter point.
    Tracker t;
    t.model.gestures[0].turnLevel = 2;
    t.drawWorkedExample();
    t.feed({kSecondTurn[0].sample, kSecondTurn[1].sample});
    EXPECT_TRUE(t.events.empty());
    t.feed({kSecondTurn[2].sample});
    ASSERT_EQ(t.events.size(), 1u);
    expectCorners(t.events[0].corners, workedExample().corners);
    EXPECT_EQ(t.tracker.state, 0);
}

// Feeding a regular circle: where does each turn level complete?
TEST(CircleTracker, TurnLevelsCompleteAtTheirExtremePoint) {
    struct Case { int32_t turnLevel; int completesAtSample; };
    // 32 samples per turn starting at the bottom, clockwise: the leftmost point
    // is passed at sample 8, top 16, right 24, bottom 32.
    const Case cases[] = {{1, 25}, {2, 33}, {3, 65}, {0, 65}, {7, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE("turnLevel " + std::to_string(c.turnLevel));
        Tracker t;
        t.model.gestures[0].turnLevel = c.turnLevel;
        t.model.settings.timeoutTicks = 100;
        const std::vector<Point> path = circlePath({300, 300}, 100, true, 3);
        t.tracker.previous = {300, 400};
        int completedAt = 0;
        for (size_t i = 0; i < path.size() && completedAt == 0; ++i) {
            t.feed({path[i]});
            if (!t.events.empty()) completedAt = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(completedAt, c.completesAtSample);
        ASSERT_EQ(t.events.size(), 1u);
        EXPECT_EQ(t.events[0].rotation, Clockwise);
    }
}

TEST(CircleTracker, CounterClockwiseCirclesOnBothArcs) {
    // Counter-clockwise from the bottom moves up-right (chain -9); from the
    // top it moves down-left (chain -19).
    for (double startDeg : {90.0, 270.0}) {
        SCOPED_TRACE(startDeg == 90.0 ? "from the bottom" : "from the top");
        Tracker t;
        t.model.settings.timeoutTicks = 100;  // 32 samples a turn are slow
        const Point centre{300, 300};
        const std::vector<Point> path = circlePath(centre, 100, false, 1, 32, startDeg);
        t.tracker.previous = startDeg == 90.0 ? Point{300, 400} : Point{300, 200};
        t.feed(path);
        ASSERT_EQ(t.events.size(), 1u);
        EXPECT_EQ(t.events[0].rotation, CounterClockwise);
    }
}

TEST(CircleTracker, WrongArcStartIsPickedUpAtTheNextArc) {
    // A clockwise circle begun on its upper-left arc first starts chain -9,
    // which fails at the top; chain 11 starts on the next down-right tick.
    Tracker t;
    t.model.settings.timeoutTicks = 100;
    t.tracker.previous = {229, 229};  // on the circle, up-left of centre (300, 300)
    t.feed({{240, 221}});
    EXPECT_EQ(t.tracker.state, -9);
    std::vector<Point> rest = circlePath({300, 300}, 100, true, 1.5, 32, 225 + 11.25);
    t.feed(rest);
    ASSERT_GE(t.events.size(), 1u);
    EXPECT_EQ(t.events[0].rotation, Clockwise);
}

TEST(CircleTracker, FirstMotionsThatStartNothing) {
    for (Point p : {Point{110, 100}, Point{90, 100}, Point{100, 110}, Point{100, 90}}) {
        SCOPED_TRACE("from (100, 100) to " + ::testing::PrintToString(p));
        Tracker t;
        t.tracker.previous = {100, 100};
        t.feed({p});
        EXPECT_EQ(t.tracker.state, 0);
    }
}

TEST(CircleTracker, GuardAndStillness) {
    struct Case { Point motion; int32_t stateAfter; int32_t idleAfter; };
    // From state 1 (guard up, turn right).
    const Case cases[] = {
        {{0, -5}, 1, 1},   // straight up: no progress
        {{-5, -5}, 1, 1},  // up-left: no progress
        {{5, -5}, 2, 0},   // up-right: corner 1
        {{-5, 0}, 0, 0},   // horizontal: guard fails
        {{5, 5}, 0, 0},    // downward: guard fails
        {{0, 0}, 0, 0},    // no motion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("motion " + ::testing::PrintToString(c.motion));
        Tracker t;
        t.tracker.previous = {200, 200};
        t.feed({{195, 195}});
        ASSERT_EQ(t.tracker.state, 1);
        t.feed({{195 + c.motion.x, 195 + c.motion.y}});
        EXPECT_EQ(t.tracker.state, c.stateAfter);
        EXPECT_EQ(t.tracker.idleTicks, c.idleAfter);
    }
}

TEST(CircleTracker, StillTickKeepsEverythingButTheState) {
    Tracker t;
    t.tracker.previous = workedExample().previous;
    t.feed({{100, 149}, {70, 140}, {50, 100}, {51, 96}});
    ASSERT_EQ(t.tracker.state, 2);
    t.host.keyStates[VK_LBUTTON_] = -128;
    t.feed({{51, 96}});
    EXPECT_EQ(t.tracker.state, 0);
    EXPECT_EQ(t.tracker.idleTicks, 2);
    EXPECT_EQ(t.tracker.button, ButtonNone);  // no button sampled on a still tick
    EXPECT_EQ(t.tracker.corners[1], (Point{51, 96}));
    EXPECT_EQ(t.tracker.previous, (Point{51, 96}));
}

TEST(CircleTracker, TimeoutCountsFromTheChainStart) {
    // 20 up-left ticks in state 1 end the chain on the 20th.
    Tracker t;
    t.tracker.previous = {500, 500};
    Point p{499, 499};
    t.feed({p});
    for (int i = 1; i <= 19; ++i) {
        p = {p.x - 1, p.y - 1};
        t.feed({p});
    }
    EXPECT_EQ(t.tracker.state, 1);
    EXPECT_EQ(t.tracker.idleTicks, 19);
    p = {p.x - 1, p.y - 1};
    t.feed({p});
    EXPECT_EQ(t.tracker.state, 0);

    // After 19 such ticks a right turn still reaches state 2, but the next
    // tick without progress ends the chain: corner steps do not reset the count.
    Tracker v;
    v.tracker.previous = {500, 500};
    p = {499, 499};
    v.feed({p});
    for (int i = 1; i <= 19; ++i) {
        p = {p.x - 1, p.y - 1};
        v.feed({p});
    }
    p = {p.x + 1, p.y - 1};
    v.feed({p});
    EXPECT_EQ(v.tracker.state, 2);
    EXPECT_EQ(v.tracker.idleTicks, 19);
    p = {p.x + 1, p.y - 1};
    v.feed({p});
    EXPECT_EQ(v.tracker.state, 0);
}

TEST(CircleTracker, ButtonSampling) {
    struct Case {
        const char* name;
        int16_t queuedRight, queuedLeft, asyncRight, asyncLeft;
        int32_t expected;
    };
    const Case cases[] = {
        {"none", 0, 0, 0, 0, ButtonNone},
        {"queued right", -1, 0, 0, 0, ButtonRight},
        {"queued left", 0, -1, 0, 0, ButtonLeft},
        {"both queued: left wins", -1, -1, 0, 0, ButtonLeft},
        {"async right beats queued left", 0, -1, -1, 0, ButtonRight},
        {"async left wins over all", -1, -1, -1, -1, ButtonLeft},
        {"low bit only is not down", 1, 1, 1, 1, ButtonNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tracker t;
        t.tracker.previous = workedExample().previous;
        t.feed({{100, 149}});  // the start tick samples no button
        t.host.keyStates[VK_RBUTTON_] = c.queuedRight;
        t.host.keyStates[VK_LBUTTON_] = c.queuedLeft;
        t.host.asyncKeyStates[VK_RBUTTON_] = c.asyncRight;
        t.host.asyncKeyStates[VK_LBUTTON_] = c.asyncLeft;
        t.feed({{70, 140}});
        EXPECT_EQ(t.tracker.button, c.expected);
    }
}

TEST(CircleTracker, ButtonHeldOnlyEarlyStillCountsAndStartTickIsNotSampled) {
    Tracker t;
    t.tracker.previous = workedExample().previous;
    t.host.keyStates[VK_RBUTTON_] = -1;  // down on the start tick: not seen
    t.feed({kExample[0]});
    EXPECT_EQ(t.tracker.button, ButtonNone);
    t.feed({kExample[1], kExample[2]});  // still down: seen
    t.host.keyStates[VK_RBUTTON_] = 0;   // released for the rest of the circle
    for (size_t i = 3; i < kExample.size(); ++i) t.feed({kExample[i]});
    ASSERT_EQ(t.events.size(), 1u);
    EXPECT_EQ(t.events[0].button, ButtonRight);
}

TEST(CircleTracker, NewChainForgetsThePreviousCirclesButton) {
    // A right-button circle, then the same circle drawn again with no button:
    // the second runs the plain gesture's action, not the right button's.
    Desk d;
    setSlot(d.model.gestures[gestureKindOf(ButtonNone, Clockwise)].slots[0], 1, "plain.exe");
    setSlot(d.model.gestures[gestureKindOf(ButtonRight, Clockwise)].slots[0], 1, "right.exe");
    d.host.keyStates[VK_RBUTTON_] = -1;
    d.drawWorkedExample();
    d.host.keyStates[VK_RBUTTON_] = 0;
    d.drawWorkedExample();
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].button, ButtonRight);
    EXPECT_EQ(d.events[1].button, ButtonNone);
    EXPECT_EQ(d.host.take(), (std::vector<std::string>{"WinExec SW_SHOWNORMAL right.exe", "WinExec SW_SHOWNORMAL plain.exe"}));
}

TEST(CircleTracker, ButtonOfTheTurnTickDecidesTheTurnLevel) {
    // "D0R" needs one turn, "D2R" three quarters: pressing the left button on
    // the three-quarter tick completes there as a left-button circle.
    Tracker t;
    t.model.gestures[0].turnLevel = 2;
    t.model.gestures[4].turnLevel = 1;
    t.tracker.previous = workedExample().previous;
    for (size_t i = 0; i + 1 < kExample.size(); ++i) t.feed({kExample[i]});
    t.host.asyncKeyStates[VK_LBUTTON_] = -1;
    t.feed({kExample.back()});
    ASSERT_EQ(t.events.size(), 1u);
    EXPECT_EQ(t.events[0].button, ButtonLeft);
}

TEST(CircleTracker, CirclingOnCompletesAgain) {
    // Four turns of 32 samples from the bottom, three quarters each. The
    // first completes on sample 25, just past the rightmost point; the next
    // tick moves down-left and starts the counter-clockwise chain -19, whose
    // guard fails at the bottom; the tick after starts chain 1, which
    // completes one turn after the first: every 32 samples. Each chain counts
    // its ticks without progress from its own start (21 up to three quarters),
    // so a timeout of 40, less than two chains' worth, ends none of them.
    for (int32_t timeoutTicks : {100, 40}) {
        SCOPED_TRACE("timeoutTicks " + std::to_string(timeoutTicks));
        Tracker t;
        t.model.settings.timeoutTicks = timeoutTicks;
        t.tracker.previous = {300, 400};
        const std::vector<Point> path = circlePath({300, 300}, 100, true, 4);
        std::vector<int> completedAt;
        for (size_t i = 0; i < path.size(); ++i) {
            const size_t before = t.events.size();
            t.feed({path[i]});
            if (t.events.size() != before) completedAt.push_back(static_cast<int>(i) + 1);
        }
        EXPECT_EQ(completedAt, (std::vector<int>{25, 57, 89, 121}));
        for (size_t i = 0; i < t.events.size(); ++i)
            EXPECT_EQ(t.events[i].rotation, Clockwise) << "completion " << i;
    }
}

TEST(CircleTracker, FirstSampleAfterStartUpUsuallyStartsChain11) {
    Tracker t;
    t.feed({{512, 384}});
    EXPECT_EQ(t.tracker.state, 11);
    EXPECT_EQ(t.tracker.corners[0], (Point{512, 384}));
}

// A sink that feeds one more sample while the circle is handed over.
struct NestingSink : GestureSink {
    CircleTracker* tracker = nullptr;
    testing::FakeHost* host = nullptr;
    const ConfigModel* model = nullptr;
    int calls = 0;
    void onGesture(const GestureEvent&) override {
        ++calls;
        EXPECT_EQ(tracker->state, 0);  // idle before the hand-over
        tracker->onSample({7, 7}, *host, *model, *this);
    }
};

TEST(CircleTracker, IdleBeforeHandOverAndNestedSampleIsKept) {
    Desk d;
    NestingSink sink;
    sink.tracker = &d.tracker;
    sink.host = &d.host;
    sink.model = &d.model;
    d.tracker.previous = workedExample().previous;
    for (const Point& p : kExample) d.tracker.onSample(p, d.host, d.model, sink);
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(d.tracker.previous, (Point{7, 7}));
}

}  // namespace
}  // namespace orbiton
