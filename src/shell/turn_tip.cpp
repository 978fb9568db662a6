#include "shell/turn_tip.h"

#include <cstring>

#include "text/program_texts.h"
#include "text/text_builder.h"

namespace orbiton {

namespace {

// The index-th of a row's NUL-ended pieces.
const char* pieceOf(TextId id, Language language, int32_t index) {
    const char* p = textOf(id, language);
    while (index-- > 0) p += std::strlen(p) + 1;
    return p;
}

}  // namespace

void tipText(const CircleTracker& t, const ConfigModel& model, Point centre, char* out, size_t capacity) {
    const Language language = model.settings.language;
    const int32_t rotation = t.state < 0 ? CounterClockwise : Clockwise;
    // Each chain's eight states in order: the arcs passed since its start
    // are the state's place in its chain (circle_tracker.cpp's table).
    const int32_t done = t.state > 0 ? (t.state - 1) % 10 : (t.state + 19) % 10;
    const GestureConfig& gesture = model.gestures[gestureKindOf(t.button, rotation)];
    // The tracker's reading of the level: 1 three quarters, 2 one turn, else two.
    const int32_t level = gesture.turnLevel == 1 ? 0 : gesture.turnLevel == 2 ? 1 : 2;
    const char arcs[] = {static_cast<char>('0' + done), '/', "348"[level], '\0'};
    TextBuilder b(out, capacity);
    b.add(pieceOf(TextId::TipDirections, language, rotation));
    b.add(pieceOf(TextId::TipButtons, language, t.button)).add("\n").add(arcs);
    b.add(pieceOf(TextId::TipLevels, language, level));
    if (!gesture.split) return;
    // The centre of the corners stored so far, as acceptance takes the
    // centre of all four.
    const int32_t count = done < 3 ? done + 1 : 4;
    int64_t sx = 0, sy = 0;
    for (int32_t i = 0; i < count; ++i) {
        sx += t.corners[i].x;
        sy += t.corners[i].y;
    }
    // Compared as sums, without a division.
    const int32_t quadrant = (sx >= int64_t{centre.x} * count ? 1 : 0) + (sy >= int64_t{centre.y} * count ? 2 : 0);
    b.add(pieceOf(TextId::TipQuadrants, language, quadrant));
}

void TurnTip::hide() {
    if (!shown) return;
    shown = false;
    host.showWindow(window, SW_HIDE_);
}

// Owned by the panel, so that the actions that walk the top-level windows
// (minimise all) pass it by as they pass every owned window.
void TurnTip::make() {
    WindowClass wc;
    wc.instance = startup.instance;
    wc.background = host.getStockObject(WHITE_BRUSH_);
    wc.className = kTipClass;
    host.registerClass(wc);
    // Layered and transparent: clicks go through to what is below it.
    window = host.createWindowEx(WS_EX_TOPMOST_ | WS_EX_TRANSPARENT_ | WS_EX_TOOLWINDOW_ | WS_EX_LAYERED_ |
                                     WS_EX_NOACTIVATE_,
                                 kTipClass, "", WS_POPUP_ | WS_BORDER_, 0, 0, kTipWidthJapanese, kTipHeight,
                                 startup.panel, startup.instance, WindowBinding{procedure, this});
    if (window) host.setLayeredWindowAttributes(window, 0, kTipAlpha, LWA_ALPHA_);
}

void TurnTip::show(const CircleTracker& tracker, Point cursor, const ConfigModel& model) {
    if (!made) {
        made = true;
        make();
    }
    if (!window) return;
    char next[kTipTextCapacity];
    tipText(tracker, model, startup.screenCentre, next, sizeof next);
    if (std::strcmp(next, text) != 0) {
        std::memcpy(text, next, sizeof text);
        host.invalidateRect(window, true);
    }
    const int32_t width = model.settings.language == Language::English ? kTipWidthEnglish : kTipWidthJapanese;
    Point to{cursor.x + kTipOffset, cursor.y + kTipOffset};
    if (to.x + width > 2 * startup.screenCentre.x) to.x = cursor.x - kTipOffset - width;
    if (to.y + kTipHeight > 2 * startup.screenCentre.y) to.y = cursor.y - kTipOffset - kTipHeight;
    if (shown && to == at) return;
    at = to;
    shown = true;
    host.setWindowPos(window, HWND_TOPMOST_, to.x, to.y, width, kTipHeight, SWP_NOACTIVATE_ | SWP_SHOWWINDOW_);
}

intptr_t TurnTip::procedure(void* context, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TurnTip& tip = *static_cast<TurnTip*>(context);
    if (msg != WM_PAINT_) return tip.host.defWindowProc(w, msg, wParam, lParam);
    PaintInfo paint;
    tip.host.beginPaint(w, paint);
    tip.host.drawText(paint.dc, tip.text, Rect{2, 2, kTipWidthEnglish, kTipHeight}, DT_NOPREFIX_);
    tip.host.endPaint(w, paint);
    return 0;
}

}  // namespace orbiton
