/*
 * Checks how a recognised circle is judged and turned into an action. The gate against an open
 * confirmation and the size test come before the beep and sound, and these come before the
 * confirmation box and the program start. Some tests hand a ready event to acceptGesture through
 * Accept, others let Desk recognise the circle from its points first, and the size and quadrant
 * tests call isTooSmall and quadrantOf directly. Results are read from the fake host's log, which
 * take() returns and empties, so one fixture can serve several runs.
 */
#include <gtest/gtest.h>

#include "gesture/gesture_acceptance.h"
#include "support/fixtures.h"

namespace orbiton {
namespace {

using testing::Desk;
using testing::setSlot;
using testing::workedExample;

// The list may not hold more points than the event has corners; every call here passes four.
GestureEvent eventWith(std::initializer_list<Point> corners, int32_t button = 0, int32_t rotation = 0) {
    GestureEvent e;
    e.button = button;
    e.rotation = rotation;
    int i = 0;
    for (const Point& p : corners) e.corners[i++] = p;
    return e;
}

GestureEvent workedExampleEvent() {
    const Point* c = workedExample().corners;
    return eventWith({c[0], c[1], c[2], c[3]});
}

const GestureEvent kExample = workedExampleEvent();

// Small sides (minRadius 30) 1-2, 2-3 and 3-0, the closing side among them.
const GestureEvent kThreeSmallSides = eventWith({{0, 0}, {100, 100}, {105, 195}, {10, 200}});

// Calls acceptGesture with the desk's own objects, so a test sets up model and host first and then
// runs an event without feeding points.
struct Accept : Desk {
    void run(const GestureEvent& e) {
        AcceptanceContext c{host, model, screenCentre, panel, runner};
        acceptGesture(e, c);
    }
};

TEST(GestureAcceptance, WorkedExampleIsAcceptedInZoneOne) {
    Accept a;
    EXPECT_FALSE(isTooSmall(kExample, 30));
    EXPECT_EQ(quadrantOf(kExample, {320, 240}), 1);
    a.model.gestures[0].split = true;
    // The slots name different programs, so the log tells which was taken: with split on it is the
    // slot of quadrant 1, not the whole-screen slot 0.
    setSlot(a.model.gestures[0].slots[0], 1, "zone0.exe");
    setSlot(a.model.gestures[0].slots[1], 1, "zone1.exe");
    a.run(kExample);
    EXPECT_EQ(a.host.take(), std::vector<std::string>{"WinExec SW_SHOWNORMAL zone1.exe"});
}

TEST(GestureAcceptance, RadiusFiftyCircleSampledAtEighthsIsDropped) {
    Desk d;
    setSlot(d.model.gestures[0].slots[0], 1, "never.exe");
    d.tracker.previous = {200, 250};
    // A circle round (200, 200), from the bottom by way of the left. The first, third, fifth and
    // seventh points become the corners, a square whose sides run along the axes.
    d.feed({{165, 235}, {150, 200}, {165, 165}, {200, 150}, {235, 165}, {250, 200}, {235, 235}});
    ASSERT_EQ(d.events.size(), 1u);
    const Point corners[] = {{165, 235}, {165, 165}, {235, 165}, {235, 235}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.events[0].corners[i], corners[i]) << "corner " << i;
    // Side 0-1 runs from (165, 235) to (165, 165): dx 0, dy 70. One extent of each side is 0, so
    // all four are small from minRadius 1 on.
    for (int32_t r : {1, 30, 70}) EXPECT_TRUE(isTooSmall(d.events[0], r)) << "minRadius " << r;
    EXPECT_TRUE(d.host.log.empty());
}

// A side is small when its dx or dy is below minRadius, and three small sides make the circle too
// small. An extent equal to the limit is large enough, as 50 against 50 shows; at 0 or less no
// side can be small.
TEST(GestureAcceptance, SizeTest) {
    struct Case { const char* name; GestureEvent e; int32_t minRadius; bool tooSmall; };
    const Case cases[] = {
        // Sides of the diamond: 50 x 50 each.
        {"diamond, radius 50", eventWith({{100, 150}, {50, 100}, {100, 50}, {150, 100}}), 50, false},
        {"diamond, radius 51", eventWith({{100, 150}, {50, 100}, {100, 50}, {150, 100}}), 51, true},
        // Two small sides (0-1 and 2-3 have dy 10) are accepted.
        {"two small", eventWith({{0, 0}, {100, 10}, {200, 110}, {100, 100}}), 30, false},
        // Four small: 0-1 dy 10, 1-2 dx 10, 2-3 dy 10, 3-0 dx 10.
        {"four small", eventWith({{0, 0}, {100, 10}, {110, 110}, {10, 100}}), 30, true},
        // Exactly three: 0-1 dy 10, 1-2 dx 10, 2-3 dy 10; 3-0 is 200 x 120.
        {"three small, closing side large", eventWith({{0, 0}, {100, 10}, {110, 110}, {200, 120}}), 30, true},
        {"three small, closing side small", kThreeSmallSides, 30, true},
        {"flat ellipse", eventWith({{0, 20}, {200, 0}, {400, 20}, {200, 40}}), 30, true},
        {"tall ellipse", eventWith({{20, 0}, {0, 200}, {20, 400}, {40, 200}}), 30, true},
        {"no small side at minRadius 0", eventWith({{0, 0}, {0, 0}, {0, 0}, {0, 0}}), 0, false},
        {"negative minRadius", eventWith({{5, 5}, {5, 5}, {5, 5}, {5, 5}}), -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTooSmall(c.e, c.minRadius), c.tooSmall);
    }
}

// The mean of the corners decides: zones 1 and 2 lie above the centre, 3 and 4 below, and a mean
// on a line counts as right or bottom.
TEST(GestureAcceptance, QuadrantOfTheCornerCentre) {
    struct Case { const char* name; GestureEvent e; Zone zone; };
    const Point centre{320, 240};
    auto around = [](int cx, int cy) {
        return eventWith({{cx, cy + 50}, {cx - 50, cy}, {cx, cy - 50}, {cx + 50, cy}});
    };
    // In the last row the y values add up to 1050, mean 262, which is past 240: zone 3, although
    // the first corner lies in zone 1.
    const Case cases[] = {
        {"top-left", around(100, 100), 1},
        {"top-right", around(500, 100), 2},
        {"bottom-left", around(100, 400), 3},
        {"bottom-right", around(500, 400), 4},
        {"on the vertical centre line: right", around(320, 100), 2},
        {"on the horizontal centre line: bottom", around(100, 240), 3},
        {"on the centre", around(320, 240), 4},
        // (-1 -1 -1 +2)/4 = 0, not -1.
        {"sums truncate toward zero", eventWith({{-1, 0}, {-1, 0}, {-1, 0}, {2, 0}}), 1},
        {"started top-left, corners average below the centre line",
         eventWith({{100, 200}, {60, 300}, {100, 250}, {140, 300}}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quadrantOf(c.e, centre), c.zone);
    }
    // Row 7 is the truncation case, so a row inserted above it moves this index. Its x mean 0 is
    // on the line and counts as right, zone 2; rounding down to -1 would give 1. Against {320,
    // 240} both would give 1.
    EXPECT_EQ(quadrantOf(cases[7].e, {0, 1}), 2);
}

TEST(GestureAcceptance, FeedbackComesBeforeTheConfirmation) {
    Accept a;
    a.model.settings.beep = true;
    a.model.settings.confirm = true;
    std::snprintf(a.model.settings.waveFile, sizeof a.model.settings.waveFile, "C:\\ding.wav");
    setSlot(a.model.gestures[0].slots[0], 1, "notepad.exe");
    // A cancelled box starts nothing, so the log has to end with the box.
    a.host.boxAnswers = {IDCANCEL_};
    a.run(kExample);
    const std::vector<std::string> expected = {
        "MessageBeep MB_OK",
        "MCI " + testing::hex(a.panel) + " play wa from 0",
        "MessageBox " + testing::hex(a.panel) + " 確認 MB_OKCANCEL|MB_ICONQUESTION アプリケーション起動\nnotepad.exe",
    };
    EXPECT_EQ(a.host.take(), expected);
}

// The feedback depends on the size test but not on the slot having an action.
TEST(GestureAcceptance, CodeZeroStillBeepsAndSmallCirclesDoNot) {
    Accept a;
    a.model.settings.beep = true;
    a.run(kExample);
    EXPECT_EQ(a.host.take(), std::vector<std::string>{"MessageBeep MB_OK"});
    a.run(eventWith({{0, 0}, {100, 10}, {110, 110}, {10, 100}}));
    EXPECT_TRUE(a.host.take().empty());
    a.run(kThreeSmallSides);
    EXPECT_TRUE(a.host.take().empty());
}

TEST(GestureAcceptance, BeepAndSoundAreIndependent) {
    struct Case { const char* name; bool beep; const char* waveFile; std::vector<std::string> log; };
    Accept a;
    const std::string play = "MCI " + testing::hex(a.panel) + " play wa from 0";
    const Case cases[] = {
        {"neither", false, "", {}},
        {"beep only", true, "", {"MessageBeep MB_OK"}},
        {"sound only", false, "C:\\ding.wav", {play}},
        {"both, beep first", true, "C:\\ding.wav", {"MessageBeep MB_OK", play}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.model.settings.beep = c.beep;
        std::snprintf(a.model.settings.waveFile, sizeof a.model.settings.waveFile, "%s", c.waveFile);
        a.run(kExample);  // its slot holds code 0: feedback only
        EXPECT_EQ(a.host.take(), c.log);
    }
}

TEST(GestureAcceptance, KindSelectsTheGesture) {
    for (int32_t button = 0; button < 3; ++button)
        for (int32_t rotation = 0; rotation < 2; ++rotation) {
            SCOPED_TRACE(gestureKindName(gestureKindOf(button, rotation)));
            Accept a;
            // Each gesture's slot holds that gesture's name as its program, so the started program
            // tells which gesture was taken.
            for (int kind = 0; kind < kGestureKindCount; ++kind)
                setSlot(a.model.gestures[kind].slots[0], 1, gestureKindName(kind));
            GestureEvent e = kExample;
            e.button = button;
            e.rotation = rotation;
            a.run(e);
            EXPECT_EQ(a.host.take(),
                      std::vector<std::string>{std::string("WinExec SW_SHOWNORMAL ") +
                                               gestureKindName(gestureKindOf(button, rotation))});
        }
}

TEST(GestureAcceptance, AnyWindowTitledConfirmDropsCircles) {
    Accept a;
    // With the beep on, an empty log also shows that the gate comes before the feedback.
    a.model.settings.beep = true;
    setSlot(a.model.gestures[0].slots[0], 1, "x.exe");
    a.host.addWindow("確認してください", "Other", true);  // another program's, below the panel
    a.run(kExample);
    EXPECT_TRUE(a.host.take().empty());
}

TEST(GestureAcceptance, CircleDrawnWhileTheBoxIsOpenIsDropped) {
    // A tick nested in the confirmation box's message loop completes a second
    // circle; the gate drops it, and only the first action runs after OK.
    Desk d;
    d.model.settings.confirm = true;
    setSlot(d.model.gestures[0].slots[0], 1, "first.exe");
    d.host.boxAnswers = {IDOK_};
    int nestedEvents = 0;
    d.host.whileBoxOpen = [&] {
        d.drawWorkedExample();
        // The outer circle is already recorded when its box opens, so it is subtracted.
        nestedEvents = static_cast<int>(d.events.size()) - 1;
    };
    d.drawWorkedExample();
    EXPECT_EQ(nestedEvents, 1);  // the nested circle was recognised ...
    const std::vector<std::string> log = d.host.take();
    ASSERT_EQ(log.size(), 2u);  // ... but ran nothing: one box, one program
    // rfind limited to position 0 is a prefix test.
    EXPECT_EQ(log[0].rfind("MessageBox", 0), 0u);
    EXPECT_EQ(log[1], "WinExec SW_SHOWNORMAL first.exe");
}

}  // namespace
}  // namespace orbiton
