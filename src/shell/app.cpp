#include "shell/app.h"

#include "gesture/gesture_acceptance.h"
#include "shell/main_panel.h"

namespace orbiton {

namespace {

constexpr const char* kRefusalText = "このバージョンのWindowsでは動作しません。";
constexpr const char* kRefusalCaption = "ORBITON";

}  // namespace

void App::onGesture(const GestureEvent& event) {
    AcceptanceContext context{host, model, screenCentre, panel, runner};
    acceptGesture(event, context);
}

bool startUp(App& app, Hinstance instance, Hinstance previousInstance, int showCommand) {
    Host& host = app.host;
    app.platformId = host.getVersionPlatformId();
    if (app.platformId == VER_PLATFORM_WIN32s_) {
        host.messageBeep(MB_OK_);
        host.messageBox(0, kRefusalText, kRefusalCaption, MB_ICONERROR_);
        return false;
    }
    app.platform = platformOf(app.platformId);
    app.instance = instance;
    app.store.load();
    app.screenCentre = {host.getSystemMetrics(SM_CXSCREEN_) / 2, host.getSystemMetrics(SM_CYSCREEN_) / 2};
    app.pause.activeIcon = host.loadIcon(instance, kActiveIconId);
    app.pause.pausedIcon = host.loadIcon(instance, kPausedIconId);

    if (previousInstance == 0) {
        WindowClass wc;
        wc.style = CS_HREDRAW_ | CS_VREDRAW_;
        wc.instance = instance;
        wc.icon = app.pause.activeIcon;
        wc.cursor = host.loadCursor(0, IDC_ARROW_);
        wc.background = host.getStockObject(WHITE_BRUSH_);
        wc.className = kPanelClass;
        host.registerClass(wc);
    }
    app.panel = host.createWindowEx(0, kPanelClass, kPanelTitle, kPanelStyle, CW_USEDEFAULT_, CW_USEDEFAULT_,
                                    kPanelWidth, host.getSystemMetrics(SM_CYCAPTION_) + kPanelClientHeight, nullptr,
                                    instance, WindowBinding{panelProc, &app});
    app.runner.panel = app.panel;
    app.panelBitmap = host.loadBitmap(instance, kFaceBitmapId);
    openFeedbackSound(host, app.model.settings.waveFile, app.panel);
    app.tickPeriodMs = static_cast<uint32_t>(app.model.settings.tickMs);
    host.setTimer(app.panel, kTickTimerId, app.tickPeriodMs);

    // Initial state: tracker idle, detection active.
    app.tracker = CircleTracker{};
    app.pause.paused = false;
    app.pause.lastCapsState = 0;
    app.mainPanel.start(app.panel, instance, app.panelBitmap);
    app.setup.instance = instance;
    app.setup.platform = app.platform;
    app.mainPanel.setup = &app.setup;

    host.showWindow(app.panel, showCommand);
    host.updateWindow(app.panel);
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

intptr_t onTick(App& app, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Host& host = app.host;
    // The screen saver's countdown runs while detection is paused as well.
    tickScreenSaver(host, app.screenSaverCountdown, app.panel);
    const int32_t stopMode = app.model.settings.stopMode;
    if (followsCapsLock(stopMode) && app.pause.checkCapsLock(host, host, stopMode, w))
        return host.defWindowProc(w, msg, wParam, lParam);
    if (app.pause.paused) return host.defWindowProc(w, msg, wParam, lParam);
    app.mainPanel.stepActivityDot();

    Point cursor;
    // Without a position (a locked or secure desktop) the cursor counts as not moved.
    if (!host.getCursorPos(cursor)) cursor = app.tracker.previous;
    const bool moved = cursor != app.tracker.previous;
    app.tracker.onSample(cursor, host, app.model, app);
    if (!moved) return host.defWindowProc(w, msg, wParam, lParam);
    return 0;
}

intptr_t onDestroy(App& app, Hwnd w) {
    app.host.killTimer(w, kTickTimerId);
    app.host.deleteObject(app.panelBitmap);
    app.host.postQuitMessage(0);
    return 0;
}

intptr_t panelProc(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    App& app = *static_cast<App*>(context);
    switch (msg) {
    case WM_TIMER_: return onTick(app, w, msg, wParam, lParam);
    case WM_DESTROY_: return onDestroy(app, w);
    case WM_PAINT_: return app.mainPanel.onPaint(w);
    case WM_ERASEBKGND_: return 0;  // the face covers the client area
    case WM_NCRBUTTONDOWN_:
        return onNonClientRightClick(app.pause, app.host, app.model.settings.stopMode, w, msg, wParam, lParam);
    case control::kVersionMessage:
    case control::kStateMessage:
    case control::kSetStateMessage: return onControlMessage(app.pause, app.host, w, msg, wParam, lParam);
    case WM_ACTIVATE_: return app.mainPanel.onActivate(w, msg, wParam, lParam);
    case WM_LBUTTONDOWN_: return app.mainPanel.onButtonDown(w, msg, wParam, lParam);
    case WM_LBUTTONUP_: return app.mainPanel.onButtonUp(w, msg, wParam, lParam);
    default: return app.host.defWindowProc(w, msg, wParam, lParam);
    }
}

}  // namespace orbiton
