/*
 * Runs the whole program against a fake desktop and checks it by the platform calls it logs. A
 * StartedProgram seeds the host and goes through start-up, whose calls end up in startLog; a test
 * then sends ticks or messages and reads the calls made since with host.take(), which also empties
 * the log. Because that log accumulates, a test that wants the calls of one step has to take the
 * earlier ones first. The expected lists are compared whole, so an extra call or another order
 * fails as well.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/app.h"
#include "support/fixtures.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using testing::installed;
using testing::StartedProgram;

// An installed program, started; seed arranges more of the desktop first.
StartedProgram::Seeder installedWith(const StartedProgram::Seeder& seed) {
    // Captured by value, because the returned seeder is used after the parameter is gone. The seed
    // runs after installed, so its values replace the installed ones.
    return [seed](FakeHost& host) {
        installed(host);
        seed(host);
    };
}

bool contains(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(StartUp, RefusesWin32sWithoutTouchingTheRegistry) {
    FakeHost host;
    host.platformId = VER_PLATFORM_WIN32s_;
    App app(host);
    // The host is not seeded here, so a key found afterwards could only come from the program
    // itself. The refusal ends with exit code 0 after the version query, the beep and the message
    // box.
    EXPECT_EQ(runProgram(app, testing::kProgramInstance, nullptr, 1), 0);
    const std::vector<std::string> expected = {
        "GetVersionEx", "MessageBeep MB_OK",
        "MessageBox 0x0 ORBITON MB_ICONERROR このバージョンのWindowsでは動作しません。"};
    EXPECT_EQ(host.log, expected);
    EXPECT_FALSE(host.hasKey("Software\\ORBITON"));
}

TEST(StartUp, StepsInOrder) {
    // The caption height of 19 shows up in the window height below: 100 + 19 = 119. The show
    // command 5 is SW_SHOW and is passed on to ShowWindow.
    StartedProgram p(installedWith([](FakeHost& host) { host.systemMetrics[SM_CYCAPTION_] = 19; }), testing::Start(5));
    ASSERT_TRUE(p.started);
    const Hwnd panel = p.panel();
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
    EXPECT_EQ(p.startLog, expected);  // no MCI command with an empty wave file
    EXPECT_EQ(p.app.startup.screenCentre, (Point{320, 240}));
    EXPECT_EQ(p.app.startup.platform, Platform::WindowsNT);
    EXPECT_EQ(p.app.pause.currentIcon(), p.app.startup.icons.active);
    EXPECT_EQ(p.app.runner.panel, panel);
}

TEST(StartUp, FirstRunWritesPresetsBeforeTheWindowExists) {
    // No seeder, hence no stored settings: this is what makes it a first run.
    StartedProgram p;
    ASSERT_TRUE(p.started);
    EXPECT_EQ(p.host.registryText("Software\\ORBITON\\D0R", "D0"), "1,notepad.exe");
    // The presets are not just written: the model already holds the action code 1 from
    // "1,notepad.exe".
    EXPECT_EQ(p.app.model.gestures[0].slots[0].code, 1);
}

TEST(StartUp, WaveFileIsOpenedQuoted) {
    StartedProgram p(installedWith([](FakeHost& host) {
        host.setRegistryText("Software\\ORBITON\\ORBITON", "wave", "C:\\Windows\\Media\\The Chord.wav");
    }));
    ASSERT_TRUE(p.started);
    // The path contains a space, so MCI would split it without the quotes. The command carries the
    // panel's handle, so it can be sent only once the window exists.
    EXPECT_TRUE(contains(p.startLog, "MCI " + hex(p.panel()) + " open \"C:\\Windows\\Media\\The Chord.wav\" alias wa"));
}

TEST(StartUp, WaveFileIsQuotedOnlyWhenNotQuotedAlready) {
    struct Case { const char* stored; const char* opened; };
    const Case cases[] = {
        {"C:\\ding.wav", "open \"C:\\ding.wav\" alias wa"},
        {"\"C:\\My Sounds\\ding.wav\"", "open \"C:\\My Sounds\\ding.wav\" alias wa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The wave file is opened during start-up, so each case needs a program of its own.
        StartedProgram p(installedWith([&c](FakeHost& host) { host.setRegistryText("Software\\ORBITON\\ORBITON", "wave", c.stored); }));
        ASSERT_TRUE(p.started);
        std::vector<std::string> mci;
        for (const std::string& line : p.startLog)
            if (line.rfind("MCI ", 0) == 0) mci.push_back(line);
        // Comparing the whole list also proves that a single MCI command was sent.
        EXPECT_EQ(mci, std::vector<std::string>{"MCI " + hex(p.panel()) + " " + c.opened});
    }
}

TEST(StartUp, ScreenCentreTruncates) {
    StartedProgram p(installedWith([](FakeHost& host) {
        host.systemMetrics[SM_CXSCREEN_] = 1023;
        host.systemMetrics[SM_CYSCREEN_] = 767;
    }));
    ASSERT_TRUE(p.started);
    // 1023 / 2 and 767 / 2, both rounded down.
    EXPECT_EQ(p.app.startup.screenCentre, (Point{511, 383}));
}

TEST(StartUp, PreviousInstanceSkipsClassRegistration) {
    // A previous instance means the class exists already; the fake only knows
    // registered classes, so no window is created either.
    StartedProgram p(installed, testing::Start(SW_SHOWNORMAL_, Hinstance{0x300000}));
    ASSERT_TRUE(p.started);
    // rfind with position 0 is a prefix test: it gives 0 only if the line begins with the text.
    for (const std::string& line : p.startLog) EXPECT_NE(line.rfind("RegisterClass", 0), 0u) << line;
}

TEST(Tick, ReturnsZeroOnlyWhenTheCursorMoved) {
    StartedProgram p(installed);
    ASSERT_TRUE(p.started);
    p.minimise();
    p.host.cursor = {500, 300};
    EXPECT_EQ(p.tick(), 0);
    // Both ticks return 0, so the log is what tells them apart: a tick with motion makes no
    // platform call here, one without motion goes to DefWindowProc.
    EXPECT_TRUE(p.host.take().empty());
    EXPECT_EQ(p.tick(), 0);  // DefWindowProc's answer, but through it
    EXPECT_EQ(p.host.take(), std::vector<std::string>{"DefWindowProc " + hex(p.panel()) + " WM_TIMER 0x1 0x0"});
}

TEST(Tick, CursorThatCannotBeReadCountsAsNotMoved) {
    StartedProgram p(installed);
    ASSERT_TRUE(p.started);
    p.minimise();
    p.host.cursor = {500, 300};
    p.tick();
    p.host.cursor = {510, 310};
    p.tick();
    // A chain must be under way, or the state of 0 after the failed read would prove nothing.
    ASSERT_NE(p.app.tracker.state, 0);
    p.host.take();
    p.host.cursorFails = true;
    p.tick();
    EXPECT_EQ(p.app.tracker.state, 0);
    // The last position that could be read is kept, so the next motion is measured from there and
    // not from a made-up point.
    EXPECT_EQ(p.app.tracker.previous, (Point{510, 310}));
    EXPECT_EQ(p.host.take().size(), 1u);  // handed to DefWindowProc
}

TEST(Tick, CircleRunsTheAssignedAction) {
    StartedProgram p(installedWith([](FakeHost& host) { host.setRegistryText("Software\\ORBITON\\D0R", "D0", "1,notepad.exe"); }));
    ASSERT_TRUE(p.started);
    p.minimise();
    // The first motion is measured from this point; with another one the chain could start in a
    // different direction.
    p.app.tracker.previous = testing::workedExample().previous;
    for (Point s : testing::workedExample().samples()) {
        p.host.cursor = s;
        p.tick();
    }
    // No DefWindowProc line appears, so every sample of the circle counted as motion.
    EXPECT_EQ(p.host.take(), std::vector<std::string>{"WinExec SW_SHOWNORMAL notepad.exe"});
}

TEST(Tick, ReloadKeepsTheTimerButDerivesTheTimeoutAnew) {
    StartedProgram p(installed);
    ASSERT_TRUE(p.started);
    p.host.setRegistryText("Software\\ORBITON\\ORBITON", "timer", "100");
    p.app.store.load();
    // Only the model follows the reload: a stored timer of 100 becomes 10 timeout ticks, while the
    // running timer stays at 50 ms and SetTimer is not called again.
    EXPECT_EQ(p.app.model.settings.timeoutTicks, 10);
    EXPECT_EQ(p.app.startup.tickPeriodMs, 50u);
    for (const std::string& line : p.host.take()) EXPECT_EQ(line.find("SetTimer"), std::string::npos) << line;
}

// A started program with a resting cursor, so that ticks can be counted without any circle being
// tracked. Arming runs action 25 directly through the runner; the count then goes down by ticks
// alone.
struct ScreenSaver : StartedProgram {
    ScreenSaver() : StartedProgram(installed) {
        host.cursor = {500, 300};
        tick();  // the cursor settles: later ticks see no motion
    }
    std::string saverLine() const { return "DefWindowProc " + hex(panel()) + " WM_SYSCOMMAND SC_SCREENSAVE 0x0"; }
    // Runs n ticks; returns the 1-based ticks on which the saver was started.
    std::vector<int> ticks(int n) {
        std::vector<int> started;
        for (int i = 1; i <= n; ++i) {
            // Emptied before each tick, so that a saver line found afterwards belongs to this
            // tick.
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
    // Running on to 60 shows that the saver starts once and that the count does not begin again by
    // itself.
    EXPECT_EQ(s.ticks(60), std::vector<int>{40});
    EXPECT_EQ(s.app.screenSaverCountdown, 0);
}

TEST(Tick, RepeatingTheActionRestartsTheCount) {
    ScreenSaver s;
    s.arm();
    EXPECT_TRUE(s.ticks(30).empty());
    s.arm();
    // Had the first count gone on, the saver would have started on tick 10 of this run, 30 + 10 =
    // 40.
    EXPECT_EQ(s.ticks(60), std::vector<int>{40});
}

TEST(Tick, CountdownRunsWhilePausedAndComesFirst) {
    ScreenSaver s;
    s.app.pause.paused = true;
    s.arm();
    EXPECT_TRUE(s.ticks(39).empty());
    // Drops the calls of the first 39 ticks, leaving those of the fortieth to be compared in
    // order.
    s.host.take();
    s.tick();
    // The saver is started before the paused tick ends in default processing.
    EXPECT_EQ(s.host.take(), (std::vector<std::string>{s.saverLine(), "DefWindowProc " + hex(s.panel()) + " WM_TIMER 0x1 0x0"}));
}

TEST(Shutdown, DestroyStopsTheTimerFreesTheFaceAndEndsTheLoop) {
    StartedProgram p(installed);
    ASSERT_TRUE(p.started);
    p.host.queue.push_back({p.panel(), WM_DESTROY_, 0, 0, 0, {}});
    // The loop returns because handling WM_DESTROY posts the quit message; its exit code 0 is the
    // result. The timer killed is number 1, the one set at start-up.
    EXPECT_EQ(runMessageLoop(p.app), 0);
    const std::vector<std::string> expected = {"KillTimer " + hex(p.panel()) + " 1",
                                               "DeleteObject " + hex(p.app.startup.face), "PostQuitMessage 0"};
    EXPECT_EQ(p.host.take(), expected);
}

TEST(PanelProc, PaintCopiesTheFaceAndErasesNothing) {
    StartedProgram p(installed);
    ASSERT_TRUE(p.started);
    EXPECT_EQ(p.send(WM_PAINT_, 0, 0), 0);
    const std::string panel = hex(p.panel());
    // The face is drawn through a memory DC. The bitmap that was selected before, 0xb0, goes back
    // in before the DC is deleted, so the face is not left selected and remains usable for the
    // next paint and for DeleteObject at shutdown.
    const std::vector<std::string> expected = {
        "BeginPaint " + panel,
        "CreateCompatibleDC 0xd0",
        "SelectObject 0xd1 " + hex(p.app.startup.face),
        "BitBlt 0xd0 0 0 199 99 0xd1 0 0 SRCCOPY",
        "SelectObject 0xd1 0xb0",
        "DeleteDC 0xd1",
        "EndPaint " + panel,
    };
    EXPECT_EQ(p.host.take(), expected);
    // Answered without DefWindowProc, so no background is filled in before the face is copied.
    EXPECT_EQ(p.send(WM_ERASEBKGND_, 0xD0, 0), 0);
    EXPECT_TRUE(p.host.take().empty());
}

TEST(PanelProc, OtherMessagesGoToDefaultProcessing) {
    StartedProgram p(installed);
    ASSERT_TRUE(p.started);
    // In Windows the default processing of WM_CLOSE destroys the window, which leads to the
    // WM_DESTROY clean-up tested above.
    p.send(WM_CLOSE_, 0, 0);
    EXPECT_EQ(p.host.take(), std::vector<std::string>{"DefWindowProc " + hex(p.panel()) + " WM_CLOSE 0x0 0x0"});
}

}  // namespace
}  // namespace orbiton
