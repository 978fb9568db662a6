// The turn-progress tip: its text for each direction, button, level and
// quadrant, and its window's ticks over the whole program: made once, shown
// from the third tick of a chain, moved with the cursor, hidden when the
// chain completes, is dropped or ends; with the option off, nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/turn_tip.h"
#include "support/fixtures.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using testing::StartedProgram;

std::string textFor(const CircleTracker& t, const ConfigModel& model, Point centre = {320, 240}) {
    char text[kTipTextCapacity];
    tipText(t, model, centre, text);
    return text;
}

// ---- The text -------------------------------------------------------------------

TEST(TipText, DirectionButtonAndTurnsInEachLanguage) {
    struct Case {
        int32_t state;
        int32_t button;
        TurnLevel level;
        Language language;
        const char* text;
    };
    const Case cases[] = {
        {1, ButtonNone, 1, Language::Japanese, "右回り ボタンなし\n0/3 (3/4回転)"},
        {3, ButtonRight, 2, Language::Japanese, "右回り 右ボタン\n2/4 (1回転)"},
        {17, ButtonLeft, 3, Language::Japanese, "右回り 左ボタン\n6/8 (2回転)"},
        {-9, ButtonNone, 1, Language::Japanese, "左回り ボタンなし\n0/3 (3/4回転)"},
        {-13, ButtonRight, 0, Language::Japanese, "左回り 右ボタン\n6/8 (2回転)"},
        {11, ButtonLeft, 2, Language::English, "Clockwise, left button\n0/4 of 1 turn"},
        {8, ButtonNone, 7, Language::English, "Clockwise, no button\n7/8 of 2 turns"},
        {-2, ButtonRight, 3, Language::English, "Counter-clockwise, right button\n7/8 of 2 turns"},
        {-18, ButtonLeft, 1, Language::English, "Counter-clockwise, left button\n1/3 of 3/4 turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CircleTracker t;
        t.state = c.state;
        t.button = c.button;
        ConfigModel model;
        model.settings.language = c.language;
        const int32_t rotation = c.state < 0 ? CounterClockwise : Clockwise;
        model.gestures[gestureKindOf(c.button, rotation)].turnLevel = c.level;
        // Another gesture's level is not the one in force.
        model.gestures[gestureKindOf(c.button, 1 - rotation)].turnLevel = c.level == 2 ? 1 : 2;
        EXPECT_EQ(textFor(t, model), c.text);
    }
}

// The quadrant of the corners stored so far: the corners the chain has not
// reached yet hold a far-off point that would move the centre if counted.
TEST(TipText, SplitGestureShowsTheQuadrantOfTheCornersSoFar) {
    struct Case {
        int32_t state;
        Point corners[4];
        Language language;
        const char* quadrant;
    };
    const Point far{5000, 5000};
    const Case cases[] = {
        {1, {{100, 100}, far, far, far}, Language::Japanese, " 左上"},
        {2, {{100, 100}, {600, 100}, far, far}, Language::Japanese, " 右上"},  // centre x 350
        {-8, {{100, 300}, {300, 500}, far, far}, Language::Japanese, " 左下"},
        {3, {{500, 300}, {700, 300}, {600, 400}, far}, Language::English, ", lower right"},
        {-16, {{0, 0}, {0, 0}, {0, 0}, {1400, 0}}, Language::English, ", upper right"},  // all four: x 350
        {14, {{0, 0}, {0, 0}, {0, 0}, {1200, 0}}, Language::English, ", upper left"},   // x 300
        {5, {{700, 300}, {600, 500}, {500, 400}, {600, 300}}, Language::Japanese, " 右下"},
        {-18, {{100, 600}, {200, 700}, far, far}, Language::English, ", lower left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quadrant);
        CircleTracker t;
        t.state = c.state;
        std::copy(std::begin(c.corners), std::end(c.corners), t.corners);
        ConfigModel model;
        model.settings.language = c.language;
        model.gestures[gestureKindOf(ButtonNone, c.state < 0 ? CounterClockwise : Clockwise)].split = true;
        const std::string text = textFor(t, model);
        ASSERT_GE(text.size(), std::string(c.quadrant).size());
        EXPECT_EQ(text.substr(text.size() - std::string(c.quadrant).size()), c.quadrant) << text;
        // Not split: no quadrant.
        model.gestures[gestureKindOf(ButtonNone, c.state < 0 ? CounterClockwise : Clockwise)].split = false;
        EXPECT_EQ(textFor(t, model).find(c.quadrant), std::string::npos);
    }
}

// The arcs done, read off the state, against the tracker itself: each turn
// it takes adds one, from 0 at the chain's start; circles of both senses
// begun on each of the four arcs reach every state of both chain families.
TEST(TipText, ArcsDoneFollowTheTrackersTurns) {
    for (bool clockwise : {true, false}) {
        for (double start : {45.0, 135.0, 225.0, 315.0}) {
            SCOPED_TRACE(std::string(clockwise ? "clockwise from " : "counter-clockwise from ") + std::to_string(start));
            testing::Desk desk;
            desk.accept = false;
            for (GestureConfig& g : desk.model.gestures) g.turnLevel = 3;
            desk.tracker.previous = {320 + 2, 240 + 2};
            int32_t turns = -1;
            int32_t seen = 0;
            for (const Point& p : testing::circlePath({320, 240}, 120, clockwise, 2.5, 48, start)) {
                const int32_t before = desk.tracker.state;
                desk.feed({p});
                const int32_t now = desk.tracker.state;
                if (now == 0) {
                    turns = -1;
                    continue;
                }
                turns = before == 0 ? 0 : turns + (now != before ? 1 : 0);
                const std::string text = textFor(desk.tracker, desk.model);
                EXPECT_EQ(text.substr(text.find('\n') + 1, 3), std::to_string(turns) + "/8") << now;
                ++seen;
            }
            EXPECT_GT(seen, 40);
        }
    }
}

// ---- The window over the whole program ---------------------------------------------

StartedProgram::Seeder tipSeed(const char* tip, const char* language = nullptr) {
    return [tip, language](FakeHost& host) {
        testing::installed(host);
        host.setRegistryText("Software\\ORBITON\\D0R", "orbiorbi", "2");  // one turn
        host.setRegistryText("Software\\ORBITON\\D0R", "D0", "0");
        if (tip) host.setRegistryText("Software\\ORBITON\\ORBITON", "Tip", tip);
        if (language) host.setRegistryText("Software\\ORBITON\\ORBITON", "Language", language);
    };
}

Hwnd tipWindow(const FakeHost& host) {
    for (const auto& [w, fw] : host.windows)
        if (fw.className == kTipClass) return w;
    return {};
}

// One tick per sample, after a rest at the first: what each tick leaves.
struct TickRecord {
    int32_t state;
    bool visible;
    Rect rect;
    std::vector<std::string> log;
};

std::vector<TickRecord> drive(StartedProgram& p, const std::vector<Point>& samples) {
    p.minimise();  // the dot stands still: the log is the tracker's and the tip's
    p.host.cursor = samples.front();
    p.tick();
    p.tick();
    p.host.take();
    std::vector<TickRecord> out;
    for (const Point& s : samples) {
        p.host.cursor = s;
        p.tick();
        const Hwnd tip = tipWindow(p.host);
        TickRecord r{p.app.tracker.state, tip && p.host.windows[tip].visible, tip ? p.host.windows[tip].rect : Rect{},
                     p.host.take()};
        out.push_back(r);
    }
    return out;
}

// Holds for every tick: shown exactly while the tracker has been out of idle
// for three ticks or more; hidden within two ticks of the chain's end.
void expectShownOnlyWhileAChainRuns(const std::vector<TickRecord>& ticks) {
    int32_t chain = 0, sinceEnd = 100;
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        chain = ticks[i].state != 0 ? chain + 1 : 0;
        sinceEnd = ticks[i].state != 0 ? 100 : (i > 0 && ticks[i - 1].state != 0 ? 0 : sinceEnd + 1);
        if (chain >= kTipAfterTicks) {
            EXPECT_TRUE(ticks[i].visible);
        }
        if (chain < kTipAfterTicks && sinceEnd >= 1) {
            EXPECT_FALSE(ticks[i].visible);
        }
        if (chain > 0 && chain < kTipAfterTicks) {
            EXPECT_FALSE(ticks[i].visible) << "a chain's first ticks show nothing";
        }
    }
}

TEST(TipWindow, MadeOnceShownFromTheThirdTickMovedWithTheCursorHiddenOnCompletion) {
    StartedProgram p(tipSeed("True"));
    ASSERT_TRUE(p.started);
    EXPECT_FALSE(tipWindow(p.host)) << "nothing at start-up";
    const Hwnd foreground = p.host.foreground;
    std::vector<Point> path = testing::circlePath({320, 240}, 100, true, 1.2, 32, 135);
    const std::vector<TickRecord> ticks = drive(p, path);
    const Hwnd tip = tipWindow(p.host);
    ASSERT_TRUE(tip);
    expectShownOnlyWhileAChainRuns(ticks);
    // The first tick that shows it makes it: a layered, transparent, topmost
    // tool window that is never activated, owned by the panel.
    size_t first = 0;
    while (first < ticks.size() && !ticks[first].visible) ++first;
    ASSERT_LT(first, ticks.size());
    const std::vector<std::string>& made = ticks[first].log;
    const Point c = path[first];
    const std::string place = std::to_string(c.x + kTipOffset) + " " + std::to_string(c.y + kTipOffset);
    const std::vector<std::string> expectedMade = {
        "RegisterClass ORBITON32 tip 0x0 icon=0x0",
        "CreateWindowEx WS_EX_TOPMOST|WS_EX_TRANSPARENT|WS_EX_TOOLWINDOW|WS_EX_LAYERED|WS_EX_NOACTIVATE ORBITON32 tip  "
        "WS_BORDER|WS_POPUP 0 0 160 38 " + hex(p.panel()),
        "SetLayeredWindowAttributes " + hex(tip) + " 0x0 230 LWA_ALPHA",
        "InvalidateRect " + hex(tip) + " erase",
        "SetWindowPos " + hex(tip) + " HWND_TOPMOST " + place + " 160 38 SWP_NOACTIVATE|SWP_SHOWWINDOW",
    };
    std::vector<std::string> tipLines;
    for (const std::string& line : made)
        if (line.find("tip") != std::string::npos || line.find(hex(tip)) != std::string::npos) tipLines.push_back(line);
    EXPECT_EQ(tipLines, expectedMade);
    // Then it follows the cursor, one move a tick; made only once.
    int moves = 0, creations = 0;
    for (size_t i = first; i < ticks.size(); ++i) {
        for (const std::string& line : ticks[i].log) {
            if (line.rfind("CreateWindowEx", 0) == 0) ++creations;
            if (line.rfind("SetWindowPos " + hex(tip), 0) == 0) ++moves;
        }
        if (ticks[i].visible) {
            EXPECT_EQ(ticks[i].rect.left, path[i].x + kTipOffset) << i;
            EXPECT_EQ(ticks[i].rect.top, path[i].y + kTipOffset) << i;
        }
    }
    EXPECT_EQ(creations, 1);
    EXPECT_GT(moves, 20);
    // The circle completed (one turn): hidden on the completing tick itself.
    size_t completed = first;
    while (completed < ticks.size() && ticks[completed].state != 0) ++completed;
    ASSERT_LT(completed, ticks.size());
    EXPECT_FALSE(ticks[completed].visible);
    EXPECT_NE(std::find(ticks[completed].log.begin(), ticks[completed].log.end(), "ShowWindow " + hex(tip) + " SW_HIDE"),
              ticks[completed].log.end());
    EXPECT_EQ(p.host.foreground, foreground) << "the tip never takes the focus";
    // A second circle shows the same window again.
    const std::vector<TickRecord> again = drive(p, path);
    expectShownOnlyWhileAChainRuns(again);
    EXPECT_EQ(tipWindow(p.host), tip);
    for (const TickRecord& r : again)
        for (const std::string& line : r.log) EXPECT_NE(line.rfind("CreateWindowEx", 0), 0u) << line;
}

// A chain dropped (the cursor stops, or turns back) or ended (no progress
// for the timeout's ticks) hides the tip within two ticks.
TEST(TipWindow, HiddenWithinTwoTicksWhenTheChainIsDroppedOrEnds) {
    struct Case {
        const char* name;
        std::vector<Point> tail;  // after a half circle that shows the tip
    };
    std::vector<Point> half = testing::circlePath({320, 240}, 100, true, 0.5, 32, 135);
    const Point last = half.back();
    const Point step{last.x - half[half.size() - 2].x, last.y - half[half.size() - 2].y};
    const Case cases[] = {
        {"the cursor stops", {last, last, last}},
        {"the cursor turns back",
         {{last.x - step.x, last.y - step.y}, {last.x - 2 * step.x, last.y - 2 * step.y}, {last.x - 3 * step.x, last.y - 3 * step.y}}},
        {"no progress until the timeout", {}},  // steps found below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedProgram p(tipSeed("True"));
        std::vector<Point> samples = half;
        std::vector<Point> tail = c.tail;
        if (tail.empty()) p.app.model.settings.timeoutTicks = 6;
        samples.insert(samples.end(), tail.begin(), tail.end());
        std::vector<TickRecord> ticks = drive(p, samples);
        if (tail.empty()) {
            // Steps along the guard of the state reached, never its turn,
            // each found by trying the four on a copy of the tracker.
            ASSERT_NE(ticks.back().state, 0);
            Point at = samples.back();
            for (int i = 0; i < 10; ++i) {
                const CircleTracker probe = p.app.tracker;
                Point next = at;
                for (Point d : {Point{0, -3}, Point{3, 0}, Point{0, 3}, Point{-3, 0}}) {
                    testing::Desk desk;
                    desk.accept = false;
                    desk.model = p.app.model;
                    desk.tracker = probe;
                    desk.feed({Point{at.x + d.x, at.y + d.y}});
                    if (desk.tracker.state == probe.state || (desk.tracker.state == 0 && desk.events.empty() &&
                                                              desk.tracker.idleTicks >= p.app.model.settings.timeoutTicks)) {
                        next = {at.x + d.x, at.y + d.y};
                        break;
                    }
                }
                ASSERT_NE(next, at);
                at = next;
                p.host.cursor = at;
                p.tick();
                const Hwnd tip = tipWindow(p.host);
                ticks.push_back({p.app.tracker.state, tip && p.host.windows[tip].visible, {}, p.host.take()});
                if (p.app.tracker.state == 0) break;
            }
            ASSERT_EQ(ticks.back().state, 0);
            ASSERT_EQ(p.app.tracker.idleTicks, p.app.model.settings.timeoutTicks) << "the chain ended by its timeout";
        }
        ASSERT_TRUE(tipWindow(p.host));
        // Shown at some point, hidden at the end, and the rule on every tick.
        EXPECT_TRUE(std::any_of(ticks.begin(), ticks.end(), [](const TickRecord& r) { return r.visible; }));
        expectShownOnlyWhileAChainRuns(ticks);
        size_t end = 0;
        while (end < ticks.size() && !(ticks[end].state == 0 && end > 0 && ticks[end - 1].state != 0)) ++end;
        ASSERT_LT(end, ticks.size());
        const bool hiddenInTime = !ticks[end].visible || (end + 1 < ticks.size() && !ticks[end + 1].visible);
        EXPECT_TRUE(hiddenInTime);
    }
}

TEST(TipWindow, PaintDrawsTheTextAndThePauseHidesIt) {
    StartedProgram p(tipSeed("True", "en"));
    const std::vector<Point> path = testing::circlePath({320, 240}, 100, true, 0.6, 32, 135);
    const std::vector<TickRecord> ticks = drive(p, path);
    const Hwnd tip = tipWindow(p.host);
    ASSERT_TRUE(tip);
    ASSERT_TRUE(ticks.back().visible);
    EXPECT_EQ(ticks.back().rect.right - ticks.back().rect.left, kTipWidthEnglish);
    p.host.take();
    p.host.sendMessage(tip, WM_PAINT_, 0, 0);
    const std::vector<std::string> log = p.host.take();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "BeginPaint " + hex(tip));
    EXPECT_EQ(log[2].rfind("DrawText 0xd0 \"Clockwise, no button\n", 0), 0u) << log[2];
    EXPECT_NE(log[2].find(" of 1 turn\" 2 2 " + std::to_string(kTipWidthEnglish) + " 38 DT_NOPREFIX"), std::string::npos)
        << log[2];
    EXPECT_EQ(log[3], "EndPaint " + hex(tip));
    // Paused: hidden on the next tick.
    p.send(control::kSetStateMessage, 0, static_cast<intptr_t>(control::kControlMagic));
    ASSERT_TRUE(p.app.pause.paused);
    p.tick();
    EXPECT_FALSE(p.host.windows[tip].visible);
}

// Near the screen's right and bottom edges the tip goes to the cursor's other side.
TEST(TipWindow, StaysOnTheScreenAtItsEdges) {
    StartedProgram p(tipSeed("True"));
    const std::vector<Point> path = testing::circlePath({580, 440}, 30, true, 0.6, 32, 135);
    const std::vector<TickRecord> ticks = drive(p, path);
    ASSERT_TRUE(ticks.back().visible);
    const Point c = path.back();
    ASSERT_GT(c.x + kTipOffset + kTipWidthJapanese, 640);
    ASSERT_GT(c.y + kTipOffset + kTipHeight, 480);
    EXPECT_EQ(ticks.back().rect.left, c.x - kTipOffset - kTipWidthJapanese);
    EXPECT_EQ(ticks.back().rect.top, c.y - kTipOffset - kTipHeight);
    EXPECT_LE(ticks.back().rect.right, 640);
    EXPECT_LE(ticks.back().rect.bottom, 480);
}

// Off (absent, "False", any text but "True"): the logs of a run with no
// value at all, tick for tick, and no window ever.
TEST(TipWindow, OffLeavesTheLogsOfTodayAndNoWindow) {
    const std::vector<Point> path = testing::circlePath({320, 240}, 100, true, 1.2, 32, 135);
    StartedProgram today(tipSeed(nullptr));
    const std::vector<TickRecord> expected = drive(today, path);
    for (const TickRecord& r : expected)
        for (const std::string& line : r.log) EXPECT_EQ(line.find("tip"), std::string::npos) << line;
    for (const char* value : {"False", "true", "", "1", "TRUE"}) {
        SCOPED_TRACE(value);
        StartedProgram p(tipSeed(value));
        EXPECT_EQ(p.startLog, today.startLog);
        const std::vector<TickRecord> ticks = drive(p, path);
        ASSERT_EQ(ticks.size(), expected.size());
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i].log, expected[i].log) << i;
        EXPECT_FALSE(tipWindow(p.host));
    }
}

// Switched off by a reload while shown: hidden at once, and then untouched.
TEST(TipWindow, SwitchedOffWhileShownIsHiddenAndLeftAlone) {
    StartedProgram p(tipSeed("True"));
    const std::vector<Point> path = testing::circlePath({320, 240}, 100, true, 0.6, 32, 135);
    ASSERT_TRUE(drive(p, path).back().visible);
    const Hwnd tip = tipWindow(p.host);
    p.host.setRegistryText("Software\\ORBITON\\ORBITON", "Tip", "False");
    p.send(control::kReloadMessage, 0, static_cast<intptr_t>(control::kControlMagic));
    EXPECT_FALSE(p.host.windows[tip].visible);
    const std::vector<TickRecord> ticks = drive(p, path);
    for (const TickRecord& r : ticks) {
        EXPECT_FALSE(r.visible);
        for (const std::string& line : r.log) EXPECT_EQ(line.find(hex(tip)), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace orbiton
