/*
 * Drives action codes through a Runner whose fake host records window calls as text, then compares
 * that record with the exact expected lines, so call order and arguments matter as much as the
 * outcome. Expected lines are built from the same window handles the fake handed out. Window order
 * is part of the setup: a window is added on top unless the extra true argument puts it at the
 * bottom, and searches start from the foreground window. Two further groups call findWindowByClass
 * and tickScreenSaver directly on a fake host, without a Runner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_runner.h"
#include "actions/window_search.h"
#include "support/fixtures.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using testing::Runner;
using Log = std::vector<std::string>;

std::string post(Hwnd w, const char* rest) { return "PostMessage " + hex(w) + " " + rest; }

// No answer is queued for the message box, which counts as not confirming, so the box must be the
// sole entry in the record.
TEST(SystemActions, PromptsByteForByteAndCancelDoesNothing) {
    struct Case { ActionCode code; const char* prompt; };
    const Case cases[] = {
        {12, "ＤＯＳ窓を起動"},
        {14, "コントロールパネルを起動"},
        {18, "コントロールパネルの指定項目を実行"},  // the parameter is not shown
        {19, "ウインドウの切り替え"},
        {20, "タスクマネージャーを起動"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Runner r;
        r.model.settings.confirm = true;
        // Gives codes 18 and 19 real windows to act on. Without them an action that ignored the
        // refusal could still leave an empty record and pass.
        r.host.foreground = r.host.addWindow("Front");
        r.host.addWindow("Control Panel", "CtlPanelClass");
        EXPECT_EQ(r.run(c.code, "3"), Log{r.box(c.prompt)});
    }
}

// Confirmation is switched on here, yet no box line appears in any of the records. Each code gets
// the window it needs beforehand, so the lack of a box can't be put down to the action having had
// nothing to do.
TEST(SystemActions, CodesThatNeverAsk) {
    Runner r;
    r.model.settings.confirm = true;
    const Hwnd taskbar = r.host.addWindow("", "Shell_TrayWnd");
    EXPECT_EQ(r.run(25), Log{});
    EXPECT_EQ(r.screenSaverCountdown, 40);
    EXPECT_EQ(r.run(70), Log{"ShowWindow " + hex(taskbar) + " SW_HIDE"});
    EXPECT_EQ(r.run(71), Log{post(taskbar, "WM_KEYDOWN 'P' 0x500000")});
    const Hwnd editor = r.host.addWindow("秀丸 - (無題)(更新)", "Hidemaru");
    EXPECT_EQ(r.run(999), Log{"SendMessage " + hex(editor) + " WM_DESTROY 0x0 0x0"});
}

TEST(SystemActions, StartsTheCommandPromptAndTheControlPanel) {
    Runner r;
    EXPECT_EQ(r.run(12), Log{"WinExec SW_SHOWNORMAL default.pif"});
    EXPECT_EQ(r.run(14), Log{"WinExec SW_SHOWNORMAL control.exe"});
    r.model.settings.confirm = true;
    // The box line comes first in the expected record: the program starts after the OK answer, not
    // before it.
    r.host.boxAnswers = {IDOK_};
    EXPECT_EQ(r.run(12), (Log{r.box("ＤＯＳ窓を起動"), "WinExec SW_SHOWNORMAL default.pif"}));
}

// Runner with a Control Panel that can be opened on demand. open() stores the handle of the list,
// and selected() builds its expected lines from that handle, so selected() is meaningful only
// after open() has run.
struct ControlPanel : Runner {
    Hwnd list = 0;
    // Opens the Control Panel with its list of items, below the foreground window.
    Hwnd open() {
        const Hwnd w = host.addWindow("コントロール パネル", "CtlPanelClass", true);
        list = host.addChild(w, 20);
        return w;
    }
    // Selecting an item takes a synchronous LB_SETCURSEL, then a posted Return key press and
    // release that open the selected item. The index is zero-based, one less than the digit the
    // user typed.
    Log selected(uint32_t index) const {
        return {"SendMessage " + hex(list) + " LB_SETCURSEL " + hex(index) + " 0x0",
                post(list, "WM_KEYDOWN VK_RETURN 0xd0000"), post(list, "WM_KEYUP VK_RETURN 0xd0000")};
    }
};

// The index is the first byte, taken as signed, minus 0x31 and cut to 16 bits. For 0x82 that is
// -126 - 49 = -175, which becomes 0xFF51. Nothing is range-checked, so odd parameters still send a
// selection.
TEST(SystemActions, ControlPanelItemFromTheFirstByteOfTheParameter) {
    struct Case { const char* param; uint32_t index; };
    const Case cases[] = {
        {"1", 0}, {"3", 2}, {"9", 8},
        {"12", 0},       // only the first character counts
        {"", 0xFFCF},    // 0 - 0x31 kept to 16 bits
        {"A", 0x10},
        {"\x82\x50", 0xFF51},  // a Shift-JIS lead byte is a negative signed byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "param \"" << c.param << "\"");
        ControlPanel r;
        r.host.foreground = r.panel;
        r.open();
        EXPECT_EQ(r.run(18, c.param), r.selected(c.index));
    }
}

TEST(SystemActions, ControlPanelIsStartedWhenItIsNotOpen) {
    ControlPanel found;
    found.host.foreground = found.panel;
    // The window appears while WinExec is still running, so the search repeated after the launch
    // finds it.
    found.host.onWinExec = [&](const std::string&) { found.open(); };
    const Log log = found.run(18, "2");
    Log expected = {"WinExec SW_SHOWNORMAL control.exe"};
    // Must follow the run: the list handle is 0 until the callback has opened the window.
    const Log rest = found.selected(1);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(log, expected);

    ControlPanel missing;  // started, but not there when searched again
    missing.host.foreground = missing.panel;
    EXPECT_EQ(missing.run(18, "2"), Log{"WinExec SW_SHOWNORMAL control.exe"});

    // A window of the right class without the list child counts as open, so nothing is launched
    // and no message is sent.
    ControlPanel withoutList;
    withoutList.host.foreground = withoutList.panel;
    withoutList.host.addWindow("コントロール パネル", "CtlPanelClass");
    EXPECT_EQ(withoutList.run(18, "2"), Log{});
}

// The class name is compared as a case-sensitive prefix, so "CtlPanelClass" fits three of these
// windows. The downward walk comes first and includes the foreground window itself, which is why
// the nearest one below wins over both the far one and the one above.
TEST(FindWindowByClass, WalksDownThenUpFromTheForegroundWindow) {
    FakeHost host;
    // Z-order, top first: above, front, below, far below.
    host.addWindow("", "CtlPanelClass-far");
    const Hwnd below = host.addWindow("", "CtlPanelClass");
    const Hwnd front = host.addWindow("", "Front");
    const Hwnd above = host.addWindow("", "CtlPanelClassAbove");
    // Added last and therefore topmost, zOrder[0]. Its 100-character class name outruns what the
    // search reads, so a 79-character prefix matches and an 80-character one can't.
    host.addWindow("", std::string(100, 'c'));
    host.foreground = front;
    EXPECT_EQ(findWindowByClass(host, "CtlPanelClass"), below);  // below before above
    EXPECT_EQ(findWindowByClass(host, "CtlPanelClassA"), above);
    EXPECT_EQ(findWindowByClass(host, "Front"), front);
    EXPECT_EQ(findWindowByClass(host, "ctlpanelclass"), Hwnd{});      // case matters
    EXPECT_EQ(findWindowByClass(host, std::string(79, 'c').c_str()), host.zOrder[0]);
    EXPECT_EQ(findWindowByClass(host, std::string(80, 'c').c_str()), Hwnd{});  // 79 bytes are read
    host.foreground = 0;
    EXPECT_EQ(findWindowByClass(host, "CtlPanelClass"), Hwnd{});      // no walk without a front window
}

TEST(FindWindowByClass, SecondWalkStartsFromTheForegroundAskedAgain) {
    // Z-order, top first: a, b, y, c, z. The first walk, from c downward,
    // finds nothing; by the second walk b is in front, so it climbs from b
    // and finds a, never reaching y.
    struct MovingFront : FakeHost {
        Hwnd first = 0, second = 0;
        int asked = 0;
        // The first call answers c and later ones b, as if the user had switched windows between
        // the two walks.
        Hwnd getForegroundWindow() override { return ++asked == 1 ? first : second; }
    } host;
    host.addWindow("", "Z");
    const Hwnd c = host.addWindow("", "C");
    host.addWindow("", "Match-y");
    const Hwnd b = host.addWindow("", "B");
    const Hwnd a = host.addWindow("", "Match-a");
    host.first = c;
    host.second = b;
    EXPECT_EQ(findWindowByClass(host, "Match"), a);
    // One query per walk. A search that kept the first answer would climb from c and return y
    // instead of a.
    EXPECT_EQ(host.asked, 2);
}

TEST(SystemActions, SwitchWindowSendsTheFrontWindowToTheBack) {
    Runner r;
    const Hwnd w = r.host.addWindow("Editor");
    r.host.foreground = w;
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; just the
    // z-order changes. Hiding and showing come after the move to the bottom.
    const Log expected = {"SetWindowPos " + hex(w) + " HWND_BOTTOM 0 0 0 0 SWP_NOSIZE|SWP_NOMOVE|SWP_NOACTIVATE",
                          "ShowWindow " + hex(w) + " SW_HIDE", "ShowWindow " + hex(w) + " SW_SHOWNORMAL"};
    EXPECT_EQ(r.run(19), expected);
    EXPECT_EQ(r.host.zOrder.back(), w);
    r.host.foreground = 0;
    EXPECT_EQ(r.run(19), Log{});
}

// The click position packs y into the high word and x into the low word: 200 is 0xc8 and 300 is
// 0x12c, giving 0xc8012c. For 70000 and 65537 the words are 0x1170 and 1.
TEST(SystemActions, TaskListDoubleClickLandsAtTheFourthCorner) {
    struct Case { Point corner; const char* lParam; };
    const Case cases[] = {
        {{300, 200}, "0xc8012c"},
        {{0, 767}, "0x2ff0000"},
        {{-1, -2}, "0xfffeffff"},      // each coordinate cut to 16 bits
        {{70000, 65537}, "0x11170"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "corner " << c.corner.x << "," << c.corner.y);
        Runner r;
        // The cursor and the first corner hold other values, so using either in place of
        // corners[3] would fail the comparison.
        r.host.cursor = {5, 5};
        r.event.corners[0] = {1, 1};
        r.event.corners[3] = c.corner;
        EXPECT_EQ(r.run(20), Log{post(r.host.desktop, "WM_LBUTTONDBLCLK 0x0 ") + c.lParam});
    }
}

TEST(SystemActions, ScreenSaverArmsAndRestartsTheCountdown) {
    Runner r;
    EXPECT_EQ(r.run(25), Log{});
    EXPECT_EQ(r.screenSaverCountdown, 40);
    // Thirty ticks from 40 leave 10. Running the action again sets the countdown back to 40 rather
    // than adding to it.
    for (int i = 0; i < 30; ++i) tickScreenSaver(r.host, r.screenSaverCountdown, r.panel);
    EXPECT_EQ(r.screenSaverCountdown, 10);
    EXPECT_TRUE(r.host.take().empty());
    r.run(25);
    EXPECT_EQ(r.screenSaverCountdown, 40);
}

// Zero means idle. From 2, the first tick leaves 1 silently, the second reaches 0 and sends the
// command, and a third does nothing, so the saver starts once per arming.
TEST(TickScreenSaver, StartsTheSaverOnTheTickThatReachesZero) {
    FakeHost host;
    const Hwnd panel = host.addWindow("ORBITON32");
    int32_t countdown = 0;
    tickScreenSaver(host, countdown, panel);  // idle: left alone
    EXPECT_EQ(countdown, 0);
    countdown = 2;
    tickScreenSaver(host, countdown, panel);
    EXPECT_TRUE(host.take().empty());
    tickScreenSaver(host, countdown, panel);
    EXPECT_EQ(host.take(), Log{"DefWindowProc " + hex(panel) + " WM_SYSCOMMAND SC_SCREENSAVE 0x0"});
    tickScreenSaver(host, countdown, panel);
    EXPECT_EQ(countdown, 0);
    EXPECT_TRUE(host.take().empty());
}

TEST(SystemActions, TaskbarHiddenAndShownInTurn) {
    Runner r;
    EXPECT_EQ(r.run(70), Log{});  // no taskbar
    r.host.addWindow("", "Shell_TrayWndX");  // the class must match whole
    const Hwnd taskbar = r.host.addWindow("", "Shell_TrayWnd", true);
    // The direction follows the taskbar's current visibility, which the fake updates on
    // ShowWindow, so the second run reverses the first.
    EXPECT_EQ(r.run(70), Log{"ShowWindow " + hex(taskbar) + " SW_HIDE"});
    EXPECT_FALSE(r.host.window(taskbar).visible);
    EXPECT_EQ(r.run(70), Log{"ShowWindow " + hex(taskbar) + " SW_SHOWNORMAL"});
    EXPECT_TRUE(r.host.window(taskbar).visible);
}

TEST(SystemActions, StartProgramsClicksTheStartButtonThenTypesP) {
    Runner r;
    EXPECT_EQ(r.run(71), Log{});  // no taskbar
    const Hwnd taskbar = r.host.addWindow("", "Shell_TrayWnd");
    EXPECT_EQ(r.run(71), Log{post(taskbar, "WM_KEYDOWN 'P' 0x500000")});  // no Start button to click
    // The button is looked up as a child of the taskbar. Its click lands at 4,4, packed as
    // 0x40004, and must precede the P key.
    const Hwnd start = r.host.addChild(taskbar, 304, "Button");
    const Log expected = {post(start, "WM_LBUTTONDOWN 0x0 0x40004"), post(start, "WM_LBUTTONUP 0x0 0x40004"),
                          post(taskbar, "WM_KEYDOWN 'P' 0x500000")};
    EXPECT_EQ(r.run(71), expected);
}

TEST(SystemActions, ExitAsksEvenWithoutConfirmationAndOnlyOkExits) {
    struct Case { ActionCode code; const char* prompt; const char* flag; };
    const Case cases[] = {
        {95, "ウインドウズを再起動します\nよろしいですか？", "EWX_REBOOT"},
        {96, "ウインドウズを終了します\nよろしいですか？", "EWX_SHUTDOWN"},
        {97, "ログオフします\nよろしいですか？", "EWX_LOGOFF"},
    };
    for (const Case& c : cases) {
        // Three runs per setting: no queued answer, Cancel, then OK. The box shows up in all of
        // them, whatever the setting.
        for (bool confirm : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "code " << c.code << ", confirm " << confirm);
            Runner r;
            r.model.settings.confirm = confirm;
            EXPECT_EQ(r.run(c.code), Log{r.box(c.prompt)});  // the box closed
            r.host.boxAnswers = {IDCANCEL_};
            EXPECT_EQ(r.run(c.code), Log{r.box(c.prompt)});
            r.host.boxAnswers = {IDOK_};
            EXPECT_EQ(r.run(c.code), (Log{r.box(c.prompt), std::string("ExitWindowsEx ") + c.flag + " 0xffffffff"}));
        }
    }
}

TEST(SystemActions, DestroysEveryUnnamedModifiedEditorWindowAndNoOther) {
    Runner r;
    const std::string title = "秀丸 - (無題)(更新)";
    // Holds when the literal is compiled as Shift-JIS, with two bytes per Japanese character;
    // UTF-8 would give 25. Stops the test early, since the title comparison depends on those
    // bytes.
    ASSERT_EQ(title.size(), 19u);
    // Z-order, top first: exactAbove, longer, [panel], exact1, shorter, exact2.
    const Hwnd exact1 = r.host.addWindow(title, "Hidemaru", true);
    r.host.addWindow("秀丸 - (無題)", "Hidemaru", true);
    const Hwnd exact2 = r.host.addWindow(title, "Hidemaru", true);
    r.host.addWindow(title + " ", "Hidemaru");
    const Hwnd exactAbove = r.host.addWindow(title, "Hidemaru");
    // Order follows the walk: down from the panel through exact1 and exact2, then up to
    // exactAbove. The search goes on after a match, and the longer and shorter titles are passed
    // over because the whole title must be equal.
    const Log expected = {"SendMessage " + hex(exact1) + " WM_DESTROY 0x0 0x0",
                          "SendMessage " + hex(exact2) + " WM_DESTROY 0x0 0x0",
                          "SendMessage " + hex(exactAbove) + " WM_DESTROY 0x0 0x0"};
    EXPECT_EQ(r.run(999), expected);
}

}  // namespace
}  // namespace orbiton
