// NoMenu: the guard that an accepted right-button circle arms, tick by tick
// over the fake desktop, and the program around it with the option on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/control_protocol.h"
#include "shell/menu_guard.h"
#include "support/fixtures.h"
#include "support/started_program.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::hex;
using testing::StartedProgram;

constexpr int16_t kDown = static_cast<int16_t>(0x8000);

// The fake desktop with the guard's reads written to the log as well, so
// that a tick's log is every call the guard made.
struct ReadingHost : FakeHost {
    int16_t getAsyncKeyState(int virtualKey) override {
        log.push_back("GetAsyncKeyState " + hex(static_cast<uint64_t>(virtualKey)));
        return FakeHost::getAsyncKeyState(virtualKey);
    }
    Hwnd findWindowEx(Hwnd parent, Hwnd after, const char* className, const char* title) override {
        const Hwnd found = FakeHost::findWindowEx(parent, after, className, title);
        log.push_back("FindWindowEx " + hex(parent) + " " + hex(after) + " " + (className ? className : "-") + " " +
                      (title ? title : "-") + " = " + hex(found));
        return found;
    }
    bool isWindowVisible(Hwnd w) override {
        log.push_back("IsWindowVisible " + hex(w));
        return FakeHost::isWindowVisible(w);
    }
};

std::string escapeDown(Hwnd menu) { return "PostMessage " + hex(menu) + " WM_KEYDOWN 0x1b 0x10001"; }
std::string escapeUp(Hwnd menu) { return "PostMessage " + hex(menu) + " WM_KEYUP 0x1b 0xc0010001"; }

struct Guarded {
    ReadingHost host;
    MenuGuard guard{host};
    Hwnd panel = host.addWindow("ORBITON32", "ORBITON32");
    Hwnd owner = host.addWindow("(無題) - メモ帳", "Notepad");

    void hold(bool down) { host.asyncKeyStates[VK_RBUTTON_] = down ? kDown : 0; }
    // A popup menu window, as a window's context menu opens one.
    Hwnd openMenu(bool visible = true) {
        const Hwnd menu = host.addWindow("", kPopupMenuClass);
        host.window(menu).visible = visible;
        host.window(menu).parent = owner;
        return menu;
    }
    std::vector<std::string> tick() {
        host.take();
        guard.onTick(panel);
        return host.take();
    }
    static std::string find(Hwnd after, Hwnd found) {
        return "FindWindowEx 0x0 " + hex(after) + " #32768 - = " + hex(found);
    }
};

// The calls of each tick from the arming to the close: one key read while
// held; on the release's tick and after it, a walk over the popup menus;
// the visible one that opened after the release gets Escape, pressed and
// released, and the guard is done.
TEST(MenuGuard, EachTickCallsFromArmingToTheClose) {
    Guarded g;
    g.hold(true);
    g.host.take();
    g.guard.arm(g.panel);
    EXPECT_EQ(g.host.take(), (std::vector<std::string>{Guarded::find(0, 0)}));
    EXPECT_TRUE(g.guard.armed);

    EXPECT_EQ(g.tick(), (std::vector<std::string>{"GetAsyncKeyState 0x2"}));
    EXPECT_EQ(g.tick(), (std::vector<std::string>{"GetAsyncKeyState 0x2"}));
    g.hold(false);
    EXPECT_EQ(g.tick(), (std::vector<std::string>{"GetAsyncKeyState 0x2", Guarded::find(0, 0)}));
    EXPECT_EQ(g.tick(), (std::vector<std::string>{Guarded::find(0, 0)}));
    const Hwnd menu = g.openMenu();
    EXPECT_EQ(g.tick(), (std::vector<std::string>{Guarded::find(0, menu), "IsWindowVisible " + hex(menu),
                                                   escapeDown(menu), escapeUp(menu)}));
    EXPECT_FALSE(g.guard.armed);
}

// A menu already up on the tick that sees the release is closed on it.
TEST(MenuGuard, AMenuUpOnTheReleaseTickIsClosedThen) {
    Guarded g;
    g.hold(true);
    g.guard.arm(g.panel);
    g.hold(false);
    const Hwnd menu = g.openMenu();
    EXPECT_EQ(g.tick(), (std::vector<std::string>{"GetAsyncKeyState 0x2", Guarded::find(0, menu),
                                                   "IsWindowVisible " + hex(menu), escapeDown(menu),
                                                   escapeUp(menu)}));
    EXPECT_FALSE(g.guard.armed);
}

// Only a menu of the release is closed: a hidden menu window (the system
// keeps one) and a menu that was open before the circle was accepted are
// passed over, and a later visible one is found behind them.
TEST(MenuGuard, PassesOverHiddenMenusAndOneOpenBefore) {
    Guarded g;
    const Hwnd hidden = g.openMenu(false);
    const Hwnd earlier = g.openMenu();
    g.hold(true);
    g.guard.arm(g.panel);
    EXPECT_EQ(g.guard.before, earlier);
    g.hold(false);
    // The one open before is passed over without a look; the hidden one is looked at.
    EXPECT_EQ(g.tick(), (std::vector<std::string>{"GetAsyncKeyState 0x2", Guarded::find(0, earlier),
                                                   Guarded::find(earlier, hidden), "IsWindowVisible " + hex(hidden),
                                                   Guarded::find(hidden, 0)}));
    EXPECT_TRUE(g.guard.armed);

    const Hwnd menu = g.openMenu();  // at the top of the Z-order: found first
    EXPECT_EQ(g.tick(), (std::vector<std::string>{Guarded::find(0, menu), "IsWindowVisible " + hex(menu),
                                                   escapeDown(menu), escapeUp(menu)}));
    EXPECT_FALSE(g.guard.armed);

    // A visible menu behind a hidden one is found past it.
    Guarded h;
    const Hwnd hiddenOnly = h.openMenu(false);
    h.hold(false);
    h.guard.arm(h.panel);
    const Hwnd late = h.openMenu();
    h.host.zOrder.erase(std::find(h.host.zOrder.begin(), h.host.zOrder.end(), late));
    h.host.zOrder.push_back(late);  // behind the hidden one
    EXPECT_EQ(h.tick(), (std::vector<std::string>{"GetAsyncKeyState 0x2", Guarded::find(0, hiddenOnly),
                                                   "IsWindowVisible " + hex(hiddenOnly), Guarded::find(hiddenOnly, late),
                                                   "IsWindowVisible " + hex(late), escapeDown(late),
                                                   escapeUp(late)}));
}

// The limits: the button held for kMenuGuardHoldTicks ticks after arming,
// or up for kMenuGuardLookTicks ticks with no menu, disarms the guard on
// the last of them and not before, each tick making only its own calls.
TEST(MenuGuard, DisarmsAtEachLimit) {
    struct Case {
        const char* name;
        bool held;
        int limit;
        std::vector<std::string> eachTick;  // after the first
    };
    const Case cases[] = {
        {"held", true, kMenuGuardHoldTicks, {"GetAsyncKeyState 0x2"}},
        {"no menu after the release", false, kMenuGuardLookTicks, {Guarded::find(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded g;
        g.hold(c.held);
        g.guard.arm(g.panel);
        int ticks = 0;
        while (g.guard.armed && ticks < 1000) {
            const std::vector<std::string> log = g.tick();
            if (ticks++ > 0) {
                EXPECT_EQ(log, c.eachTick) << "tick " << ticks;
            }
        }
        EXPECT_EQ(ticks, c.limit);
    }
}

// No menu: nothing is ever posted, whatever the ticks.
TEST(MenuGuard, NoMenuNothingPosted) {
    Guarded g;
    g.openMenu(false);
    g.hold(true);
    g.guard.arm(g.panel);
    std::vector<std::string> all;
    for (int i = 0; i < 3; ++i) g.tick();
    g.hold(false);
    while (g.guard.armed) {
        const std::vector<std::string> log = g.tick();
        all.insert(all.end(), log.begin(), log.end());
    }
    EXPECT_EQ(all.size(), 3u * kMenuGuardLookTicks + 1);  // the key read, then per tick a walk of two finds and a look
    for (const std::string& line : all) EXPECT_EQ(line.find("PostMessage"), std::string::npos) << line;
}

// ---- The program around it -------------------------------------------------

std::vector<std::string> postsTo(const std::vector<std::string>& log, Hwnd w) {
    std::vector<std::string> posts;
    for (const std::string& line : log)
        if (line.rfind("PostMessage " + hex(w) + " ", 0) == 0) posts.push_back(line);
    return posts;
}

// An installed program (minimised, so that a tick's log is the tracker's),
// with the given general values, and notepad in front.
struct Program : StartedProgram {
    Hwnd notepad;
    explicit Program(std::vector<std::pair<const char*, const char*>> values)
        : StartedProgram([values](FakeHost& host) {
              testing::installed(host);
              for (const auto& [name, text] : values) host.setRegistryText("Software\\ORBITON\\ORBITON", name, text);
          }) {
        minimise();
        notepad = host.addWindow("(無題) - メモ帳", "Notepad");
        host.foreground = notepad;
        host.take();
    }
    void hold(int button, bool down) {
        host.keyStates[button] = down ? kDown : 0;
        host.asyncKeyStates[button] = down ? kDown : 0;
    }
    // The worked example drawn with the button held; the button stays down.
    void drawWith(int button) {
        hold(button, true);
        app.tracker.previous = testing::workedExample().previous;
        for (Point s : testing::workedExample().samples()) {
            host.cursor = s;
            tick();
        }
    }
    // The release over notepad, which opens its context menu as it takes
    // it; then ticks enough for any guard to be done. The whole log.
    Hwnd menu;
    std::vector<std::string> releaseOpeningTheMenu(int button) {
        hold(button, false);
        menu = host.addWindow("", kPopupMenuClass);
        host.window(menu).parent = notepad;
        for (int i = 0; i < kMenuGuardLookTicks + 2; ++i) tick();
        return host.take();
    }
};

// With NoMenu on, the menu that the release of an accepted right-button
// circle opens is closed; a plain right click, a right-button circle that
// is not accepted and a left-button circle leave theirs open.
TEST(NoMenuProgram, ClosesOnlyTheMenuOfAnAcceptedRightButtonCircle) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> values;
        int button;
        bool circle;
        bool closed;
        int heldTicks = 0;  // ticks the button stays down after the circle
    };
    const Case cases[] = {
        {"accepted right-button circle", {{"NoMenu", "True"}}, VK_RBUTTON_, true, true},
        {"plain right click", {{"NoMenu", "True"}}, VK_RBUTTON_, false, false},
        {"right-button circle too small", {{"NoMenu", "True"}, {"MinRadius", "1000"}}, VK_RBUTTON_, true, false},
        {"left-button circle", {{"NoMenu", "True"}}, VK_LBUTTON_, true, false},
        {"accepted right-button circle, button held past the limit", {{"NoMenu", "True"}}, VK_RBUTTON_, true, false,
         kMenuGuardHoldTicks},
        {"accepted right-button circle, button held to just short of it", {{"NoMenu", "True"}}, VK_RBUTTON_, true, true,
         kMenuGuardHoldTicks - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.values);
        ASSERT_TRUE(p.app.model.settings.noMenu);
        if (c.circle) {
            p.drawWith(c.button);
        } else {
            p.hold(c.button, true);
            p.tick();
            p.tick();
        }
        for (int i = 0; i < c.heldTicks; ++i) p.tick();
        EXPECT_EQ(p.app.menuGuard.armed, c.closed);
        const std::vector<std::string> log = p.releaseOpeningTheMenu(c.button);
        const std::vector<std::string> closing{escapeDown(p.menu), escapeUp(p.menu)};
        EXPECT_EQ(postsTo(log, p.menu), c.closed ? closing : std::vector<std::string>{});
        EXPECT_FALSE(p.app.menuGuard.armed);
    }
}

// Off (absent, "False", any text but "True"), a right-button circle and its
// release leave the logs of a program that never had the option: no menu
// is looked for and nothing is posted. Switched off by a reload while
// armed, the guard is dropped and the release's log is that one too.
TEST(NoMenuProgram, OffLeavesTheLogsOfToday) {
    const auto circleAndRelease = [](Program& p) {
        p.drawWith(VK_RBUTTON_);
        std::vector<std::string> log = p.host.take();
        const std::vector<std::string> release = p.releaseOpeningTheMenu(VK_RBUTTON_);
        log.insert(log.end(), release.begin(), release.end());
        return log;
    };
    Program never({});
    const std::vector<std::string> today = circleAndRelease(never);
    EXPECT_TRUE(postsTo(today, never.menu).empty());
    const std::vector<std::pair<const char*, const char*>> offs[] = {
        {{"NoMenu", "False"}}, {{"NoMenu", "true"}}, {{"NoMenu", ""}}, {{"NoMenu", "True "}}};
    for (const auto& values : offs) {
        SCOPED_TRACE(std::string("NoMenu=\"") + values[0].second + "\"");
        Program p(values);
        EXPECT_FALSE(p.app.model.settings.noMenu);
        EXPECT_EQ(circleAndRelease(p), today);
        EXPECT_FALSE(p.app.menuGuard.armed);
    }

    Program once(std::vector<std::pair<const char*, const char*>>{{"NoMenu", "True"}});
    once.drawWith(VK_RBUTTON_);
    ASSERT_TRUE(once.app.menuGuard.armed);
    Program plain({});
    plain.drawWith(VK_RBUTTON_);
    once.host.setRegistryText("Software\\ORBITON\\ORBITON", "NoMenu", "False");
    EXPECT_EQ(once.send(control::kReloadMessage, 0, static_cast<intptr_t>(control::kControlMagic)), 1);
    EXPECT_FALSE(once.app.menuGuard.armed);
    once.host.take();
    plain.host.take();
    EXPECT_EQ(once.releaseOpeningTheMenu(VK_RBUTTON_), plain.releaseOpeningTheMenu(VK_RBUTTON_));
}

}  // namespace
}  // namespace orbiton
