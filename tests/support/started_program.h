// The program as WinMain starts it, over the fake desktop: the one fixture
// of every test that drives the whole program (start-up, the panel's
// messages and its ticks, pausing, the setup dialogs, orbictl against the
// panel, the soak). A seed arranges the desktop before start-up; without
// one the registry is empty and the program starts as on a first run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "support/fake_host.h"

namespace orbiton::testing {

// The instance WinMain is given, as the system loads the executable.
inline constexpr Hinstance kProgramInstance{0x400000};

// The program with a seat between its tracker and gesture acceptance: with
// gestureHook set, each recognised circle goes there instead, and the hook
// may hand it on with App::onGesture.
struct ObservedApp : App {
    using App::App;
    std::function<void(const GestureEvent&)> gestureHook;
    void onGesture(const GestureEvent& event) override;
};

struct StartedProgram;

// How start-up is reached: WinMain's show command and previous instance, and
// what a test does to the program itself just before.
struct Start {
    Start() = default;
    explicit Start(int show, Hinstance previous = {}) : showCommand(show), previousInstance(previous) {}

    int showCommand = SW_SHOWNORMAL_;
    Hinstance previousInstance;
    std::function<void(StartedProgram&)> justBefore;
};

struct StartedProgram {
    // Arranges the desktop (registry, windows, keys, metrics) before start-up.
    using Seeder = std::function<void(FakeHost&)>;

    explicit StartedProgram(const Seeder& seed = {}, const Start& start = {});
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    FakeHost host;
    ObservedApp app{host};
    bool started = false;  // start-up's answer: false when it refused the platform
    // What start-up did; the host's log and its write log begin empty after it.
    std::vector<std::string> startLog;

    Hwnd panel() const { return app.startup.panel; }
    // A message to the panel, through its window procedure, as the system
    // delivers it; the procedure's answer.
    intptr_t send(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // One timer tick of the panel.
    intptr_t tick();
    // A press and release on the panel's Setup button.
    void clickSetup();
    // A minimised panel keeps its activity dot still, so that a tick's log is
    // the tracker's alone; detection goes on as usual.
    void minimise();
    // The texts stored under the product key, "path\name=text", sorted.
    std::vector<std::string> registry() const;
};

// The registry as an earlier run leaves it: "iniset" stored, so start-up
// writes no presets and the program runs as configured.
void installed(FakeHost& host);

}  // namespace orbiton::testing
