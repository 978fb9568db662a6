#include "shell/main_panel.h"

#include "host/scoped.h"
#include "setup/setup_dialogs.h"
#include "shell/about_dialog.h"
#include "shell/help_command.h"

namespace orbiton {

namespace {

// Squares in 64 bits: a point far outside the panel (x near 65535) must not
// wrap round to a small distance.
bool insideHitCircle(Point p, Point centre) {
    const int64_t dx = static_cast<int64_t>(p.x) - centre.x;
    const int64_t dy = static_cast<int64_t>(p.y) - centre.y;
    return dx * dx + dy * dy < static_cast<int64_t>(kButtonHitRadius) * kButtonHitRadius;
}

bool strictlyInside(Point p, const Rect& r) { return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom; }

// Where a pressed picture goes: the square round its button's picture centre.
Point pressedPictureOrigin(PanelButton button) {
    const Point centre = kButtonCentres[button - 1];
    return {centre.x - kButtonDiameter / 2, centre.y - kButtonDiameter / 2};
}

}  // namespace

Point clientPointOf(intptr_t lParam) {
    const auto bits = static_cast<uintptr_t>(lParam);
    return {static_cast<int32_t>(bits & 0xFFFF), static_cast<int32_t>((bits >> 16) & 0xFFFF)};
}

void MainPanel::start() {
    buttonPressed = false;
    resetDot();
}

void MainPanel::resetDot() {
    dotIndex = 0;
    for (Colorref& c : savedColours) c = kLightGrey;
}

PanelButton MainPanel::hitTestButton(Point p) {
    constexpr PanelButton kOrder[3] = {SetupButton, HelpButton, AboutButton};
    for (PanelButton b : kOrder)
        if (insideHitCircle(p, kButtonHitCentres[b - 1])) return b;
    return NoButton;
}

void MainPanel::showPressedButton(Hwnd w, PanelButton button) {
    if (button == NoButton) return;
    buttonPressed = true;
    const Hbitmap picture = host.loadBitmap(startup.instance, kPressedBitmapIds[button - 1]);
    {
        ScopedWindowDC screen(host, w);
        ScopedMemoryDC memory(host, screen.get(), picture);
        const Point at = pressedPictureOrigin(button);
        host.bitBlt(screen.get(), at.x, at.y, kButtonDiameter, kButtonDiameter, memory.get(), 0, 0, SRCCOPY_);
    }
    host.deleteObject(picture);
}

void MainPanel::stepActivityDot(Hwnd w) {
    if (host.isIconic(w)) return;
    ScopedWindowDC screen(host, w);
    const Hdc dc = screen.get();
    // Straight on the screen, no off-screen copy: ten pixel writes and five
    // reads a tick stay cheap.
    Point at = dotPath[dotIndex];
    for (int i = 0; i < kCrossPixels; ++i)
        host.setPixel(dc, at.x + kCrossOffsets[i].x, at.y + kCrossOffsets[i].y, savedColours[i]);
    dotIndex = dotIndex + 1 == kDotPoints ? 0 : dotIndex + 1;
    at = dotPath[dotIndex];
    for (int i = 0; i < kCrossPixels; ++i)
        savedColours[i] = host.getPixel(dc, at.x + kCrossOffsets[i].x, at.y + kCrossOffsets[i].y);
    for (const Point& offset : kCrossOffsets) host.setPixel(dc, at.x + offset.x, at.y + offset.y, kDotColour);
}

intptr_t MainPanel::onPaint(Hwnd w, uint32_t, uintptr_t, intptr_t) {
    ScopedPaint paint(host, w);
    // The face about to be copied covers the dot; point 0 lies on light grey,
    // so the next step restores the right colours from there.
    if (strictlyInside(dotPath[dotIndex], paint.update())) resetDot();
    // The whole face, whatever the update rectangle.
    ScopedMemoryDC memory(host, paint.dc(), startup.face);
    host.bitBlt(paint.dc(), 0, 0, kFaceBlitWidth, kFaceBlitHeight, memory.get(), 0, 0, SRCCOPY_);
    return 0;
}

// The face that every paint copies covers the whole client area.
intptr_t MainPanel::onEraseBackground(Hwnd, uint32_t, uintptr_t, intptr_t) { return 0; }

intptr_t MainPanel::onActivate(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Deactivated while not minimised: repaint, which raises a pressed button.
    if (wParam == 0) host.invalidateRect(w, false);
    buttonPressed = false;
    return host.defWindowProc(w, msg, wParam, lParam);
}

intptr_t MainPanel::onButtonDown(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    showPressedButton(w, hitTestButton(clientPointOf(lParam)));
    return host.defWindowProc(w, msg, wParam, lParam);
}

intptr_t MainPanel::onButtonUp(Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (!buttonPressed) return 0;
    buttonPressed = false;
    host.invalidateRect(w, false);
    // The button under the release point, whichever was pressed.
    runCommand(w, hitTestButton(clientPointOf(lParam)));
    return host.defWindowProc(w, msg, wParam, lParam);
}

void MainPanel::runCommand(Hwnd w, PanelButton button) {
    switch (button) {
    case SetupButton: runSetupMenuDialog(setup, w); break;
    case HelpButton: runHelp(host, startup.instance, setup.model.settings.language, w); break;
    case AboutButton: AboutDialog{host, setup.model.settings.language}.run(startup.instance, w); break;
    default: break;
    }
}

}  // namespace orbiton
