// The program's one record: the configuration and its store, the tracker,
// the runner, the panel and its pause state, and the record of what start-up
// established; with the start-up sequence, the panel's window procedure and
// the order of the steps of a timer tick.
#pragma once

#include <cstdint>

#include "actions/action_catalogue.h"
#include "actions/action_runner.h"
#include "control/control_protocol.h"
#include "gesture/circle_tracker.h"
#include "gesture/gesture_acceptance.h"
#include "host/host.h"
#include "settings/config_model.h"
#include "settings/settings_store.h"
#include "setup/setup_dialogs.h"
#include "shell/full_screen_watch.h"
#include "shell/main_panel.h"
#include "shell/menu_guard.h"
#include "shell/pause_state.h"
#include "shell/startup_record.h"
#include "shell/turn_tip.h"
#include "trace/trace_ring.h"

namespace orbiton {

using control::kPanelClass;
using control::kPanelTitle;
constexpr uintptr_t kActiveIconId = 101;
constexpr uintptr_t kPausedIconId = 110;
constexpr uintptr_t kFaceBitmapId = 105;
constexpr uintptr_t kTickTimerId = 1;
constexpr int32_t kPanelWidth = 200;
constexpr int32_t kPanelClientHeight = 100;
constexpr uint32_t kPanelStyle = WS_VISIBLE_ | WS_BORDER_ | WS_SYSMENU_ | WS_MINIMIZEBOX_;

struct App : GestureSink {
    explicit App(Host& host) : App(host, host) {}
    // Settings kept elsewhere than in the host's registry (a portable
    // copy's file); everything else goes through the host.
    App(Host& host, Registry& registry) : host(host), registry(registry) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Host& host;
    Registry& registry;
    // Filled by startUp; the members below refer to the parts they read.
    StartupRecord startup;
    ConfigModel model;
    SettingsStore store{registry, model};
    CircleTracker tracker;
    int32_t screenSaverCountdown = 0;
    ActionRunner runner{host, model.settings, screenSaverCountdown, startup.panel};
    PauseState pause{host, host, model.settings, startup.icons};

    // The gesture the setup dialogs edit, as the setup menu last named it.
    int32_t editedKindCode = 1;
    SetupContext setup{host, store, model, startup.instance, startup.platform, editedKindCode};
    MainPanel mainPanel{host, startup, setup};

    // The options beyond the original, each at work only while it is on.
    MenuGuard menuGuard{host};
    TurnTip turnTip{host, startup};
    FullScreenWatch fullScreenWatch{host, pause};

    // Ticks since start, and the time of the last one that the panel's own
    // message loop dispatched: its message's time, which costs no call.
    uint32_t ticks = 0;
    uint32_t lastLoopTickTime = 0;

    // The decision trace, while it is on: the ring, the time of the last
    // traced tick (0: none since it was switched on), whether the pause
    // going on is written, and the store's count of loads when the ring
    // was last emptied (records made under other settings are not kept).
    trace::TraceRing traceRing;
    // What a tick runs: the plain tick, or its extended twin while the trace
    // or an option is on (chosen when the trace is switched and the
    // settings are read, so that the plain tick does not ask). Called as the
    // window procedure is, with the App as context.
    WindowProcedure tickProcedure = &plainTick;
    void chooseTick();
    uint32_t lastTracedTick = 0;
    bool pauseTraced = false;
    uint32_t tracedLoads = 0;

    // The window's messages that are the program's as a whole. A tick is
    // traced only while the trace is on; otherwise it is the tick alone.
    intptr_t onTick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    intptr_t onExtendedTick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The system menu's commands: the options dialog's item, the system's own.
    intptr_t onSystemCommand(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The control protocol's trace and health messages (trace_protocol.h).
    // Kept out of panelProc, whose tick path would otherwise pay for the
    // registers they keep across their calls.
    [[gnu::noinline]] intptr_t onTraceMessage(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    intptr_t onTraceDump(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    [[gnu::noinline]] intptr_t onHealth(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    intptr_t onDestroy(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The control protocol's reload: 1 when done, 0 without the magic.
    intptr_t onReload(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

    void onGesture(const GestureEvent& event) override;
    // What an accepted circle sets going beside its action.
    void afterAccepted(const GestureDecision& decision, const GestureEvent& event);

private:
    static intptr_t plainTick(void* app, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    static intptr_t extendedTick(void* app, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    template <bool extended>
    intptr_t tick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The traced tick's own steps.
    uint32_t traceTickTime();
    void tracePause(uint32_t now);
};

// Steps of start-up up to showing the panel. False when the platform is
// refused; the program then ends with exit code 0.
bool startUp(App& app, Hinstance instance, Hinstance previousInstance, int showCommand);

// GetMessageA, TranslateMessage and DispatchMessageA until WM_QUIT; returns its code.
int runMessageLoop(App& app);

// The whole entry point.
int runProgram(App& app, Hinstance instance, Hinstance previousInstance, int showCommand);

// The panel's window procedure; its context is the App. Each message goes
// to the member of the record whose state it concerns, with the message's
// four values.
intptr_t panelProc(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

}  // namespace orbiton
