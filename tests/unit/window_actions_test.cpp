#include <gtest/gtest.h>

#include <cstring>

#include "actions/action_runner.h"
#include "support/fixtures.h"

namespace orbiton {
namespace {

using testing::Desk;
using testing::hex;
using testing::Runner;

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
    EXPECT_EQ(std::strlen("アイコン->ウインドウ化ｰ>アイコン化\n"), 35u);
}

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
    Runner r;
    r.model.settings.confirm = true;
    r.host.boxAnswers = {IDOK_};
    EXPECT_EQ(r.run(1, ""), (std::vector<std::string>{r.box("アプリケーション起動\n"), "WinExec SW_SHOWNORMAL "}));
}

TEST(ActionRunner, CodesWithoutWorkDoNothing) {
    for (ActionCode code : {0, 13, 16, 17, 21, 36, 62, 98, 500, 1000, -1}) {
        SCOPED_TRACE(code);
        Runner r;
        r.model.settings.confirm = true;
        EXPECT_TRUE(r.run(code, "x").empty());
    }
}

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
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "doc"), 0u);             // case matters
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, "Doc - Editor+"), 0u);   // title shorter than prefix
}

TEST(FindWindowByTitle, OnlySeventyNineBytesOfTitleAreRead) {
    Desk d;
    const std::string title(100, 't');
    const Hwnd w = d.host.addWindow(title, "T", true);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, std::string(79, 't').c_str()), w);
    EXPECT_EQ(findWindowByTitle(d.host, d.panel, std::string(80, 't').c_str()), 0u);
}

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

TEST(ActionRunner, EmptyTitleMinimisesThePanel) {
    Runner r;
    EXPECT_EQ(r.run(5, ""), std::vector<std::string>{"ShowWindow " + hex(r.panel) + " SW_MINIMIZE"});
}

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
    ASSERT_EQ(log.size(), 1u + 51u + 1u);
    EXPECT_EQ(log[1], "SetCursorPos 104 102");   // steps (204 / 50, 104 / 50) = (4, 2)
    EXPECT_EQ(log[51], "SetCursorPos 304 202");
    EXPECT_EQ(log[52], "SetCursorPos 304 204");
}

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
        r.host.whileBoxOpen = [&] { r.host.foreground = after; };
        const std::vector<std::string> log = r.run(c.code);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1], c.expected(after));

        r.host.foreground = 0;  // nothing in front: nothing to act on
        r.model.settings.confirm = false;
        EXPECT_TRUE(r.run(c.code).empty());
    }
}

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
    r.host.onShowWindow = [&](Hwnd w, int) {
        if (w == r.panel) r.host.foreground = b;
    };
    EXPECT_EQ(r.run(15), (std::vector<std::string>{"ShowWindow " + hex(r.panel) + " SW_MINIMIZE",
                                                "ShowWindow " + hex(a) + " SW_MINIMIZE"}));
}

}  // namespace
}  // namespace orbiton
