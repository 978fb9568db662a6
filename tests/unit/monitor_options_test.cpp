// "MonitorZones" and "FullScreenPause": the quadrant of a split circle taken
// per monitor, and detection paused while a full-screen window is in front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/trace_protocol.h"
#include "gesture/gesture_acceptance.h"
#include "shell/app.h"
#include "shell/full_screen_watch.h"
#include "support/fixtures.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using testing::StartedProgram;

constexpr intptr_t kMagic = static_cast<intptr_t>(control::kControlMagic);
const char* const kGeneral = "Software\\ORBITON\\ORBITON";

// Two monitors side by side: the primary one, 1280x1024 with a taskbar
// 40 high at its bottom, and on its right a smaller one, 1024x768, all work
// area. The primary screen's centre (SM_CXSCREEN / 2, SM_CYSCREEN / 2) is
// (640, 512); the work areas' centres are (640, 492) and (1792, 384).
constexpr Rect kPrimary{0, 0, 1280, 1024};
constexpr Rect kPrimaryWork{0, 0, 1280, 984};
constexpr Rect kSecond{1280, 0, 2304, 768};
constexpr Point kScreenCentre{640, 512};

void twoMonitors(FakeHost& host) {
    host.monitors = {{kPrimary, kPrimaryWork}, {kSecond, kSecond}};
    host.systemMetrics[SM_CXSCREEN_] = 1280;
    host.systemMetrics[SM_CYSCREEN_] = 1024;
}

// A circle whose corners' mean is the centre: its left, top, right and bottom points.
GestureEvent circleAround(Point c, int32_t r = 60) {
    GestureEvent e;
    e.corners[0] = {c.x - r, c.y};
    e.corners[1] = {c.x, c.y - r};
    e.corners[2] = {c.x + r, c.y};
    e.corners[3] = {c.x, c.y + r};
    return e;
}

// A split clockwise no-button gesture whose four zones run zone1.exe .. zone4.exe.
void splitZones(ConfigModel& model) {
    GestureConfig& g = model.gestures[gestureKindOf(ButtonNone, Clockwise)];
    g.split = true;
    for (int zone = 1; zone <= 4; ++zone) testing::setSlot(g.slots[zone], 1, ("zone" + std::to_string(zone) + ".exe").c_str());
}

// The tracker's worked example moved so that its corners' mean is the
// centre, from its previous sample, which the tracker is given.
std::vector<Point> workedExampleAround(Point centre, CircleTracker& tracker) {
    const testing::WorkedExample& w = testing::workedExample();
    int32_t sx = 0, sy = 0;
    for (const Point& c : w.corners) sx += c.x, sy += c.y;
    const int32_t dx = centre.x - sx / 4, dy = centre.y - sy / 4;
    tracker.previous = {w.previous.x + dx, w.previous.y + dy};
    std::vector<Point> out;
    for (const Point& s : w.samples()) out.push_back({s.x + dx, s.y + dy});
    return out;
}

std::string ranZone(int zone) { return "WinExec SW_SHOWNORMAL zone" + std::to_string(zone) + ".exe"; }

// ---- MonitorZones ------------------------------------------------------------

struct ZoneCase {
    const char* name;
    Point centre;
    int off;  // the zone against the primary screen's centre
    int on;   // the zone against the work area of the monitor that holds it
};

const ZoneCase kZoneCases[] = {
    {"primary, upper left", {300, 300}, 1, 1},
    {"primary, lower right", {900, 800}, 4, 4},
    {"primary, between its work area's centre and the screen's", {300, 500}, 1, 3},
    {"second, upper left", {1500, 200}, 2, 1},
    {"second, lower right", {2000, 600}, 4, 4},
    {"second, right of the screen's centre and above it", {2000, 450}, 2, 4},
    {"on the seam: the second monitor's first column", {1280, 100}, 2, 1},
    {"on the seam: the primary monitor's last column", {1279, 100}, 2, 2},
    {"below the second, outside both: the primary's, not the nearest", {1700, 900}, 4, 4},
    {"left of the primary, outside both", {-200, 100}, 1, 1},
    {"above both, over the second", {1500, -50}, 2, 2},
};

TEST(MonitorZones, QuadrantPerMonitorTable) {
    for (bool on : {false, true}) {
        for (const ZoneCase& c : kZoneCases) {
            SCOPED_TRACE(std::string(c.name) + (on ? ", on" : ", off"));
            testing::Desk d;
            twoMonitors(d.host);
            d.screenCentre = kScreenCentre;
            d.model.settings.monitorZones = on;
            splitZones(d.model);
            d.onGesture(circleAround(c.centre));
            EXPECT_EQ(d.host.take(), std::vector<std::string>{ranZone(on ? c.on : c.off)});
            // On: MonitorFromPoint and GetMonitorInfo once each; off: nothing asked.
            EXPECT_EQ(d.host.monitorQueries, on ? 2 : 0);
        }
    }
}

TEST(MonitorZones, AsksOnlyForASplitGestureAndFallsBackWithoutAMonitor) {
    testing::Desk d;
    twoMonitors(d.host);
    d.model.settings.monitorZones = true;
    const GestureEvent onSecond = circleAround({1500, 200});
    // Not split: zone 0, nothing asked.
    testing::setSlot(d.model.gestures[0].slots[0], 1, "whole.exe");
    EXPECT_EQ(zoneCentreOf(d.host, onSecond, d.model, kScreenCentre), kScreenCentre);
    EXPECT_EQ(d.host.monitorQueries, 0);
    splitZones(d.model);
    EXPECT_EQ(zoneCentreOf(d.host, onSecond, d.model, kScreenCentre), (Point{1792, 384}));
    // The system names no monitor: the screen's centre.
    d.host.monitors.clear();
    EXPECT_EQ(zoneCentreOf(d.host, onSecond, d.model, kScreenCentre), kScreenCentre);
}

TEST(MonitorZones, OneMonitorGivesTheScreensZones) {
    // A single monitor whose work area is the whole screen: both ways agree.
    for (const ZoneCase& c : kZoneCases) {
        SCOPED_TRACE(c.name);
        testing::Desk d;
        d.host.monitors = {{kPrimary, kPrimary}};
        d.screenCentre = kScreenCentre;
        splitZones(d.model);
        const GestureEvent e = circleAround(c.centre);
        d.model.settings.monitorZones = true;
        EXPECT_EQ(quadrantOf(e, zoneCentreOf(d.host, e, d.model, kScreenCentre)), quadrantOf(e, kScreenCentre));
    }
}

// The whole program: a circle drawn by ticks on the second monitor, through
// the plain acceptance, the decision taken before the menu guard (NoMenu on),
// and the traced tick.
struct ProgramRoute {
    const char* name;
    bool noMenu;
    bool traced;
};

TEST(MonitorZones, EveryRouteOfTheProgramTakesTheMonitorsCentre) {
    const ProgramRoute routes[] = {{"plain", false, false}, {"NoMenu on", true, false}, {"traced", false, true}};
    for (const ProgramRoute& route : routes) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(route.name) + (on ? ", on" : ", off"));
            StartedProgram p([&](FakeHost& host) {
                testing::installed(host);
                twoMonitors(host);
                host.setRegistryText(kGeneral, "MonitorZones", on ? "True" : "False");
                if (route.noMenu) host.setRegistryText(kGeneral, "NoMenu", "True");
                host.setRegistryText("Software\\ORBITON\\D0R", "D4Flag", "True");
                for (int zone = 1; zone <= 4; ++zone)
                    host.setRegistryText("Software\\ORBITON\\D0R", "D" + std::to_string(zone),
                                         "1,zone" + std::to_string(zone) + ".exe");
            });
            ASSERT_TRUE(p.started);
            ASSERT_EQ(p.app.startup.screenCentre, kScreenCentre);
            p.minimise();
            if (route.traced) {
                ASSERT_EQ(p.send(control::kTraceMessage, control::kTraceOn, kMagic), control::kTraceDone);
            }
            // Around (2000, 450): right of the screen's centre and above it,
            // below the second monitor's centre.
            std::vector<std::string> ran;
            for (Point s : workedExampleAround({2000, 450}, p.app.tracker)) {
                p.host.cursor = s;
                p.tick();
                for (const std::string& line : p.host.take())
                    if (line.rfind("WinExec", 0) == 0) ran.push_back(line);
            }
            EXPECT_EQ(ran, std::vector<std::string>{ranZone(on ? 4 : 2)});
        }
    }
}

// ---- FullScreenPause ---------------------------------------------------------

// The program with FullScreenPause as given, on the two monitors, with a
// window in front whose class and rectangle each step sets.
struct FullScreenDesk : StartedProgram {
    Point cursor{400, 300};
    Hwnd front;

    explicit FullScreenDesk(const char* option = "True")
        : StartedProgram([option](FakeHost& host) {
              testing::installed(host);
              twoMonitors(host);
              host.desktop = host.addWindow("", "#32769", true);
              host.window(host.desktop).rect = kPrimary;
              if (option) host.setRegistryText(kGeneral, "FullScreenPause", option);
          }) {
        front = host.addWindow("program", "Program");
        host.foreground = front;
        minimise();  // the activity dot stays still: a tick's log is the rest's
    }
    // One tick with the cursor moved; true when it reached detection.
    bool tickDetects() {
        cursor.x += 7;
        host.cursor = cursor;
        tick();
        return app.tracker.previous == cursor;
    }
    bool stateRuns() { return send(control::kStateMessage, 0, 0) == 1; }
    std::string iconLine(Hicon icon) const { return "SetClassIcon " + hex(panel()) + " " + hex(icon); }
    Hwnd window(const char* className, Rect rect) {
        const Hwnd w = host.addWindow("", className);
        host.window(w).rect = rect;
        return w;
    }
};

struct FrontCase {
    const char* name;
    const char* className;
    Rect rect;
    bool pauses;
};

TEST(FullScreenPause, WhichForegroundWindowPauses) {
    const FrontCase cases[] = {
        {"full screen on the primary monitor", "Game", kPrimary, true},
        {"full screen on the second monitor", "Video", kSecond, true},
        {"larger than its monitor", "Game", {-10, -10, 1290, 1034}, true},
        {"maximised: the work area and its borders", "Notepad", {-8, -8, 1288, 992}, false},
        {"the second monitor's size on the primary", "Video", {0, 0, 1024, 768}, false},
        {"one pixel short", "Game", {0, 0, 1280, 1023}, false},
        {"across both, full on neither", "Wide", {640, 0, 1920, 768}, false},
        {"the desktop's icons", "Progman", kPrimary, false},
        {"the desktop's back window", "WorkerW", kPrimary, false},
        {"the taskbar", "Shell_TrayWnd", kPrimary, false},
    };
    for (const FrontCase& c : cases) {
        SCOPED_TRACE(c.name);
        FullScreenDesk p;
        ASSERT_TRUE(p.started);
        p.host.foreground = p.window(c.className, c.rect);
        EXPECT_EQ(p.tickDetects(), !c.pauses);
        EXPECT_EQ(p.stateRuns(), !c.pauses);
        EXPECT_EQ(p.app.pause.autoPaused, c.pauses);
        EXPECT_FALSE(p.app.pause.paused);  // the user's own pause is untouched
        EXPECT_EQ(p.host.classIcon(p.panel()), c.pauses ? p.app.startup.icons.paused : p.app.startup.icons.active);
    }
    // The desktop window itself, whatever its class and size.
    FullScreenDesk p;
    p.host.foreground = p.host.desktop;
    EXPECT_TRUE(p.tickDetects());
    // No foreground window at all (while the system switches).
    p.host.foreground = nullptr;
    EXPECT_TRUE(p.tickDetects());
}

TEST(FullScreenPause, FollowsTheForegroundAndItsRectangle) {
    FullScreenDesk p;
    ASSERT_TRUE(p.started);
    const Hwnd game = p.window("Game", kSecond);
    const Hwnd editor = p.window("Editor", {100, 100, 800, 600});
    const std::string paused = p.iconLine(p.app.startup.icons.paused);
    const std::string active = p.iconLine(p.app.startup.icons.active);
    const std::string frame = "SetWindowPos " + hex(p.panel()) +
                              " 0x0 0 0 0 0 SWP_NOSIZE|SWP_NOMOVE|SWP_NOZORDER|SWP_NOACTIVATE|SWP_FRAMECHANGED";
    struct Step {
        const char* name;
        std::function<void()> change;
        bool detects;
        std::vector<std::string> effects;  // besides the tick's own default processing
    };
    const std::vector<Step> steps = {
        {"an editor in front", [&] { p.host.foreground = editor; }, true, {}},
        {"the game comes to the front", [&] { p.host.foreground = game; }, false, {paused, frame}},
        {"it stays there: nothing new", [] {}, false, {}},
        {"the editor comes back", [&] { p.host.foreground = editor; }, true, {active, frame}},
        {"the game again", [&] { p.host.foreground = game; }, false, {paused, frame}},
        {"the game leaves full screen", [&] { p.host.window(game).rect = {1400, 100, 2000, 600}; }, true,
         {active, frame}},
        {"and goes full screen on the primary monitor", [&] { p.host.window(game).rect = kPrimary; }, false,
         {paused, frame}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        p.host.take();
        const int foreground = p.host.foregroundQueries, rects = p.host.windowRectQueries;
        EXPECT_EQ(p.tickDetects(), s.detects);
        std::vector<std::string> effects;
        for (const std::string& line : p.host.take())
            if (line.rfind("DefWindowProc", 0) != 0) effects.push_back(line);
        EXPECT_EQ(effects, s.effects);
        EXPECT_EQ(p.stateRuns(), s.detects);
        // One foreground query and one rectangle per tick.
        EXPECT_EQ(p.host.foregroundQueries - foreground, 1);
        EXPECT_EQ(p.host.windowRectQueries - rects, 1);
    }
}

TEST(FullScreenPause, CachesTheClassAndTheMonitorPerForegroundWindow) {
    FullScreenDesk p;
    ASSERT_TRUE(p.started);
    p.host.foreground = p.window("Game", kPrimary);
    p.tickDetects();
    const int classes = p.host.classNameQueries, monitors = p.host.monitorQueries;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(p.tickDetects());
    EXPECT_EQ(p.host.classNameQueries, classes);
    EXPECT_EQ(p.host.monitorQueries, monitors);
    // The shell's window, tested once: later ticks ask for its rectangle only.
    p.host.foreground = p.window("Progman", kPrimary);
    p.tickDetects();
    const int shellClasses = p.host.classNameQueries, rects = p.host.windowRectQueries;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(p.tickDetects());
    EXPECT_EQ(p.host.classNameQueries, shellClasses);
    EXPECT_EQ(p.host.windowRectQueries, rects);
}

TEST(FullScreenPause, TheTwoPausesAreIndependent) {
    FullScreenDesk p;
    ASSERT_TRUE(p.started);
    const Hwnd game = p.window("Game", kPrimary);
    const Hwnd editor = p.window("Editor", {100, 100, 800, 600});
    const auto userPauses = [&](bool pause) { EXPECT_EQ(p.send(control::kSetStateMessage, pause ? 0 : 1, kMagic), 1); };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool user, automatic;
    };
    const std::vector<Step> steps = {
        {"the game in front", [&] { p.host.foreground = game; }, false, true},
        {"the user pauses too", [&] { userPauses(true); }, true, true},
        {"the game goes: the user's pause holds", [&] { p.host.foreground = editor; }, true, false},
        {"the game again", [&] { p.host.foreground = game; }, true, true},
        {"the user resumes: the automatic pause holds", [&] { userPauses(false); }, false, true},
        {"the game goes: running", [&] { p.host.foreground = editor; }, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        const bool detects = p.tickDetects();
        EXPECT_EQ(p.app.pause.paused, s.user);
        EXPECT_EQ(p.app.pause.autoPaused, s.automatic);
        const bool running = !s.user && !s.automatic;
        EXPECT_EQ(detects, running);
        EXPECT_EQ(p.stateRuns(), running);
        EXPECT_EQ(p.host.classIcon(p.panel()), running ? p.app.startup.icons.active : p.app.startup.icons.paused);
        const intptr_t health = p.send(control::kHealthMessage, control::kHealthPause, kMagic);
        EXPECT_EQ((health & control::kPausedByFullScreen) != 0, s.automatic);
        EXPECT_EQ((health & control::kPausedByControlMessage) != 0, s.user);
    }
}

TEST(FullScreenPause, SwitchedOffEndsTheAutomaticPause) {
    FullScreenDesk p;
    ASSERT_TRUE(p.started);
    p.host.foreground = p.window("Game", kPrimary);
    EXPECT_FALSE(p.tickDetects());
    p.host.setRegistryText(kGeneral, "FullScreenPause", "False");
    EXPECT_EQ(p.send(control::kReloadMessage, 0, kMagic), 1);
    EXPECT_FALSE(p.app.pause.autoPaused);
    EXPECT_EQ(p.host.classIcon(p.panel()), p.app.startup.icons.active);
    EXPECT_TRUE(p.stateRuns());
    const int foreground = p.host.foregroundQueries;
    EXPECT_TRUE(p.tickDetects());
    EXPECT_EQ(p.host.foregroundQueries, foreground);  // off: not asked
    // On again: the same window pauses at once, looked at afresh.
    p.host.setRegistryText(kGeneral, "FullScreenPause", "True");
    EXPECT_EQ(p.send(control::kReloadMessage, 0, kMagic), 1);
    EXPECT_FALSE(p.tickDetects());
    EXPECT_FALSE(p.stateRuns());
}

TEST(FullScreenPause, ARectangleCoversItsMonitorWhole) {
    EXPECT_TRUE(coversWhole(kPrimary, kPrimary));
    EXPECT_TRUE(coversWhole({-1, -1, 1281, 1025}, kPrimary));
    EXPECT_FALSE(coversWhole({1, 0, 1280, 1024}, kPrimary));
    EXPECT_FALSE(coversWhole({0, 1, 1280, 1024}, kPrimary));
    EXPECT_FALSE(coversWhole({0, 0, 1279, 1024}, kPrimary));
    EXPECT_FALSE(coversWhole({0, 0, 1280, 1023}, kPrimary));
}

// ---- Both off: the program of today ----------------------------------------

// A session over the two monitors with a full-screen window in front: ticks
// that draw a split circle on the second monitor, a pause and a resume.
struct Session {
    std::vector<std::string> log;
    int foregroundQueries, windowRectQueries, monitorQueries;
};

Session session(const char* monitorZones, const char* fullScreenPause, bool withMonitors) {
    StartedProgram p([&](FakeHost& host) {
        testing::installed(host);
        if (withMonitors) twoMonitors(host);
        host.systemMetrics[SM_CXSCREEN_] = 1280;
        host.systemMetrics[SM_CYSCREEN_] = 1024;
        if (monitorZones) host.setRegistryText(kGeneral, "MonitorZones", monitorZones);
        if (fullScreenPause) host.setRegistryText(kGeneral, "FullScreenPause", fullScreenPause);
        host.setRegistryText("Software\\ORBITON\\D0R", "D4Flag", "True");
        for (int zone = 1; zone <= 4; ++zone)
            host.setRegistryText("Software\\ORBITON\\D0R", "D" + std::to_string(zone), "1,zone" + std::to_string(zone) + ".exe");
    });
    const Hwnd game = p.host.addWindow("game", "Game");
    p.host.window(game).rect = kSecond;
    p.host.foreground = game;
    Session s{p.startLog, 0, 0, 0};
    for (Point pt : workedExampleAround({2000, 450}, p.app.tracker)) {
        p.host.cursor = pt;
        p.tick();
    }
    p.send(control::kSetStateMessage, 0, kMagic);
    p.tick();
    p.send(control::kSetStateMessage, 1, kMagic);
    p.tick();
    for (const std::string& line : p.host.take()) s.log.push_back(line);
    for (const std::string& line : p.registry()) s.log.push_back(line);
    s.foregroundQueries = p.host.foregroundQueries;
    s.windowRectQueries = p.host.windowRectQueries;
    s.monitorQueries = p.host.monitorQueries;
    return s;
}

TEST(MonitorOptionsOff, TodaysLogsWhateverTheMonitors) {
    // Today's program knows no monitors: the fake without any is its desktop.
    const Session today = session(nullptr, nullptr, false);
    ASSERT_FALSE(today.log.empty());
    EXPECT_NE(std::find(today.log.begin(), today.log.end(), ranZone(2)), today.log.end());
    const struct {
        const char* monitorZones;
        const char* fullScreenPause;
    } offs[] = {{nullptr, nullptr}, {"False", "False"}, {"true", "1"}, {"", "Yes"}, {"False", nullptr}, {nullptr, "False"}};
    for (const auto& off : offs) {
        SCOPED_TRACE(std::string(off.monitorZones ? off.monitorZones : "absent") + " / " +
                     (off.fullScreenPause ? off.fullScreenPause : "absent"));
        const Session s = session(off.monitorZones, off.fullScreenPause, true);
        // The stored values the session began with differ; everything the program did is the same.
        std::vector<std::string> did, todayDid;
        for (const std::string& line : s.log)
            if (line.find("MonitorZones=") == std::string::npos && line.find("FullScreenPause=") == std::string::npos)
                did.push_back(line);
        for (const std::string& line : today.log) todayDid.push_back(line);
        EXPECT_EQ(did, todayDid);
        EXPECT_EQ(s.foregroundQueries, today.foregroundQueries);
        EXPECT_EQ(s.windowRectQueries, today.windowRectQueries);
        EXPECT_EQ(s.monitorQueries, 0);
    }
    // On, the same session differs: the circle runs nothing under the full-screen window.
    const Session on = session(nullptr, "True", true);
    EXPECT_EQ(std::find(on.log.begin(), on.log.end(), ranZone(2)), on.log.end());
    const Session zones = session("True", nullptr, true);
    EXPECT_NE(std::find(zones.log.begin(), zones.log.end(), ranZone(4)), zones.log.end());
}

TEST(MonitorOptionsOff, AFirstRunWritesNeitherValue) {
    StartedProgram p([](FakeHost& host) { twoMonitors(host); });
    ASSERT_TRUE(p.started);
    for (const std::string& line : p.registry()) {
        EXPECT_EQ(line.find("MonitorZones"), std::string::npos) << line;
        EXPECT_EQ(line.find("FullScreenPause"), std::string::npos) << line;
    }
    EXPECT_EQ(p.host.monitorQueries, 0);
}

}  // namespace
}  // namespace orbiton
