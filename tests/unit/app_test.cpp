#include <gtest/gtest.h>

#include <algorithm>

#include "shell/app.h"
#include "support/fixtures.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;

struct Program {
    FakeHost host;
    App app{host};
    Program() { host.setRegistryText("Software\\ORBITON\\ORBITON", "iniset", "1"); }
    bool start(int show = 1) { return startUp(app, Hinstance{0x400000}, nullptr, show); }
    intptr_t tick() { return panelProc(&app, app.panel, WM_TIMER_, kTickTimerId, 0); }
    // A minimised panel keeps its activity dot still, so that a tick's log is
    // the tracker's alone; detection goes on as usual.
    void minimise() { host.window(app.panel).iconic = true; }
};

bool contains(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(StartUp, RefusesWin32sWithoutTouchingTheRegistry) {
    FakeHost host;
    host.platformId = VER_PLATFORM_WIN32s_;
    App app(host);
    EXPECT_EQ(runProgram(app, Hinstance{0x400000}, nullptr, 1), 0);
    const std::vector<std::string> expected = {
        "GetVersionEx", "MessageBeep MB_OK",
        "MessageBox 0x0 ORBITON MB_ICONERROR このバージョンのWindowsでは動作しません。"};
    EXPECT_EQ(host.log, expected);
    EXPECT_FALSE(host.hasKey("Software\\ORBITON"));
}

TEST(StartUp, StepsInOrder) {
    Program p;
    p.host.systemMetrics[SM_CYCAPTION_] = 19;
    ASSERT_TRUE(p.start(5));
    const Hwnd panel = p.app.panel;
    ASSERT_NE(panel, Hwnd{});
    const std::vector<std::string> expected = {
        "GetVersionEx",
        "LoadIcon 101",
        "LoadIcon 110",
        "RegisterClass ORBITON32 CS_HREDRAW|CS_VREDRAW icon=" + hex(0x1000 + 101),
        "CreateWindowEx 0x0 ORBITON32 ORBITON32 WS_VISIBLE|WS_BORDER|WS_SYSMENU|WS_MINIMIZEBOX CW_USEDEFAULT CW_USEDEFAULT 200 119 0x0",
        "LoadBitmap 105",
        "SetTimer " + hex(panel) + " 1 50",
        "ShowWindow " + hex(panel) + " SW_SHOW",
        "UpdateWindow " + hex(panel),
    };
    EXPECT_EQ(p.host.log, expected);  // no MCI command with an empty wave file
    EXPECT_EQ(p.app.screenCentre, (Point{320, 240}));
    EXPECT_EQ(p.app.platform, Platform::WindowsNT);
    EXPECT_EQ(p.app.pause.currentIcon(), p.app.pause.activeIcon);
    EXPECT_EQ(p.app.runner.panel, panel);
}

TEST(StartUp, FirstRunWritesPresetsBeforeTheWindowExists) {
    FakeHost host;
    App app(host);
    ASSERT_TRUE(startUp(app, Hinstance{0x400000}, nullptr, 1));
    EXPECT_EQ(host.registryText("Software\\ORBITON\\D0R", "D0"), "1,notepad.exe");
    EXPECT_EQ(app.model.gestures[0].slots[0].code, 1);
}

TEST(StartUp, WaveFileIsOpenedQuoted) {
    Program p;
    p.host.setRegistryText("Software\\ORBITON\\ORBITON", "wave", "C:\\Windows\\Media\\The Chord.wav");
    ASSERT_TRUE(p.start());
    EXPECT_TRUE(contains(p.host.log, "MCI " + hex(p.app.panel) + " open \"C:\\Windows\\Media\\The Chord.wav\" alias wa"));
}

TEST(StartUp, WaveFileIsQuotedOnlyWhenNotQuotedAlready) {
    struct Case { const char* stored; const char* opened; };
    const Case cases[] = {
        {"C:\\ding.wav", "open \"C:\\ding.wav\" alias wa"},
        {"\"C:\\My Sounds\\ding.wav\"", "open \"C:\\My Sounds\\ding.wav\" alias wa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Program p;
        p.host.setRegistryText("Software\\ORBITON\\ORBITON", "wave", c.stored);
        ASSERT_TRUE(p.start());
        std::vector<std::string> mci;
        for (const std::string& line : p.host.log)
            if (line.rfind("MCI ", 0) == 0) mci.push_back(line);
        EXPECT_EQ(mci, std::vector<std::string>{"MCI " + hex(p.app.panel) + " " + c.opened});
    }
}

TEST(StartUp, ScreenCentreTruncates) {
    Program p;
    p.host.systemMetrics[SM_CXSCREEN_] = 1023;
    p.host.systemMetrics[SM_CYSCREEN_] = 767;
    ASSERT_TRUE(p.start());
    EXPECT_EQ(p.app.screenCentre, (Point{511, 383}));
}

TEST(StartUp, PreviousInstanceSkipsClassRegistration) {
    Program p;
    // A previous instance means the class exists already; the fake only knows
    // registered classes, so no window is created either.
    ASSERT_TRUE(startUp(p.app, Hinstance{0x400000}, Hinstance{0x300000}, 1));
    for (const std::string& line : p.host.log) EXPECT_NE(line.rfind("RegisterClass", 0), 0u) << line;
}

TEST(Tick, ReturnsZeroOnlyWhenTheCursorMoved) {
    Program p;
    ASSERT_TRUE(p.start());
    p.minimise();
    p.host.take();
    p.host.cursor = {500, 300};
    EXPECT_EQ(p.tick(), 0);
    EXPECT_TRUE(p.host.take().empty());
    EXPECT_EQ(p.tick(), 0);  // DefWindowProc's answer, but through it
    EXPECT_EQ(p.host.take(), std::vector<std::string>{"DefWindowProc " + hex(p.app.panel) + " WM_TIMER 0x1 0x0"});
}

TEST(Tick, CursorThatCannotBeReadCountsAsNotMoved) {
    Program p;
    ASSERT_TRUE(p.start());
    p.minimise();
    p.host.cursor = {500, 300};
    p.tick();
    p.host.cursor = {510, 310};
    p.tick();
    ASSERT_NE(p.app.tracker.state, 0);
    p.host.take();
    p.host.cursorFails = true;
    p.tick();
    EXPECT_EQ(p.app.tracker.state, 0);
    EXPECT_EQ(p.app.tracker.previous, (Point{510, 310}));
    EXPECT_EQ(p.host.take().size(), 1u);  // handed to DefWindowProc
}

TEST(Tick, CircleRunsTheAssignedAction) {
    Program p;
    p.host.setRegistryText("Software\\ORBITON\\D0R", "D0", "1,notepad.exe");
    ASSERT_TRUE(p.start());
    p.minimise();
    p.host.take();
    p.app.tracker.previous = testing::workedExample().previous;
    for (Point s : testing::workedExample().samples()) {
        p.host.cursor = s;
        p.tick();
    }
    EXPECT_EQ(p.host.take(), std::vector<std::string>{"WinExec SW_SHOWNORMAL notepad.exe"});
}

TEST(Tick, ReloadKeepsTheTimerButDerivesTheTimeoutAnew) {
    Program p;
    ASSERT_TRUE(p.start());
    p.host.setRegistryText("Software\\ORBITON\\ORBITON", "timer", "100");
    p.host.take();
    p.app.store.load();
    EXPECT_EQ(p.app.model.settings.timeoutTicks, 10);
    EXPECT_EQ(p.app.tickPeriodMs, 50u);
    for (const std::string& line : p.host.take()) EXPECT_EQ(line.find("SetTimer"), std::string::npos) << line;
}

struct ScreenSaver : Program {
    ScreenSaver() {
        start();
        host.cursor = {500, 300};
        tick();  // the cursor settles: later ticks see no motion
    }
    std::string saverLine() const { return "DefWindowProc " + hex(app.panel) + " WM_SYSCOMMAND SC_SCREENSAVE 0x0"; }
    // Runs n ticks; returns the 1-based ticks on which the saver was started.
    std::vector<int> ticks(int n) {
        std::vector<int> started;
        for (int i = 1; i <= n; ++i) {
            host.take();
            tick();
            if (contains(host.log, saverLine())) started.push_back(i);
        }
        return started;
    }
    void arm() {
        ActionSlot slot;
        testing::setSlot(slot, 25);
        app.runner.run(slot, GestureEvent{});
    }
};

TEST(Tick, ScreenSaverStartsOnTheFortiethTick) {
    ScreenSaver s;
    EXPECT_TRUE(s.ticks(50).empty());  // idle
    s.arm();
    EXPECT_EQ(s.ticks(60), std::vector<int>{40});
    EXPECT_EQ(s.app.screenSaverCountdown, 0);
}

TEST(Tick, RepeatingTheActionRestartsTheCount) {
    ScreenSaver s;
    s.arm();
    EXPECT_TRUE(s.ticks(30).empty());
    s.arm();
    EXPECT_EQ(s.ticks(60), std::vector<int>{40});
}

TEST(Tick, CountdownRunsWhilePausedAndComesFirst) {
    ScreenSaver s;
    s.app.pause.paused = true;
    s.arm();
    EXPECT_TRUE(s.ticks(39).empty());
    s.host.take();
    s.tick();
    // The saver is started before the paused tick ends in default processing.
    EXPECT_EQ(s.host.take(), (std::vector<std::string>{s.saverLine(), "DefWindowProc " + hex(s.app.panel) + " WM_TIMER 0x1 0x0"}));
}

TEST(Shutdown, DestroyStopsTheTimerFreesTheFaceAndEndsTheLoop) {
    Program p;
    ASSERT_TRUE(p.start());
    p.host.take();
    p.host.queue.push_back({p.app.panel, WM_DESTROY_, 0, 0, 0, {}});
    EXPECT_EQ(runMessageLoop(p.app), 0);
    const std::vector<std::string> expected = {"KillTimer " + hex(p.app.panel) + " 1",
                                               "DeleteObject " + hex(p.app.panelBitmap), "PostQuitMessage 0"};
    EXPECT_EQ(p.host.take(), expected);
}

TEST(PanelProc, PaintCopiesTheFaceAndErasesNothing) {
    Program p;
    ASSERT_TRUE(p.start());
    p.host.take();
    EXPECT_EQ(panelProc(&p.app, p.app.panel, WM_PAINT_, 0, 0), 0);
    const std::string panel = hex(p.app.panel);
    const std::vector<std::string> expected = {
        "BeginPaint " + panel,
        "CreateCompatibleDC 0xd0",
        "SelectObject 0xd1 " + hex(p.app.panelBitmap),
        "BitBlt 0xd0 0 0 199 99 0xd1 0 0 SRCCOPY",
        "SelectObject 0xd1 0xb0",
        "DeleteDC 0xd1",
        "EndPaint " + panel,
    };
    EXPECT_EQ(p.host.take(), expected);
    EXPECT_EQ(panelProc(&p.app, p.app.panel, WM_ERASEBKGND_, 0xD0, 0), 0);
    EXPECT_TRUE(p.host.take().empty());
}

TEST(PanelProc, OtherMessagesGoToDefaultProcessing) {
    Program p;
    ASSERT_TRUE(p.start());
    p.host.take();
    panelProc(&p.app, p.app.panel, WM_CLOSE_, 0, 0);
    EXPECT_EQ(p.host.take(), std::vector<std::string>{"DefWindowProc " + hex(p.app.panel) + " WM_CLOSE 0x0 0x0"});
}

}  // namespace
}  // namespace orbiton
