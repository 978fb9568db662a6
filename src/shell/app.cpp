#include "shell/app.h"

#include "control/trace_protocol.h"
#include "gesture/gesture_acceptance.h"
#include "setup/options_dialog.h"
#include "shell/main_panel.h"
#include "text/program_texts.h"
#include "trace/trace_step.h"

namespace orbiton {

namespace {

constexpr const char* kRefusalCaption = "ORBITON";

bool hasMagic(intptr_t lParam) { return lParam == static_cast<intptr_t>(control::kControlMagic); }

// What a traced circle meets: the box looked for as acceptance looks, and
// acceptance's carrying out.
struct LiveGestures final : trace::TracedGestures {
    App& app;
    AcceptanceContext context;
    LiveGestures(App& a)
        : app(a), context{a.host, a.model, a.startup.screenCentre, a.startup.panel, a.runner} {}
    bool boxOpen() override { return confirmationBoxOpen(app.host, context.panel, context.model.settings.language); }
    Point zoneCentre(const GestureEvent& event, Point screenCentre) override {
        return zoneCentreOf(app.host, event, context.model, screenCentre);
    }
    void carryOut(const GestureDecision& decision, const GestureEvent& event) override {
        app.afterAccepted(decision, event);
        carryOutGesture(decision, event, context);
    }
};

}  // namespace

void App::onGesture(const GestureEvent& event) {
    AcceptanceContext context{host, model, startup.screenCentre, startup.panel, runner};
    if (!model.settings.noMenu) return acceptGesture(event, context);
    const bool boxOpen = confirmationBoxOpen(host, startup.panel, model.settings.language);
    const GestureDecision decision = decideGesture(event, model, zoneCentreOf(host, event, model, startup.screenCentre), boxOpen);
    afterAccepted(decision, event);
    carryOutGesture(decision, event, context);
}

// Before the action runs: the action may open a box, whose loop ticks on.
void App::afterAccepted(const GestureDecision& decision, const GestureEvent& event) {
    if (decision.kind != control::kTraceAccepted && decision.kind != control::kTraceNoAction) return;
    if (model.settings.noMenu && event.button == ButtonRight) menuGuard.arm(startup.panel);
}

void App::chooseTick() {
    const AppSettings& s = model.settings;
    const bool extended = traceRing.on() || s.noMenu || s.tip || s.monitorZones || s.fullScreenPause;
    tickProcedure = extended ? &extendedTick : &plainTick;
    if (!s.tip) turnTip.hide();
    if (!s.fullScreenPause) fullScreenWatch.stop(startup.panel);
    if (!s.noMenu) menuGuard.armed = false;
}

bool startUp(App& app, Hinstance instance, Hinstance previousInstance, int showCommand) {
    Host& host = app.host;
    StartupRecord& record = app.startup;
    const uint32_t platformId = host.getVersionPlatformId();
    if (platformId == VER_PLATFORM_WIN32s_) {
        host.messageBeep(MB_OK_);
        // Before any setting is read (the registry is left alone on a
        // system refused): the language of a model not loaded, Japanese.
        host.messageBox(0, textOf(TextId::RefusalText, app.model.settings.language), kRefusalCaption, MB_ICONERROR_);
        return false;
    }
    record.instance = instance;
    record.platform = platformOf(platformId);
    app.store.afterLoad = [](void* context) { static_cast<App*>(context)->chooseTick(); };
    app.store.afterLoadContext = &app;
    app.store.load();
    record.screenCentre = {host.getSystemMetrics(SM_CXSCREEN_) / 2, host.getSystemMetrics(SM_CYSCREEN_) / 2};
    record.icons.active = host.loadIcon(instance, kActiveIconId);
    record.icons.paused = host.loadIcon(instance, kPausedIconId);

    if (previousInstance == 0) {
        WindowClass wc;
        wc.style = CS_HREDRAW_ | CS_VREDRAW_;
        wc.instance = instance;
        wc.icon = record.icons.active;
        wc.cursor = host.loadCursor(0, IDC_ARROW_);
        wc.background = host.getStockObject(WHITE_BRUSH_);
        wc.className = kPanelClass;
        host.registerClass(wc);
    }

    // Initial state: tracker idle, detection active, no button pressed.
    // Before the window exists: the messages it gets inside CreateWindowEx
    // find this state, and what they change (a control message may pause
    // the panel) stays.
    app.tracker = CircleTracker{};
    app.pause.paused = false;
    app.pause.lastCapsState = 0;
    app.mainPanel.start();

    record.panel = host.createWindowEx(0, kPanelClass, kPanelTitle, kPanelStyle, CW_USEDEFAULT_, CW_USEDEFAULT_,
                                       kPanelWidth, host.getSystemMetrics(SM_CYCAPTION_) + kPanelClientHeight,
                                       nullptr, instance, WindowBinding{panelProc, &app});
    addOptionsMenuItem(host, record.panel, app.model.settings.language);
    record.face = host.loadBitmap(instance, kFaceBitmapId);
    openFeedbackSound(host, app.model.settings.waveFile, record.panel);
    record.tickPeriodMs = static_cast<uint32_t>(app.model.settings.tickMs);
    host.setTimer(record.panel, kTickTimerId, record.tickPeriodMs);

    host.showWindow(record.panel, showCommand);
    host.updateWindow(record.panel);
    return true;
}

int runMessageLoop(App& app) {
    Msg m;
    while (app.host.getMessage(m) > 0) {
        app.host.translateMessage(m);
        if (m.message == WM_TIMER_) app.lastLoopTickTime = m.time;
        app.host.dispatchMessage(m);
    }
    return static_cast<int>(m.wParam);
}

int runProgram(App& app, Hinstance instance, Hinstance previousInstance, int showCommand) {
    if (!startUp(app, instance, previousInstance, showCommand)) return 0;
    return runMessageLoop(app);
}

// The order of a tick: the screen saver's countdown, the CapsLock look,
// the pause test, the activity dot, the cursor sample for the tracker
// (which hands a completed circle over to acceptance and the runner).
// Extended, it also does what the trace and the options that are on add:
// the trace takes the time, writes the pause and a late tick, and runs the
// sample through itself; the full-screen watch may pause detection; the tip
// follows the sample; the menu guard watches the release.
template <bool extended>
[[gnu::always_inline]] inline intptr_t App::tick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    ++ticks;
    const bool traced = extended && traceRing.on();
    uint32_t now = 0;
    if (traced) now = traceTickTime();
    // The screen saver's countdown runs while detection is paused as well.
    tickScreenSaver(host, screenSaverCountdown, w);
    if (followsCapsLock(model.settings.stopMode) && pause.checkCapsLock(w))
        return host.defWindowProc(w, msg, wParam, lParam);
    if constexpr (extended) {
        if (model.settings.fullScreenPause) fullScreenWatch.onTick(w);
        if (menuGuard.armed) menuGuard.onTick(w);
    }
    if (pause.paused || (extended && pause.autoPaused)) {
        if (traced) tracePause(now);
        if (extended && model.settings.tip) turnTip.hide();
        return host.defWindowProc(w, msg, wParam, lParam);
    }
    if (traced) pauseTraced = false;
    mainPanel.stepActivityDot(w);

    Point cursor;
    // Without a position (a locked or secure desktop) the cursor counts as not moved.
    if (!host.getCursorPos(cursor)) cursor = tracker.previous;
    const bool moved = cursor != tracker.previous;
    if (traced) {
        LiveGestures gestures(*this);
        trace::SampleContext context{host, model, startup.screenCentre, gestures, traceRing};
        trace::traceSample(tracker, cursor, now, context);
    } else {
        tracker.onSample(cursor, host, model, *this);
    }
    if constexpr (extended) {
        if (model.settings.tip) turnTip.afterSample(tracker, cursor, model);
    }
    if (!moved) return host.defWindowProc(w, msg, wParam, lParam);
    return 0;
}

intptr_t App::onTick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return tick<false>(w, msg, wParam, lParam);
}

intptr_t App::onExtendedTick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return tick<true>(w, msg, wParam, lParam);
}

intptr_t App::plainTick(void* app, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return static_cast<App*>(app)->onTick(w, msg, wParam, lParam);
}

intptr_t App::extendedTick(void* app, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return static_cast<App*>(app)->onExtendedTick(w, msg, wParam, lParam);
}

// The traced tick's time; a tick that comes more than twice the period
// after the one before is written as late, the usual cause of a missed
// circle on a busy machine. Settings read again since the ring was last
// emptied empty it: its records were decided under the old ones.
uint32_t App::traceTickTime() {
    if (store.loads != tracedLoads) {
        traceRing.clear();
        tracedLoads = store.loads;
    }
    const uint32_t now = host.getTickCount();
    const uint32_t since = now - lastTracedTick;
    if (lastTracedTick != 0 && since > 2 * startup.tickPeriodMs) traceRing.add(trace::lateRecord(now, since));
    lastTracedTick = now == 0 ? 1 : now;
    return now;
}

void App::tracePause(uint32_t now) {
    if (pauseTraced) return;
    pauseTraced = true;
    traceRing.add(trace::pausedRecord(now));
}

// The settings read again, as the setup dialogs' OK reads them after
// writing: the next box, dialog or list is in the language stored now.
// What start-up alone sets up (the timer's period, the opened sound) stays.
intptr_t App::onReload(Hwnd, uint32_t, uintptr_t, intptr_t lParam) {
    if (lParam != static_cast<intptr_t>(control::kControlMagic)) return 0;
    store.load();
    return 1;
}

intptr_t App::onDestroy(Hwnd w, uint32_t, uintptr_t, intptr_t) {
    host.killTimer(w, kTickTimerId);
    host.deleteObject(startup.face);
    host.postQuitMessage(0);
    return 0;
}

// On, off and clear. On keeps a trace that is on; it starts with no tick
// before it, no pause written and the settings as they are.
intptr_t App::onTraceMessage(Hwnd, uint32_t, uintptr_t wParam, intptr_t lParam) {
    if (!hasMagic(lParam)) return 0;
    switch (wParam) {
    case control::kTraceOn:
        if (traceRing.on()) return control::kTraceDone;
        if (!traceRing.start()) return control::kTraceNoMemory;
        lastTracedTick = 0;
        pauseTraced = false;
        tracedLoads = store.loads;
        chooseTick();
        return control::kTraceDone;
    case control::kTraceOff:
        traceRing.stop();
        chooseTick();
        return control::kTraceDone;
    case control::kTraceClear:
        if (!traceRing.on()) return control::kTraceIsOff;
        traceRing.clear();
        return control::kTraceDone;
    default: return 0;
    }
}

namespace {

// One part of the dump, taken by the receiver with TRUE in time.
bool sendPart(Host& host, Hwnd panel, Hwnd receiver, uint32_t tag, const void* data, uint32_t bytes) {
    CopyData part;
    part.tag = tag;
    part.bytes = bytes;
    part.data = data;
    intptr_t taken = 0;
    // Not SMTO_ABORTIFHUNG: the receiver is a console client's window whose
    // thread pumps no messages, waiting for this answer; the system may
    // take it for hung. The time limit bounds a client that is gone.
    return host.sendMessageTimeout(receiver, WM_COPYDATA_, panel.value, reinterpret_cast<intptr_t>(&part), 0, 2000,
                                   taken) &&
           taken != 0;
}

}  // namespace

// The header, then the records in their two runs, to the window in wParam.
intptr_t App::onTraceDump(Hwnd w, uint32_t, uintptr_t wParam, intptr_t lParam) {
    if (!hasMagic(lParam)) return 0;
    if (!traceRing.on()) return control::kTraceIsOff;
    if (store.loads != tracedLoads) {
        traceRing.clear();
        tracedLoads = store.loads;
    }
    control::TraceHeader header{};
    header.layout = control::kTraceLayout;
    header.programVersion = control::kVersionAnswer;
    header.capacity = trace::TraceRing::kCapacity;
    header.recordCount = traceRing.size();
    header.overwritten = traceRing.overwritten();
    const AppSettings& s = model.settings;
    header.tickMs = static_cast<int32_t>(startup.tickPeriodMs);
    header.timeoutTicks = s.timeoutTicks;
    header.minRadius = s.minRadius;
    header.centreX = startup.screenCentre.x;
    header.centreY = startup.screenCentre.y;
    header.stopMode = s.stopMode;
    for (int k = 0; k < kGestureKindCount; ++k) {
        header.turnLevel[k] = model.gestures[k].turnLevel;
        header.split[k] = model.gestures[k].split ? 1 : 0;
        for (int z = 0; z < kZoneCount; ++z) header.codes[k][z] = model.gestures[k].slots[z].code;
    }
    const Hwnd receiver{static_cast<uintptr_t>(wParam)};
    if (!sendPart(host, w, receiver, control::kTracePartHeader, &header, sizeof header))
        return control::kTraceNotTaken;
    trace::TraceRing::Run older, newer;
    traceRing.runs(older, newer);
    // In parts of at most 1024 records (24 KB): a message's data is copied
    // whole through the system, and a bounded part keeps each copy small.
    constexpr uint32_t kPartRecords = 1024;
    for (const trace::TraceRing::Run& run : {older, newer}) {
        for (uint32_t at = 0; at < run.count; at += kPartRecords) {
            const uint32_t count = run.count - at < kPartRecords ? run.count - at : kPartRecords;
            if (!sendPart(host, w, receiver, control::kTracePartRecords, run.first + at,
                          count * static_cast<uint32_t>(sizeof(control::TraceRecord))))
                return control::kTraceNotTaken;
        }
    }
    return control::kTraceDone;
}

intptr_t App::onSystemCommand(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The low four bits of the command are the system's own.
    if ((wParam & 0xFFF0) != kOptionsCommand) return host.defWindowProc(w, msg, wParam, lParam);
    runOptionsDialog(setup, w);
    return 0;
}

intptr_t App::onHealth(Hwnd, uint32_t, uintptr_t wParam, intptr_t lParam) {
    if (!hasMagic(lParam)) return 0;
    switch (wParam) {
    case control::kHealthPause:
        return control::kHealthSpeaks | (pause.paused ? pause.pausedBy : 0) |
               (pause.autoPaused ? control::kPausedByFullScreen : 0);
    case control::kHealthPeriodMs: return startup.tickPeriodMs;
    case control::kHealthTicks: return static_cast<intptr_t>(ticks);
    case control::kHealthSinceTickMs: return static_cast<intptr_t>(host.getTickCount() - lastLoopTickTime);
    default: return 0;
    }
}

intptr_t panelProc(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    App& app = *static_cast<App*>(context);
    // The tick first: it is the message that comes by far the most often.
    if (msg == WM_TIMER_) return app.tickProcedure(context, w, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY_: return app.onDestroy(w, msg, wParam, lParam);
    case WM_PAINT_: return app.mainPanel.onPaint(w, msg, wParam, lParam);
    case WM_ERASEBKGND_: return app.mainPanel.onEraseBackground(w, msg, wParam, lParam);
    case WM_ACTIVATE_: return app.mainPanel.onActivate(w, msg, wParam, lParam);
    case WM_LBUTTONDOWN_: return app.mainPanel.onButtonDown(w, msg, wParam, lParam);
    case WM_LBUTTONUP_: return app.mainPanel.onButtonUp(w, msg, wParam, lParam);
    case WM_NCRBUTTONDOWN_: return app.pause.onNonClientRightClick(w, msg, wParam, lParam);
    case WM_SYSCOMMAND_: return app.onSystemCommand(w, msg, wParam, lParam);
    case control::kVersionMessage:
    case control::kStateMessage:
    case control::kSetStateMessage: return app.pause.onControlMessage(w, msg, wParam, lParam);
    case control::kReloadMessage: return app.onReload(w, msg, wParam, lParam);
    case control::kTraceMessage: return app.onTraceMessage(w, msg, wParam, lParam);
    case control::kTraceDumpMessage: return app.onTraceDump(w, msg, wParam, lParam);
    case control::kHealthMessage: return app.onHealth(w, msg, wParam, lParam);
    default: return app.host.defWindowProc(w, msg, wParam, lParam);
    }
}

}  // namespace orbiton
