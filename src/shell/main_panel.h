// The panel window: its face, its three round buttons and the activity dot
// that tells the user detection is alive.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "shell/panel_face.h"
#include "shell/startup_record.h"

namespace orbiton {

struct SetupContext;

// The face is 200 x 100; the copy leaves out its last row and column.
constexpr int kFaceBlitWidth = 199;
constexpr int kFaceBlitHeight = 99;

// The round buttons; 0 is the plate beside them.
enum PanelButton : int32_t { NoButton = 0, SetupButton = 1, HelpButton = 2, AboutButton = 3 };

// Pressed pictures of Setup, Help, About, drawn over the raised ones.
constexpr uintptr_t kPressedBitmapIds[3] = {106, 107, 108};

// The face is light grey under the dot's first point.
constexpr Colorref kLightGrey = 0x00C0C0C0;
constexpr Colorref kDotColour = 0x0000FFFF;  // yellow
constexpr int kDotPoints = 16;
constexpr int kCrossPixels = 5;
// The dot's five pixels round a path point, always handled in this order.
constexpr Point kCrossOffsets[kCrossPixels] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// A mouse message's client point: x in lParam's low word, y in its high
// word, each an unsigned 16-bit number.
Point clientPointOf(intptr_t lParam);

struct MainPanel {
    MainPanel(Host& host, const StartupRecord& startup, SetupContext& setup)
        : host(host), startup(startup), setup(setup) {}
    MainPanel(const MainPanel&) = delete;
    MainPanel& operator=(const MainPanel&) = delete;

    Host& host;
    // What the panel draws with: the instance its pictures load from, and
    // the face. The window is the one each message comes to.
    const StartupRecord& startup;
    // What the Setup button's dialogs work with.
    SetupContext& setup;

    // From a press on a button until the next release in the panel or the
    // next activation change.
    bool buttonPressed = false;
    static constexpr const Point (&dotPath)[kDotPoints] = kDotPath;
    int32_t dotIndex = 0;
    // What the screen showed under the dot's pixels, in the cross order.
    Colorref savedColours[kCrossPixels] = {kLightGrey, kLightGrey, kLightGrey, kLightGrey, kLightGrey};

    // The state before the panel is first shown: no button pressed, the dot
    // at its first point over light grey.
    void start();

    // The button whose hit circle holds the point: Setup, Help, About
    // tested in this order; NoButton beside them.
    static PanelButton hitTestButton(Point p);
    // Draws the button pressed, straight to the window; nothing for NoButton.
    void showPressedButton(Hwnd w, PanelButton button);
    // One step of the dot per tick; it stands still while the panel is minimised.
    void stepActivityDot(Hwnd w);

    // The window's messages.
    intptr_t onPaint(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    intptr_t onEraseBackground(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    intptr_t onActivate(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    intptr_t onButtonDown(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    intptr_t onButtonUp(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

private:
    void resetDot();
    void runCommand(Hwnd w, PanelButton button);
};

}  // namespace orbiton
