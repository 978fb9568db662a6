#include "shell/app.h"

#include "gesture/gesture_acceptance.h"
#include "shell/main_panel.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

constexpr const char* kRefusalCaption = "ORBITON";

}  // namespace

void App::onGesture(const GestureEvent& event) {
    AcceptanceContext context{host, model, startup.screenCentre, startup.panel, runner};
    acceptGesture(event, context);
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
intptr_t App::onTick(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The screen saver's countdown runs while detection is paused as well.
    tickScreenSaver(host, screenSaverCountdown, w);
    if (followsCapsLock(model.settings.stopMode) && pause.checkCapsLock(w))
        return host.defWindowProc(w, msg, wParam, lParam);
    if (pause.paused) return host.defWindowProc(w, msg, wParam, lParam);
    mainPanel.stepActivityDot(w);

    Point cursor;
    // Without a position (a locked or secure desktop) the cursor counts as not moved.
    if (!host.getCursorPos(cursor)) cursor = tracker.previous;
    const bool moved = cursor != tracker.previous;
    tracker.onSample(cursor, host, model, *this);
    if (!moved) return host.defWindowProc(w, msg, wParam, lParam);
    return 0;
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

intptr_t panelProc(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    App& app = *static_cast<App*>(context);
    switch (msg) {
    case WM_TIMER_: return app.onTick(w, msg, wParam, lParam);
    case WM_DESTROY_: return app.onDestroy(w, msg, wParam, lParam);
    case WM_PAINT_: return app.mainPanel.onPaint(w, msg, wParam, lParam);
    case WM_ERASEBKGND_: return app.mainPanel.onEraseBackground(w, msg, wParam, lParam);
    case WM_ACTIVATE_: return app.mainPanel.onActivate(w, msg, wParam, lParam);
    case WM_LBUTTONDOWN_: return app.mainPanel.onButtonDown(w, msg, wParam, lParam);
    case WM_LBUTTONUP_: return app.mainPanel.onButtonUp(w, msg, wParam, lParam);
    case WM_NCRBUTTONDOWN_: return app.pause.onNonClientRightClick(w, msg, wParam, lParam);
    case control::kVersionMessage:
    case control::kStateMessage:
    case control::kSetStateMessage: return app.pause.onControlMessage(w, msg, wParam, lParam);
    case control::kReloadMessage: return app.onReload(w, msg, wParam, lParam);
    default: return app.host.defWindowProc(w, msg, wParam, lParam);
    }
}

}  // namespace orbiton
