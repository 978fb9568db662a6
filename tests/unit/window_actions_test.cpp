/*
 * Checks what the action runner does for a numeric action code by running it against a fake
 * desktop that writes calls down as text lines. Windows, z-order, foreground, box answers and CD
 * replies are set up first, then run() takes a code and a parameter and returns the lines that
 * this one call produced. Comparing whole logs catches a wrong order or an extra call as well as a
 * missing one. The title search and the cursor glide, which the named-window actions rely on, are
 * also called directly. Handles exist only once a window is added, so the expected lines are built
 * from them at run time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>

#include "actions/action_runner.h"
#include "actions/window_search.h"
#include "support/fixtures.h"

namespace orbiton {
namespace {

using testing::Desk;
using testing::hex;
using testing::Runner;

// With confirmation on and no answer queued, the box counts as cancelled, so the log holds the
// prompt alone. Codes that act on a parameter show it on a second line, while codes 8 to 11 and 15
// show one fixed line whatever the parameter.
TEST(ActionRunner, PromptsByteForByte) {
    struct Case { ActionCode code; const char* prompt; };
    const Case cases[] = {
        {1, "アプリケーション起動\nP"}, {2, "アプリケーション起動\nP"}, {3, "アプリケーション起動\nP"},
        {4, "アクティベート\nP"}, {5, "アイコン化\nP"}, {6, "最大化\nP"}, {7, "閉じる\nP"},
        {8, "アクティブウインドウを閉じる"}, {9, "アクティブウインドウをアイコン化"},
        {10, "アクティブウインドウを最大化"}, {11, "全てのウインドウをアイコン化"},
        {15, "全てのウインドウをアイコン化"},
        {60, "アイコン->ウインドウ化ｰ>アイコン化\nP"}, {61, "アイコン->最大化ｰ>アイコン化\nP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Runner r;
        r.model.settings.confirm = true;
        const std::vector<std::string> log = r.run(c.code, "P");
        // Cancel: the box and nothing else.
        EXPECT_EQ(log, std::vector<std::string>{r.box(c.prompt)});
    }
    // The length pins the execution character set: two bytes for a full-width character, one for
    // the half-width bar. That gives 8 + 2 + 12 + 1 + 1 + 10 + 1 = 35. In UTF-8 the same literal
    // would be longer, and the prompts would no longer match byte for byte.
    EXPECT_EQ(std::strlen("アイコン->ウインドウ化ｰ>アイコン化\n"), 35u);
}

// The letter takes one byte, so the parameter is exactly 143 bytes long. The prompt is then 20
// bytes of text, the newline and the parameter, 164 in all, and none of it may be cut.
TEST(ActionRunner, WholeParameterUpTo143BytesIsShown) {
    Runner r;
    r.model.settings.confirm = true;
    const std::string param(143, 'z');
    EXPECT_EQ(r.run(1, param.c_str()), std::vector<std::string>{r.box("アプリケーション起動\n" + param)});
}

TEST(ActionRunner, StartsProgramsWithTheirShowState) {
    struct Case { ActionCode code; const char* show; };
    const Case cases[] = {{1, "SW_SHOWNORMAL"}, {2, "SW_MINIMIZE"}, {3, "SW_SHOWMAXIMIZED"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Runner r;
        EXPECT_EQ(r.run(c.code, "notepad.exe a.txt"),
                  std::vector<std::string>{std::string("WinExec ") + c.show + " notepad.exe a.txt"});
    }
    // An empty parameter is not refused: the prompt ends at its newline, and after OK the program
    // start is still called with an empty command line.
    Runner r;
    r.model.settings.confirm = true;
    r.host.boxAnswers = {IDOK_};
    EXPECT_EQ(r.run(1, ""), (std::vector<std::string>{r.box("アプリケーション起動\n"), "WinExec SW_SHOWNORMAL "}));
}

// Confirmation is on, so an empty log also proves that no box is opened for a code without work.
// The user is never asked to confirm something that would then do nothing.
TEST(ActionRunner, CodesWithoutWorkDoNothing) {
    for (ActionCode code : {0, 13, 16, 17, 21, 36, 62, 98, 500, 1000, -1}) {
        SCOPED_TRACE(code);
        Runner r;
        r.model.settings.confirm = true;
        EXPECT_TRUE(r.run(code, "x").empty());
    }
}

// A desk on which every action finds what it acts on: a hidden, minimised
// window titled "P..." below the panel, a window in front above it, the
// Control Panel with its list, the taskbar with its Start button, an unnamed
// modified editor window and a CD that plays track 5. Confirmation is on and
// the box is answered OK.
struct Furnished : Runner {
    // The constructor fills these handles, and the expected-log functions read them after the run
    // to name the windows in their lines.
    Hwnd named = 0, front = 0, controlPanel = 0, list = 0, taskbar = 0, start = 0, editor = 0;
    Furnished() {
        model.settings.confirm = true;
        // One OK is queued, enough for one box. Codes that never ask simply leave it unused.
        host.boxAnswers = {IDOK_};
        named = host.addWindow("P named", "Named", true);
        host.window(named).visible = false;
        // Hidden and minimised together serve two kinds of action: activating has to show the
        // window first because it is hidden, and the toggles 60 and 61 take their opening branch
        // because it is minimised.
        host.window(named).iconic = true;
        // Hidden, so that minimising all passes them by.
        controlPanel = host.addWindow("コントロール パネル", "CtlPanelClass", true);
        host.window(controlPanel).visible = false;
        list = host.addChild(controlPanel, 20);
        editor = host.addWindow("秀丸 - (無題)(更新)", "Hidemaru", true);
        host.window(editor).visible = false;
        taskbar = host.addWindow("", "Shell_TrayWnd", true);
        host.window(taskbar).visible = false;
        start = host.addChild(taskbar, 304, "Button");
        // Added without the flag that places a window below the panel, so it lands above it. It is
        // the one visible window besides the panel, which is why minimising all touches just these
        // two.
        front = host.addWindow("Front", "Front");
        host.foreground = front;
        host.mciReplies["status cdaudio mode"] = "playing";
        // The first field is the track, so skipping forward from here must ask for 06 and skipping
        // back for 04.
        host.mciReplies["status cdaudio position"] = "05:00:00:00";
        // The two corners differ so that the log shows which one an action uses. Code 20 must pick
        // the last: x 300 is 0x12c and y 200 is 0xc8, packed as 0xc8012c, where the first corner
        // would give 0x10001.
        event.corners[0] = {1, 1};
        event.corners[3] = {300, 200};
    }
    static std::string show(Hwnd w, const char* command) { return "ShowWindow " + hex(w) + " " + command; }
    static std::string post(Hwnd w, const std::string& message) { return "PostMessage " + hex(w) + " " + message; }
    std::string mci(const char* command) const { return "MCI " + hex(panel) + " " + command; }
    // The log of a menu command sent as keys: a beep, Alt with the menu letter down and up, then
    // the item letter down with no key-up. The letter's own code sits in bits 16 to 23 of lParam,
    // so 'F' (0x46) gives 0x460000, and the Alt flag, bit 29, makes it 0x20460000.
    std::vector<std::string> menuKeys(char menu, const char* menuLParam, char item, const char* itemLParam) const {
        const std::string m = std::string("'") + menu + "' ", i = std::string("'") + item + "' ";
        return {"MessageBeep MB_OK", post(front, "WM_SYSKEYDOWN " + m + menuLParam),
                post(front, "WM_SYSKEYUP " + m + menuLParam), post(front, "WM_KEYDOWN " + i + itemLParam)};
    }
    // The request block contains pointer-sized fields, so its size follows the build: 32 bytes
    // with 4-byte pointers, 56 with 8-byte ones. The free line names the block allocated last, so
    // this must be called after the run.
    std::vector<std::string> ime(const char* fnc, const char* wParam) const {
        const char* bytes = sizeof(void*) == 4 ? "32" : "56";
        return {std::string("GlobalAlloc GMEM_MOVEABLE|GMEM_DDESHARE ") + bytes,
                "IME " + hex(front) + " fnc=" + fnc + " wParam=" + wParam, "GlobalFree " + hex(host.lastAllocated)};
    }
};

// Runs each code on a newly furnished desk and compares the whole log with the table. A code that
// is not in the table must leave an empty log, so adding an action means adding its entry here.
TEST(ActionRunner, EveryCodeDoesItsOneThingAndNoOtherCodeDoesAnything) {
    using Log = std::vector<std::string>;
    using F = const Furnished&;
    // The query for the open state does not set wParam, so the log shows the fill bytes that the
    // allocated block came with, as many as a pointer has.
    const char* const asAllocated = sizeof(void*) == 4 ? "0xcdcdcdcd" : "0xcdcdcdcdcdcdcdcd";
    // What each code does on the furnished desk, its box first; computed
    // after the run, when the request block's handle is known.
    const std::map<ActionCode, std::function<Log(F)>> does = {
        {1, [](F f) { return Log{f.box("アプリケーション起動\nP"), "WinExec SW_SHOWNORMAL P"}; }},
        {2, [](F f) { return Log{f.box("アプリケーション起動\nP"), "WinExec SW_MINIMIZE P"}; }},
        {3, [](F f) { return Log{f.box("アプリケーション起動\nP"), "WinExec SW_SHOWMAXIMIZED P"}; }},
        {4, [](F f) {
             return Log{f.box("アクティベート\nP"), f.show(f.named, "SW_SHOWNORMAL"), "SetForegroundWindow " + hex(f.named)};
         }},
        {5, [](F f) { return Log{f.box("アイコン化\nP"), f.show(f.named, "SW_MINIMIZE")}; }},
        {6, [](F f) { return Log{f.box("最大化\nP"), f.show(f.named, "SW_SHOWMAXIMIZED")}; }},
        {7, [](F f) { return Log{f.box("閉じる\nP"), f.post(f.named, "WM_CLOSE 0x0 0x0")}; }},
        {8, [](F f) { return Log{f.box("アクティブウインドウを閉じる"), f.post(f.front, "WM_CLOSE 0x0 0x0")}; }},
        {9, [](F f) { return Log{f.box("アクティブウインドウをアイコン化"), f.show(f.front, "SW_MINIMIZE")}; }},
        {10, [](F f) { return Log{f.box("アクティブウインドウを最大化"), f.show(f.front, "SW_SHOWMAXIMIZED")}; }},
        {11, [](F f) {
             // The window in front is minimised as well. Code 15 below differs in just this: it
             // leaves the foreground window alone, so the panel's line is the only one.
             return Log{f.box("全てのウインドウをアイコン化"), f.show(f.panel, "SW_MINIMIZE"), f.show(f.front, "SW_MINIMIZE")};
         }},
        {12, [](F f) { return Log{f.box("ＤＯＳ窓を起動"), "WinExec SW_SHOWNORMAL default.pif"}; }},
        {14, [](F f) { return Log{f.box("コントロールパネルを起動"), "WinExec SW_SHOWNORMAL control.exe"}; }},
        {15, [](F f) { return Log{f.box("全てのウインドウをアイコン化"), f.show(f.panel, "SW_MINIMIZE")}; }},
        {18, [](F f) {  // 'P' - '1' selects item 0x1f
             // The selection is sent, which returns only after the list has handled it, while the
             // Return key is posted and handled later. The item is therefore already selected when
             // the key arrives. The key's lParam holds the code of Return, 0x0d, in bits 16 to 23.
             return Log{f.box("コントロールパネルの指定項目を実行"), "SendMessage " + hex(f.list) + " LB_SETCURSEL 0x1f 0x0",
                        f.post(f.list, "WM_KEYDOWN VK_RETURN 0xd0000"), f.post(f.list, "WM_KEYUP VK_RETURN 0xd0000")};
         }},
        {19, [](F f) {
             // The window goes to the bottom without being moved, sized or activated, and is then
             // hidden and shown again. The order matters, as the log is compared line by line.
             return Log{f.box("ウインドウの切り替え"),
                        "SetWindowPos " + hex(f.front) + " HWND_BOTTOM 0 0 0 0 SWP_NOSIZE|SWP_NOMOVE|SWP_NOACTIVATE",
                        f.show(f.front, "SW_HIDE"), f.show(f.front, "SW_SHOWNORMAL")};
         }},
        {20, [](F f) {
             return Log{f.box("タスクマネージャーを起動"), f.post(f.host.desktop, "WM_LBUTTONDBLCLK 0x0 0xc8012c")};
         }},
        {25, [](F) { return Log{}; }},  // arms the screen saver, checked below
        {30, [](F f) { return f.menuKeys('F', "0x20460000", 'N', "0x4e0000"); }},
        {31, [](F f) { return f.menuKeys('F', "0x20460000", 'O', "0x4f0000"); }},
        {32, [](F f) { return f.menuKeys('F', "0x20460000", 'C', "0x430000"); }},
        {33, [](F f) { return f.menuKeys('F', "0x20460000", 'S', "0x530000"); }},
        {34, [](F f) { return f.menuKeys('F', "0x20460000", 'A', "0x410000"); }},
        {35, [](F f) { return f.menuKeys('F', "0x20460000", 'P', "0x500000"); }},
        {38, [](F f) { return f.menuKeys('E', "0x20450000", 'U', "0x550000"); }},
        {39, [](F f) { return f.menuKeys('E', "0x20450000", 'R', "0x520000"); }},
        {40, [](F f) { return f.menuKeys('E', "0x20450000", 'T', "0x540000"); }},
        {41, [](F f) { return f.menuKeys('E', "0x20450000", 'C', "0x430000"); }},
        {42, [](F f) { return f.menuKeys('E', "0x20450000", 'P', "0x500000"); }},
        {50, [](F f) { return f.ime("IME_SETOPEN", "0x1"); }},
        {51, [](F f) { return f.ime("IME_SETOPEN", "0x0"); }},
        {52, [&](F f) {
             // The toggle asks for the state and then sets it with the same block, so there is one
             // allocation and one free. The second request goes in before the last line, the free.
             // The desk's IME reports closed, hence wParam 1 to open it.
             Log log = f.ime("IME_GETOPEN", asAllocated);
             log.insert(log.end() - 1, "IME " + hex(f.front) + " fnc=IME_SETOPEN wParam=0x1");
             return log;
         }},
        {60, [](F f) { return Log{f.box("アイコン->ウインドウ化ｰ>アイコン化\nP"), f.show(f.named, "SW_SHOWNORMAL")}; }},
        {61, [](F f) { return Log{f.box("アイコン->最大化ｰ>アイコン化\nP"), f.show(f.named, "SW_SHOWMAXIMIZED")}; }},
        {70, [](F f) { return Log{f.show(f.taskbar, "SW_SHOWNORMAL")}; }},
        {71, [](F f) {
             // The click lands at (4, 4) inside the Start button, packed as 0x40004. The
             // parameter's letter then goes to the taskbar as a key, with its code 0x50 in bits 16
             // to 23. No box is opened, although confirmation is on.
             return Log{f.post(f.start, "WM_LBUTTONDOWN 0x0 0x40004"), f.post(f.start, "WM_LBUTTONUP 0x0 0x40004"),
                        f.post(f.taskbar, "WM_KEYDOWN 'P' 0x500000")};
         }},
        {80, [](F f) {
             return Log{f.box("ＣＤを演奏する"), f.mci("open cdaudio"), f.mci("set cdaudio time format tmsf"),
                        f.mci("play cdaudio")};
         }},
        {81, [](F f) { return Log{f.box("ＣＤを停止する"), f.mci("stop cdaudio"), f.mci("close cdaudio")}; }},
        {82, [](F f) {
             // The mode and position are asked before anything changes. From position 05:00:00:00
             // the next track is 06, written with two digits and the other fields at zero.
             return Log{f.box("ＣＤ一曲先に飛ばす"), f.mci("status cdaudio mode"), f.mci("status cdaudio position"),
                        f.mci("set cdaudio time format tmsf"), f.mci("play cdaudio from 06:00:00:00")};
         }},
        {83, [](F f) {
             return Log{f.box("ＣＤ一曲戻す"), f.mci("status cdaudio mode"), f.mci("status cdaudio position"),
                        f.mci("set cdaudio time format tmsf"), f.mci("play cdaudio from 04:00:00:00")};
         }},
        {88, [](F f) { return Log{f.box("ＣＤのふたを閉める"), f.mci("set cdaudio door closed")}; }},
        {89, [](F f) { return Log{f.box("ＣＤのイジェクト"), f.mci("set cdaudio door open")}; }},
        {95, [](F f) {
             return Log{f.box("ウインドウズを再起動します\nよろしいですか？"), "ExitWindowsEx EWX_REBOOT 0xffffffff"};
         }},
        {96, [](F f) {
             return Log{f.box("ウインドウズを終了します\nよろしいですか？"), "ExitWindowsEx EWX_SHUTDOWN 0xffffffff"};
         }},
        {97, [](F f) { return Log{f.box("ログオフします\nよろしいですか？"), "ExitWindowsEx EWX_LOGOFF 0xffffffff"}; }},
        {999, [](F f) { return Log{"SendMessage " + hex(f.editor) + " WM_DESTROY 0x0 0x0"}; }},
    };
    // The extremes and -1000 lie outside the dense range from -1 to 1000 that the loop adds. They
    // would expose a table lookup without a bounds check or arithmetic that wraps.
    std::vector<ActionCode> codes = {INT_MIN, -1000, INT_MAX};
    for (ActionCode code = -1; code <= 1000; ++code) codes.push_back(code);
    for (ActionCode code : codes) {
        SCOPED_TRACE(code);
        // A new desk for each code, because an action changes window states and uses up the queued
        // answer, which would alter what the next code finds.
        Furnished f;
        const Log log = f.run(code, "P");
        const auto it = does.find(code);
        EXPECT_EQ(log, it != does.end() ? it->second(f) : Log{});
        // Arming the screen saver makes no host call, so the log cannot show it. The countdown is
        // checked instead, and it must stay 0 for the other codes.
        EXPECT_EQ(f.screenSaverCountdown, code == 25 ? kScreenSaverDelayTicks : 0);
    }
}

// The search tries the panel itself first, then the windows below it, then those above. An empty
// prefix therefore yields the panel, and "Doc" finds below1 although above1 matches too and stands
// higher.
TEST(FindWindowByTitle, WalkOrderAndPrefixRules) {
    Desk d;
    // Z-order, top first: above2, above1, panel, below1, below2.
    const Hwnd below1 = d.host.addWindow("Doc - Editor", "E", true);
    const Hwnd below2 = d.host.addWindow("Doc - Viewer", "V", true);
    const Hwnd above1 = d.host.addWindow("Doc - Above near", "A");
    const Hwnd above2 = d.host.addWindow("Far above", "A");
    (void)below2;
    ASSERT_EQ(d.host.zOrder[1], above1);
    ASSERT_EQ(d.host.zOrder[0], above2);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "Doc"), below1);  // below before above
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "Doc - A"), above1);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "Far"), above2);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, ""), d.panel);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "ORBITON32"), d.panel);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "doc"), Hwnd{});             // case matters
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "Doc - Editor+"), Hwnd{});   // title shorter than prefix
}

// The title is 100 bytes long, but a prefix of 80 already fails: what is read ends after 79 bytes,
// so the 80th has nothing to match.
TEST(FindWindowByTitle, OnlySeventyNineBytesOfTitleAreRead) {
    Desk d;
    const std::string title(100, 't');
    const Hwnd w = d.host.addWindow(title, "T", true);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, std::string(79, 't').c_str()), w);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, std::string(80, 't').c_str()), Hwnd{});
}

// Codes 60 and 61 toggle on the minimised state alone. A minimised window is opened, normal or
// maximised according to the code, and one that is not minimised is minimised, even if it was
// maximised. A title that no window has leaves the log empty.
TEST(ActionRunner, NamedWindowActions) {
    struct Case {
        ActionCode code;
        bool iconic, maximized;
        std::vector<std::string> (*expected)(Hwnd);
    };
    const Case cases[] = {
        {5, false, false, [](Hwnd w) { return std::vector<std::string>{"ShowWindow " + hex(w) + " SW_MINIMIZE"}; }},
        {6, false, false, [](Hwnd w) { return std::vector<std::string>{"ShowWindow " + hex(w) + " SW_SHOWMAXIMIZED"}; }},
        {7, false, false,
         [](Hwnd w) { return std::vector<std::string>{"PostMessage " + hex(w) + " WM_CLOSE 0x0 0x0"}; }},
        {60, true, false, [](Hwnd w) { return std::vector<std::string>{"ShowWindow " + hex(w) + " SW_SHOWNORMAL"}; }},
        {60, false, true, [](Hwnd w) { return std::vector<std::string>{"ShowWindow " + hex(w) + " SW_MINIMIZE"}; }},
        {61, true, false, [](Hwnd w) { return std::vector<std::string>{"ShowWindow " + hex(w) + " SW_SHOWMAXIMIZED"}; }},
        {61, false, false, [](Hwnd w) { return std::vector<std::string>{"ShowWindow " + hex(w) + " SW_MINIMIZE"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << (c.iconic ? ", iconic" : "")
                                           << (c.maximized ? ", maximized" : ""));
        Runner r;
        const Hwnd w = r.host.addWindow("Target window", "T", true);
        r.host.window(w).iconic = c.iconic;
        r.host.window(w).maximized = c.maximized;
        EXPECT_EQ(r.run(c.code, "Target"), c.expected(w));
        EXPECT_TRUE(r.run(c.code, "Missing").empty());
    }
}

// The empty prefix matches the first window searched, the panel, so code 5 without a parameter
// minimises the program's own window.
TEST(ActionRunner, EmptyTitleMinimisesThePanel) {
    Runner r;
    EXPECT_EQ(r.run(5, ""), std::vector<std::string>{"ShowWindow " + hex(r.panel) + " SW_MINIMIZE"});
}

// Visibility alone decides whether the window is shown first. A minimised window that is still
// visible just gets the foreground and stays minimised.
TEST(ActionRunner, ActivateShowsOnlyHiddenWindowsAndGlidesWithTheUtility) {
    Runner r;
    const Hwnd w = r.host.addWindow("Mail", "M", true);
    r.host.window(w).iconic = true;  // minimised but visible: not restored
    EXPECT_EQ(r.run(4, "Mail"), std::vector<std::string>{"SetForegroundWindow " + hex(w)});
    EXPECT_EQ(r.host.foreground, w);

    r.host.window(w).visible = false;
    EXPECT_EQ(r.run(4, "Mail"),
              (std::vector<std::string>{"ShowWindow " + hex(w) + " SW_SHOWNORMAL", "SetForegroundWindow " + hex(w)}));

    // With the focus utility running the cursor follows: 51 steps and the final move.
    r.host.addWindow("X-Active 2.0", "XA", true);
    r.host.window(w).rect = {300, 200, 600, 400};
    r.host.cursor = {100, 100};
    const std::vector<std::string> log = r.run(4, "Mail");
    // One line for the foreground, 51 for the steps and one for the final move. The target is the
    // window's corner plus 4, (304, 204). From (100, 100), 51 steps of (4, 2) reach (304, 202),
    // and the last move makes up the 2 pixels lost to truncation.
    ASSERT_EQ(log.size(), 1u + 51u + 1u);
    EXPECT_EQ(log[1], "SetCursorPos 104 102");   // steps (204 / 50, 104 / 50) = (4, 2)
    EXPECT_EQ(log[51], "SetCursorPos 304 202");
    EXPECT_EQ(log[52], "SetCursorPos 304 204");
}

// Truncation shows best with a negative distance: -96 / 50 is -1, where rounding down would give
// -2. After 51 steps the cursor is at 110 - 51 = 59, and the final move jumps the remaining 45
// pixels to 14. Steps of 0 are still made, so the log has 52 lines in both cases.
TEST(GlideCursor, StepsTruncateTowardZero) {
    struct Case { Point from; Rect rect; Point firstStep, lastStep; };
    const Case cases[] = {
        // Already at the corner plus 4: steps of 0.
        {{14, 24}, {10, 20, 50, 50}, {14, 24}, {14, 24}},
        // 100 pixels right of the left edge: stepX = -96 / 50 = -1.
        {{110, 24}, {10, 20, 50, 50}, {109, 24}, {59, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from.x << "," << c.from.y);
        testing::FakeHost host;
        const Hwnd w = host.addWindow("W");
        host.window(w).rect = c.rect;
        host.cursor = c.from;
        glideCursorToWindow(host, w);
        ASSERT_EQ(host.log.size(), 52u);
        EXPECT_EQ(host.log[0], "SetCursorPos " + std::to_string(c.firstStep.x) + " " + std::to_string(c.firstStep.y));
        EXPECT_EQ(host.log[50], "SetCursorPos " + std::to_string(c.lastStep.x) + " " + std::to_string(c.lastStep.y));
        EXPECT_EQ(host.log[51], "SetCursorPos " + std::to_string(c.rect.left + 4) + " " + std::to_string(c.rect.top + 4));
    }
}

TEST(ActionRunner, ForegroundActionsActOnTheWindowInFrontAfterTheBox) {
    struct Case { ActionCode code; std::string (*expected)(Hwnd); };
    const Case cases[] = {
        {8, [](Hwnd w) { return "PostMessage " + hex(w) + " WM_CLOSE 0x0 0x0"; }},
        {9, [](Hwnd w) { return "ShowWindow " + hex(w) + " SW_MINIMIZE"; }},
        {10, [](Hwnd w) { return "ShowWindow " + hex(w) + " SW_SHOWMAXIMIZED"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Runner r;
        r.model.settings.confirm = true;
        const Hwnd before = r.host.addWindow("Before");
        const Hwnd after = r.host.addWindow("After");
        r.host.foreground = before;
        r.host.boxAnswers = {IDOK_};
        // The foreground changes while the box is open. An action that picked its window before
        // asking would act on the first one; the expected line names the second, so the lookup
        // must come after the answer.
        r.host.whileBoxOpen = [&] { r.host.foreground = after; };
        const std::vector<std::string> log = r.run(c.code);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1], c.expected(after));

        r.host.foreground = 0;  // nothing in front: nothing to act on
        // Confirmation is switched off so that no box line appears and the empty log speaks for
        // the action alone.
        r.model.settings.confirm = false;
        EXPECT_TRUE(r.run(c.code).empty());
    }
}

// The walk passes over owned, hidden, disabled and already minimised windows. Both codes begin
// with the panel. Code 11 also minimises the foreground window, and its line comes last although
// that window stands above the panel.
TEST(ActionRunner, MinimiseAllSkipsWhatItMust) {
    for (ActionCode code : {11, 15}) {
        SCOPED_TRACE(code);
        Runner r;
        // Top first: popup (owned), fg, [panel], normal, hidden, disabled, iconic.
        const Hwnd normal = r.host.addWindow("normal", "N", true);
        const Hwnd hidden = r.host.addWindow("hidden", "N", true);
        const Hwnd disabled = r.host.addWindow("disabled", "N", true);
        const Hwnd iconic = r.host.addWindow("iconic", "N", true);
        const Hwnd fg = r.host.addWindow("fg", "N");
        const Hwnd popup = r.host.addWindow("popup", "N");
        r.host.window(hidden).visible = false;
        r.host.window(disabled).enabled = false;
        r.host.window(iconic).iconic = true;
        r.host.window(popup).parent = normal;
        r.host.foreground = fg;
        std::vector<std::string> expected = {"ShowWindow " + hex(r.panel) + " SW_MINIMIZE",
                                             "ShowWindow " + hex(normal) + " SW_MINIMIZE"};
        if (code == 11) expected.push_back("ShowWindow " + hex(fg) + " SW_MINIMIZE");
        EXPECT_EQ(r.run(code), expected);
    }
}

TEST(ActionRunner, KeepForegroundIsQueriedForEveryWindow) {
    // The foreground moves during the walk: code 15 keeps whichever window is
    // in front when its turn comes, not the one in front when the walk began.
    Runner r;
    const Hwnd a = r.host.addWindow("a", "N", true);
    const Hwnd b = r.host.addWindow("b", "N", true);
    r.host.foreground = a;
    // The hook fires while the panel, the first window, is being minimised, and moves the
    // foreground from a to b. When a's turn comes it is no longer in front and is minimised, while
    // b is kept. A foreground remembered from the start would give the reverse: a kept and b
    // minimised.
    r.host.onShowWindow = [&](Hwnd w, int) {
        if (w == r.panel) r.host.foreground = b;
    };
    EXPECT_EQ(r.run(15), (std::vector<std::string>{"ShowWindow " + hex(r.panel) + " SW_MINIMIZE",
                                                "ShowWindow " + hex(a) + " SW_MINIMIZE"}));
}

}  // namespace
}  // namespace orbiton
