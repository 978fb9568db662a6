/*
 * Drives a started program over a fake desktop by sending messages to the panel's window
 * procedure, then compares the logged host calls and the panel's state. Presses and releases share
 * the buttonPressed flag, which activation messages clear. Timer ticks move a yellow dot round
 * sixteen points, with dotIndex and savedColours telling the next step what to put back; a repaint
 * may reset both. The About box is tested through the panel and on its own. host.take() returns
 * the log and empties it, so tests call it before the action they want to look at alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/about_dialog.h"
#include "shell/app.h"
#include "support/fixtures.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using Log = std::vector<std::string>;

// A COLORREF keeps red in the lowest byte, then green, then blue, so red plus green is 0x0000FFFF.
constexpr Colorref kYellow = 0x0000FFFF;
constexpr Colorref kGrey = 0x00C0C0C0;

// Packs a point as mouse messages do, x in the low word and y in the high word: at(47, 68) is
// 0x44002F. The cast of y comes before the shift, so that 0xFFFF << 16 does not overflow a signed
// int.
intptr_t at(int x, int y) { return static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)); }

// A started program over the fake desktop, driven through the panel's
// window procedure as the system would drive it.
struct Panel : testing::StartedProgram {
    // The help file lies beside the program: HELP asks the help engine for it.
    Panel() : StartedProgram(testing::installed) { host.files.insert("C:\\Program Files\\ORBITON\\orbi32.hlp"); }
    intptr_t press(int x, int y) { return send(WM_LBUTTONDOWN_, 1, at(x, y)); }
    intptr_t release(int x, int y) { return send(WM_LBUTTONUP_, 0, at(x, y)); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    intptr_t paint(Rect update) {
        // The update rectangle has to be in place before the message, as painting picks it up from
        // the fake.
        host.paintUpdate = update;
        return send(WM_PAINT_, 0, 0);
    }

    std::string p() const { return hex(panel()); }
    std::string dc() const { return hex(FakeHost::windowDC(panel())); }
    std::string defaultLine(const std::string& message) const { return "DefWindowProc " + p() + " " + message; }
    Colorref pixel(int x, int y) {
        auto& client = host.pixels[panel()];
        auto it = client.find({x, y});
        // A pixel that nobody has written reads as unsetPixel, which a test can change to stand
        // for other screen contents.
        return it == client.end() ? host.unsetPixel : it->second;
    }
    // The colours of the five cross pixels round a point, in the cross order.
    std::vector<Colorref> cross(Point c) {
        // The order is centre, right, left, below, above. setCross, dotStep and the saved colours
        // use the same one, so a change here must be made in all of them.
        return {pixel(c.x, c.y), pixel(c.x + 1, c.y), pixel(c.x - 1, c.y), pixel(c.x, c.y + 1), pixel(c.x, c.y - 1)};
    }
    void setCross(Point c, const std::vector<Colorref>& colours) {
        const Point offsets[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        // Reads five entries without a check, so the vector must hold at least five.
        for (int i = 0; i < 5; ++i) host.pixels[panel()][{c.x + offsets[i].x, c.y + offsets[i].y}] = colours[i];
    }
    std::vector<Colorref> saved() const {
        return std::vector<Colorref>(std::begin(app.mainPanel.savedColours), std::end(app.mainPanel.savedColours));
    }
};

// The log lines of one dot step from point 'from' to point 'to'.
Log dotStep(const Panel& f, Point from, const std::vector<Colorref>& restored, Point to) {
    const Point offsets[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // A whole step runs in one GetDC and ReleaseDC pair: five pixels put back at the old point,
    // five read at the new one, then five drawn yellow there. Reading before drawing matters, or
    // the dot would save its own yellow.
    Log out{"GetDC " + f.p()};
    for (int i = 0; i < 5; ++i)
        out.push_back("SetPixel " + f.dc() + " " + std::to_string(from.x + offsets[i].x) + " " +
                      std::to_string(from.y + offsets[i].y) + " " + hex(restored[i]));
    for (const Point& o : offsets)
        out.push_back("GetPixel " + f.dc() + " " + std::to_string(to.x + o.x) + " " + std::to_string(to.y + o.y));
    for (const Point& o : offsets)
        out.push_back("SetPixel " + f.dc() + " " + std::to_string(to.x + o.x) + " " + std::to_string(to.y + o.y) + " " +
                      hex(kYellow));
    out.push_back("ReleaseDC " + f.p() + " " + f.dc());
    return out;
}

// ---- Hit tests ----------------------------------------------------------------

TEST(MainPanelHitTest, CirclesOfRadius24WithoutTheirEdge) {
    struct Case {
        const char* name;
        intptr_t lParam;
        PanelButton expected;
    };
    // The centres are x = 47, 100 and 152, all at y = 68, and a point hits when dx² + dy² is below
    // 24² = 576. So 16² + 17² = 545 is inside, 17² + 17² = 578 is outside, and a point exactly 24
    // away, on the edge, is outside too.
    const Case cases[] = {
        {"Setup hit centre", at(47, 68), SetupButton},
        {"Setup, 23 right of x = 47", at(70, 68), SetupButton},
        {"Setup right edge (24 from x = 47)", at(71, 68), NoButton},
        {"Setup, 23 left of x = 47", at(24, 68), SetupButton},
        {"Setup left edge", at(23, 68), NoButton},
        {"Setup top, inside", at(47, 45), SetupButton},
        {"Setup top edge", at(47, 44), NoButton},
        {"Setup bottom, inside", at(47, 91), SetupButton},
        {"Setup bottom edge", at(47, 92), NoButton},
        {"Setup diagonal 16, 17 (545)", at(63, 85), SetupButton},
        {"Setup diagonal 17, 17 (578)", at(64, 85), NoButton},
        {"Help centre", at(100, 68), HelpButton},
        {"Help left edge", at(76, 68), NoButton},
        {"Help left, inside", at(77, 68), HelpButton},
        {"Help right, inside", at(123, 68), HelpButton},
        {"Help right edge", at(124, 68), NoButton},
        {"Help top edge", at(100, 44), NoButton},
        {"Help top, inside", at(100, 45), HelpButton},
        {"About centre", at(152, 68), AboutButton},
        {"About left edge", at(128, 68), NoButton},
        {"About left, inside", at(129, 68), AboutButton},
        {"About right, inside", at(175, 68), AboutButton},
        {"About right edge", at(176, 68), NoButton},
        {"About bottom, inside", at(152, 91), AboutButton},
        {"About bottom edge", at(152, 92), NoButton},
        {"the plate above the buttons", at(100, 20), NoButton},
        {"the client origin", at(0, 0), NoButton},
        // Unsigned words: x = 65535 is far right of the panel, and its square
        // does not wrap round to a point near a centre.
        {"x word 0xFFFF at the buttons' height", at(0xFFFF, 68), NoButton},
        {"y word 0xFFFF below Setup", at(47, 0xFFFF), NoButton},
        {"both words 0xFFFF", at(0xFFFF, 0xFFFF), NoButton},
        {"a sign-extended lParam: y is still the high word alone",
         static_cast<intptr_t>(static_cast<int32_t>(0xFFFF0064u)), NoButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The point goes through clientPointOf first, so the cases test the unpacking as well.
        // With both words 0xFFFF, the squares measured from Help add up to 65435² + 65467² =
        // 8567667314, more than 32 bits can hold.
        EXPECT_EQ(MainPanel::hitTestButton(clientPointOf(c.lParam)), c.expected);
    }
}

TEST(MainPanelHitTest, WordsAreUnsigned) {
    EXPECT_EQ(clientPointOf(at(0xFFFF, 0x8000)), (Point{65535, 32768}));
    // Where intptr_t has 64 bits, the sign extension fills the upper half with ones. They must be
    // dropped, leaving x = 0x8001 and y = 0xFFFE.
    EXPECT_EQ(clientPointOf(static_cast<intptr_t>(static_cast<int32_t>(0xFFFE8001u))), (Point{0x8001, 0xFFFE}));
}

// ---- Buttons ------------------------------------------------------------------

TEST(MainPanelButtons, PressDrawsThePressedPictureStraightToTheWindow) {
    struct Case {
        const char* name;
        Point press;
        unsigned bitmap;
        Point origin;
    };
    // Each picture is 48 by 48, drawn from its top left corner. For Help, 76 + 24 = 100 is also
    // the hit centre; for Setup, 24 + 24 = 48 lies one pixel right of the hit centre at 47.
    const Case cases[] = {
        {"Setup", {47, 68}, 106, {24, 44}},
        {"Help", {100, 68}, 107, {76, 44}},
        {"About", {152, 68}, 108, {128, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel f;
        EXPECT_EQ(f.press(c.press.x, c.press.y), 0);
        // The fake makes a bitmap's handle from its resource id: 106 is 0x6a, so its handle is
        // 0x206a.
        const std::string picture = hex(0x2000 + c.bitmap);
        // The order of the clean-up counts: the old bitmap 0xb0 is selected back before the memory
        // DC goes, and the picture is deleted last, since GDI does not delete a bitmap that is
        // still selected into a DC. Default processing follows once all of it is released.
        const Log expected = {
            "LoadBitmap " + std::to_string(c.bitmap),
            "GetDC " + f.p(),
            "CreateCompatibleDC " + f.dc(),
            "SelectObject 0xd1 " + picture,
            "BitBlt " + f.dc() + " " + std::to_string(c.origin.x) + " " + std::to_string(c.origin.y) +
                " 48 48 0xd1 0 0 SRCCOPY",
            "SelectObject 0xd1 0xb0",
            "DeleteDC 0xd1",
            "ReleaseDC " + f.p() + " " + f.dc(),
            "DeleteObject " + picture,
            f.defaultLine("WM_LBUTTONDOWN 0x1 " + hex(static_cast<uint64_t>(at(c.press.x, c.press.y)))),
        };
        EXPECT_EQ(f.host.take(), expected);
        EXPECT_TRUE(f.app.mainPanel.buttonPressed);
    }
}

TEST(MainPanelButtons, PressBesideTheButtonsDrawsNothing) {
    Panel f;
    f.press(100, 20);
    // The message still reaches default processing; only the drawing and the flag are left out.
    EXPECT_EQ(f.host.take(), Log{f.defaultLine("WM_LBUTTONDOWN 0x1 " + hex(static_cast<uint64_t>(at(100, 20))))});
    EXPECT_FALSE(f.app.mainPanel.buttonPressed);
}

// What the release runs: the button under the release point, not the pressed one.
TEST(MainPanelButtons, ReleaseRunsTheCommandUnderTheReleasePoint) {
    struct Case {
        const char* name;
        Point press, release;
        Log command;  // between the repaint request and default processing
    };
    // {panel} stands for the window handle, which is known only once a case has started its own
    // program.
    const std::string help = "WinHelp {panel} orbi32.hlp HELP_CONTENTS 0x0";
    const std::string about = "DialogBox 102 {panel}";
    const std::string setup = "DialogBox 103 {panel}";
    // The press only has to hit some button; the release point picks the command. (60, 80) is 13
    // and 12 from Setup's centre, 169 + 144 = 313, so it hits. (126, 68) is 26 from both Help and
    // About, so it runs nothing.
    const Case cases[] = {
        {"Setup on Setup", {47, 68}, {47, 68}, {setup}},
        {"About then Setup", {152, 68}, {60, 80}, {setup}},
        {"About on About", {152, 68}, {152, 68}, {about}},
        {"Setup then About", {47, 68}, {152, 68}, {about}},
        {"Setup then Help", {47, 68}, {100, 68}, {help}},
        {"Help on Help", {100, 68}, {110, 60}, {help}},
        {"Help then the plate between the buttons", {100, 68}, {126, 68}, {}},
        {"About then the plate above", {152, 68}, {152, 20}, {}},
        {"About then the circle's edge", {152, 68}, {176, 68}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel f;
        f.press(c.press.x, c.press.y);
        f.host.take();
        EXPECT_EQ(f.release(c.release.x, c.release.y), 0);
        // The repaint is asked for on every release that follows a press, even one that runs no
        // command, and ahead of the command.
        Log expected = {"InvalidateRect " + f.p() + " no-erase"};
        for (std::string line : c.command) {
            // Every command text must contain {panel}: a failed find would make replace throw
            // std::out_of_range.
            line.replace(line.find("{panel}"), 7, f.p());
            expected.push_back(line);
        }
        expected.push_back(f.defaultLine("WM_LBUTTONUP 0x0 " + hex(static_cast<uint64_t>(at(c.release.x, c.release.y)))));
        Log log = f.host.take();
        // The About box's own lines are the dialog test's.
        log.erase(std::remove_if(log.begin(), log.end(),
                                 [](const std::string& l) { return l.rfind("SendDlgItemMessage", 0) == 0 || l.rfind("EndDialog", 0) == 0; }),
                  log.end());
        EXPECT_EQ(log, expected);
        // The flag is cleared whether or not the release point hit a button.
        EXPECT_FALSE(f.app.mainPanel.buttonPressed);
    }
}

TEST(MainPanelButtons, ReleaseWithoutAPressIsSwallowed) {
    Panel f;
    EXPECT_EQ(f.release(152, 68), 0);
    EXPECT_TRUE(f.host.take().empty());  // no repaint, no command, no default processing
    // The second of two releases after one press, too.
    f.press(152, 68);
    // This release lands between the buttons and runs nothing, yet it uses up the press, so the
    // next one finds none pending.
    f.release(126, 68);
    f.host.take();
    EXPECT_EQ(f.release(100, 68), 0);
    EXPECT_TRUE(f.host.take().empty());
}

// A press released outside the panel sends the panel no release: the press
// stays pending until the next release in the panel or an activation change.
TEST(MainPanelButtons, PressReleasedOutsideStaysPendingUntilActivationChanges) {
    {
        SCOPED_TRACE("no activation change: the later release on Help opens the help");
        Panel f;
        f.press(47, 68);
        f.press(100, 20);  // on the plate: draws nothing, keeps the press
        f.host.take();
        f.release(100, 68);
        const Log log = f.host.take();
        EXPECT_NE(std::find(log.begin(), log.end(), "WinHelp " + f.p() + " orbi32.hlp HELP_CONTENTS 0x0"), log.end());
    }
    // Losing and gaining activation both have to drop the pending press.
    for (uintptr_t activation : {uintptr_t{0}, uintptr_t{1}}) {
        SCOPED_TRACE("activation change with wParam " + hex(activation));
        Panel f;
        f.press(47, 68);
        f.send(WM_ACTIVATE_, activation, 0);
        // A press on the plate does not set the flag again, so the release on Help is swallowed.
        f.press(100, 20);
        f.host.take();
        EXPECT_EQ(f.release(100, 68), 0);
        EXPECT_TRUE(f.host.take().empty());
    }
}

TEST(MainPanelButtons, ActivationClearsThePressAndRepaintsOnlyWhenDeactivatedWhole) {
    struct Case {
        const char* name;
        uintptr_t wParam;
        bool repaint;
    };
    // The low word of wParam tells the kind of change (0 is deactivated) and the high word is
    // non-zero while minimised. A repaint needs the whole value to be 0: 0x10000 also has a low
    // word of 0, but gives none.
    const Case cases[] = {
        {"deactivated", 0x0, true},
        {"activated", 0x1, false},
        {"activated by a click", 0x2, false},
        {"deactivated while minimised", 0x10000, false},
        {"activated while minimised", 0x10001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel f;
        f.press(152, 68);
        f.host.take();
        // The lParam 0x1234 is there to show that default processing gets it unchanged.
        EXPECT_EQ(f.send(WM_ACTIVATE_, c.wParam, 0x1234), 0);
        Log expected;
        if (c.repaint) expected.push_back("InvalidateRect " + f.p() + " no-erase");
        expected.push_back(f.defaultLine("WM_ACTIVATE " + hex(c.wParam) + " 0x1234"));
        EXPECT_EQ(f.host.take(), expected);
        EXPECT_FALSE(f.app.mainPanel.buttonPressed);
    }
}

// ---- The activity dot -----------------------------------------------------------

TEST(MainPanelDot, StartUpPreparesThePanelBeforeItIsShown) {
    // Proves that the callback ran; without it, a start that showed no window would skip the
    // checks inside and still pass.
    bool seen = false;
    testing::Start start;
    start.justBefore = [&seen](testing::StartedProgram& p) {
        // Spoils the three panel fields just before the start, so that the checks in onShowWindow
        // pass only if start-up itself sets them.
        p.app.mainPanel.buttonPressed = true;
        p.app.mainPanel.dotIndex = 5;
        for (Colorref& c : p.app.mainPanel.savedColours) c = 0x123456;
        const App* app = &p.app;
        p.host.onShowWindow = [&seen, app](Hwnd w, int) {
            seen = true;
            EXPECT_FALSE(app->mainPanel.buttonPressed);
            EXPECT_EQ(app->mainPanel.dotIndex, 0);
            for (Colorref c : app->mainPanel.savedColours) EXPECT_EQ(c, kGrey);
            // What the panel draws with is in place: the window shown is the
            // record's panel, and the face is loaded.
            EXPECT_EQ(app->startup.panel, w);
            EXPECT_EQ(app->startup.face, Hbitmap{0x2000 + kFaceBitmapId});
        };
    };
    testing::StartedProgram p(testing::installed, start);
    ASSERT_TRUE(p.started);
    EXPECT_TRUE(seen);
}

TEST(MainPanelDot, FirstStepRestoresPointZeroLightGreyAndDrawsAtPointOne) {
    Panel f;
    f.host.unsetPixel = 0x00808080;  // whatever the screen shows, point 0 is restored light grey
    f.tick();
    // The first step puts back the light grey that start-up stored, not a colour read from the
    // screen, because nothing has been read at point 0 yet.
    Log expected = dotStep(f, {162, 8}, std::vector<Colorref>(5, kGrey), {175, 10});
    expected.push_back(f.defaultLine("WM_TIMER 0x1 0x0"));  // the cursor has not moved
    EXPECT_EQ(f.host.take(), expected);
    EXPECT_EQ(f.cross({162, 8}), std::vector<Colorref>(5, kGrey));
    EXPECT_EQ(f.cross({175, 10}), std::vector<Colorref>(5, kYellow));
    EXPECT_EQ(f.app.mainPanel.dotIndex, 1);
    EXPECT_EQ(f.saved(), std::vector<Colorref>(5, 0x00808080));
}

TEST(MainPanelDot, RestoresWhatItCoveredInTheCrossOrder) {
    Panel f;
    // Five different values, so that two arms swapped while saving or restoring would show.
    const std::vector<Colorref> under = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005};
    f.setCross({175, 10}, under);
    f.tick();
    EXPECT_EQ(f.saved(), under);
    f.host.take();
    f.tick();
    Log log = f.host.take();
    log.pop_back();  // the tick's default processing
    EXPECT_EQ(log, dotStep(f, {175, 10}, under, {183, 13}));
    EXPECT_EQ(f.cross({175, 10}), under);
}

TEST(MainPanelDot, WalksTheSixteenPointsClockwiseAndStartsAgain) {
    // The path is written out here instead of taken from kDotPath, so that a changed table fails
    // the test. It begins at the top, and as y grows downwards, going right and then down is
    // clockwise.
    const Point path[16] = {
        {162, 8},  {175, 10}, {183, 13}, {189, 19}, {191, 25}, {189, 31}, {183, 37}, {175, 40},
        {162, 42}, {149, 40}, {142, 37}, {135, 31}, {133, 25}, {135, 19}, {142, 13}, {149, 10},
    };
    Panel f;
    // 33 steps make two full rounds and one more, so the wrap from point 15 to point 0 is crossed
    // twice.
    for (int step = 1; step <= 33; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        f.tick();
        const int index = step % 16;
        ASSERT_EQ(f.app.mainPanel.dotIndex, index);
        // Exactly one yellow cross on the panel, at the dot's point.
        int yellow = 0;
        // Counting over the whole panel finds a cross left behind: two of them would give ten
        // yellow pixels.
        for (const auto& [xy, colour] : f.host.pixels[f.panel()]) yellow += colour == kYellow;
        EXPECT_EQ(yellow, 5);
        EXPECT_EQ(f.cross(path[index]), std::vector<Colorref>(5, kYellow));
    }
}

TEST(MainPanelDot, RepaintRestartsTheDotOnlyWhenItsPointIsStrictlyInside) {
    // After three steps the dot stands at point 3, (189, 19).
    struct Case {
        const char* name;
        Rect update;
        bool restarts;
    };
    // Inside means left < x < right and top < y < bottom. {188, 18, 190, 20} holds (189, 19), but
    // with a right edge of 189 the test 189 < 189 fails. Win32's PtInRect would count the left and
    // top edges as inside, so it gives other answers for two of these cases.
    const Case cases[] = {
        {"the whole client area", {0, 0, 200, 100}, true},
        {"one pixel round the point", {188, 18, 190, 20}, true},
        {"left edge on the point", {189, 18, 190, 20}, false},
        {"right edge on the point", {188, 18, 189, 20}, false},
        {"top edge on the point", {188, 19, 190, 20}, false},
        {"bottom edge on the point", {188, 18, 190, 19}, false},
        {"the left half", {0, 0, 100, 100}, false},
        {"nothing", {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel f;
        // Puts colours other than grey under point 3, so that the saved set differs from the light
        // grey of a restart.
        f.setCross({189, 19}, {1, 2, 3, 4, 5});
        f.ticks(3);
        const std::vector<Colorref> covered = f.saved();
        EXPECT_EQ(f.paint(c.update), 0);
        if (c.restarts) {
            EXPECT_EQ(f.app.mainPanel.dotIndex, 0);
            EXPECT_EQ(f.saved(), std::vector<Colorref>(5, kGrey));
        } else {
            EXPECT_EQ(f.app.mainPanel.dotIndex, 3);
            EXPECT_EQ(f.saved(), covered);
        }
        // The face is copied whole either way.
        const Log log = f.host.take();
        // The copy is the same 199 by 99 pixels from the origin for each update rectangle, even
        // the empty one.
        EXPECT_NE(std::find(log.begin(), log.end(), "BitBlt 0xd0 0 0 199 99 0xd1 0 0 SRCCOPY"), log.end());
        // The next step restores from where the dot now stands.
        f.tick();
        Log step = f.host.take();
        step.pop_back();
        // After a restart the step puts grey back at point 0 and draws at point 1. Otherwise it
        // puts the covered colours back at point 3 and draws at point 4, (191, 25).
        const Point from = c.restarts ? Point{162, 8} : Point{189, 19};
        const std::vector<Colorref> restored = c.restarts ? std::vector<Colorref>(5, kGrey) : covered;
        EXPECT_EQ(step, dotStep(f, from, restored, c.restarts ? Point{175, 10} : Point{191, 25}));
    }
}

TEST(MainPanelDot, StandsStillWhileThePanelIsMinimised) {
    Panel f;
    f.ticks(2);
    const std::vector<Colorref> covered = f.saved();
    f.host.window(f.panel()).iconic = true;
    f.host.take();
    f.ticks(5);
    const Log log = f.host.take();
    // A tick on the minimised panel touches no pixel and goes straight to default processing, so
    // the index and the saved colours stay valid for the step after restoring.
    for (const std::string& line : log) EXPECT_EQ(line, f.defaultLine("WM_TIMER 0x1 0x0"));
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(f.app.mainPanel.dotIndex, 2);
    EXPECT_EQ(f.saved(), covered);
    // Shown again without a repaint, it goes on from where it stopped.
    f.host.window(f.panel()).iconic = false;
    f.tick();
    EXPECT_EQ(f.app.mainPanel.dotIndex, 3);
}

TEST(MainPanelDot, StepsAfterThePauseTestAndBeforeTheTracker) {
    Panel f;
    // The registry text has to be written before store.load() reads it. It ties a command to the
    // gesture that the samples below draw.
    f.host.setRegistryText("Software\\ORBITON\\D0R", "D0", "1,notepad.exe");
    f.app.store.load();
    f.app.tracker.previous = testing::workedExample().previous;
    const std::vector<Point> samples = testing::workedExample().samples();
    // Feeds all samples but the last. Writing i + 1 < size() avoids size() - 1, which would wrap
    // round for an empty list.
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        f.host.cursor = samples[i];
        f.tick();
    }
    f.host.take();
    f.host.cursor = samples.back();
    f.tick();
    const int n = static_cast<int>(samples.size());
    // This is tick n, so the dot moves from point (n - 1) % 16 to n % 16. Its lines come before
    // the WinExec line, and a tick that starts a command has no default processing line after it.
    Log expected = dotStep(f, kDotPath[(n - 1) % 16], std::vector<Colorref>(5, kGrey), kDotPath[n % 16]);
    expected.push_back("WinExec SW_SHOWNORMAL notepad.exe");
    EXPECT_EQ(f.host.take(), expected);

    // A paused tick ends before the dot.
    const int index = f.app.mainPanel.dotIndex;
    // With the pause on, the tick logs its default line only, and the dot keeps its index.
    f.app.pause.paused = true;
    f.tick();
    EXPECT_EQ(f.host.take(), Log{f.defaultLine("WM_TIMER 0x1 0x0")});
    EXPECT_EQ(f.app.mainPanel.dotIndex, index);
}

// ---- The About box ----------------------------------------------------------------

TEST(AboutDialog, OpensFromTheAboutButtonShowingTheVersion) {
    Panel f;
    std::string shown;
    // The script runs while the box is open, so the parent and the text are read from a live
    // dialog. If the box did not open, shown would stay empty and the last check would fail.
    f.host.dialogScripts[kAboutDialogId] = [&](Hwnd dialog) {
        EXPECT_EQ(f.host.window(dialog).parent, f.panel());
        shown = f.host.window(dialog).itemTexts[kVersionTextId];
    };
    f.press(152, 68);
    f.release(152, 68);
    EXPECT_EQ(shown, "Version 1.21");
}

TEST(AboutDialog, InitialisationSetsTheVersionTextAndKeepsTheDefaultFocus) {
    FakeHost host;
    AboutDialog about{host};
    const Hwnd dialog{0x777};
    // Returning 1 from WM_INITDIALOG lets the system give the focus to the first control; 0 would
    // mean that the procedure had set it itself.
    EXPECT_EQ(about.onMessage(dialog, WM_INITDIALOG_, 0, 0), 1);
    EXPECT_EQ(host.take(), Log{"SendDlgItemMessage 0x777 1024 WM_SETTEXT Version 1.21"});
}

TEST(AboutDialog, OnlyCommandsOneAndTwoEndItWithOne) {
    struct Case {
        const char* name;
        uintptr_t wParam;
        bool ends;
    };
    // The whole wParam is compared, not just the id in its low word. A notification such as
    // 0x00010001 has id 1, but its high word is 1, so the box stays open.
    const Case cases[] = {
        {"OK, or Enter", 1, true},
        {"Esc, or the close box", 2, true},
        {"no command", 0, false},
        {"command 3", 3, false},
        {"the version text", 1024, false},
        {"a notification from the OK button", 0x00010001, false},
        {"a notification with id 2", 0x00050002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        AboutDialog about{host};
        const Hwnd owner = host.addWindow("ORBITON32", "ORBITON32");
        // Starts at -1, which neither branch expects, so a script that did not run is noticed.
        intptr_t answer = -1;
        bool endedByIt = false;
        host.dialogScripts[kAboutDialogId] = [&](Hwnd dialog) {
            answer = host.sendToDialog(dialog, WM_COMMAND_, c.wParam, 0);
            // Read inside the script, because a box still open afterwards is ended by the fake,
            // and the flag would no longer tell who ended it.
            endedByIt = host.window(dialog).ended;
        };
        // Commands 1 and 2 both give the result 1, so the caller cannot tell OK from Esc.
        const intptr_t result = about.run(Hinstance{0x400000}, owner);
        EXPECT_EQ(endedByIt, c.ends);
        EXPECT_EQ(answer, c.ends ? 1 : 0);
        // The fake's own Escape ends a box left open, with IDCANCEL.
        EXPECT_EQ(result, c.ends ? 1 : IDCANCEL_);
    }
}

TEST(AboutDialog, OtherMessagesAreNotHandled) {
    FakeHost host;
    AboutDialog about{host};
    for (uint32_t msg : {WM_PAINT_, WM_CLOSE_, WM_TIMER_, WM_SETTEXT_}) {
        SCOPED_TRACE(hex(msg));
        // From a dialog procedure, 0 means not handled, which leaves the message to the system's
        // own dialog processing. WM_CLOSE is among them, and the empty log shows that the box does
        // not end itself on it.
        EXPECT_EQ(about.onMessage(Hwnd{0x777}, msg, 1, 0), 0);
    }
    EXPECT_TRUE(host.take().empty());
}

}  // namespace
}  // namespace orbiton
