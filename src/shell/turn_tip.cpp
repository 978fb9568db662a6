#include "shell/turn_tip.h"

#include <cstring>

#include "text/program_texts.h"

namespace orbiton {

namespace {

// Appends the index-th of a row's NUL-ended pieces. Given the row's text,
// not its name: a name known only at run time would bring every text of
// the table into this file's constants.
char* addPiece(char* out, const char* p, int32_t index) {
    while (index-- > 0) p += std::strlen(p) + 1;
    while (*p) *out++ = *p++;
    return out;
}

// The longest piece of a row, for the bound on the whole text below.
constexpr size_t longestPiece(const char* p, int pieces) {
    size_t longest = 0;
    for (; pieces > 0; --pieces) {
        size_t n = 0;
        while (p[n]) ++n;
        if (n > longest) longest = n;
        p += n + 1;
    }
    return longest;
}

constexpr size_t longestText(Language l) {
    return longestPiece(textOf(TextId::TipDirections, l), 2) + longestPiece(textOf(TextId::TipButtons, l), 3) +
           4 + longestPiece(textOf(TextId::TipLevels, l), 3) + longestPiece(textOf(TextId::TipQuadrants, l), 4);
}
static_assert(longestText(Language::Japanese) < kTipTextCapacity && longestText(Language::English) < kTipTextCapacity,
              "every tip text fits its buffer");

}  // namespace

void tipText(const CircleTracker& t, const ConfigModel& model, Point centre, char (&text)[kTipTextCapacity]) {
    const Language language = model.settings.language;
    const int32_t rotation = t.state < 0 ? CounterClockwise : Clockwise;
    // Each chain's eight states in order: the arcs passed since its start
    // are the state's place in its chain (circle_tracker.cpp's table).
    const int32_t done = t.state > 0 ? (t.state - 1) % 10 : (t.state + 19) % 10;
    const GestureConfig& gesture = model.gestures[gestureKindOf(t.button, rotation)];
    // The tracker's reading of the level: 1 three quarters, 2 one turn, else two.
    const int32_t level = gesture.turnLevel == 1 ? 0 : gesture.turnLevel == 2 ? 1 : 2;
    char* out = addPiece(text, textOf(TextId::TipDirections, language), rotation);
    out = addPiece(out, textOf(TextId::TipButtons, language), t.button);
    *out++ = '\n';
    *out++ = static_cast<char>('0' + done);
    *out++ = '/';
    *out++ = "348"[level];
    out = addPiece(out, textOf(TextId::TipLevels, language), level);
    if (gesture.split) {
        // The centre of the corners stored so far, as acceptance takes the
        // centre of all four; compared as sums, without a division.
        const int32_t count = done < 3 ? done + 1 : 4;
        int64_t sx = 0, sy = 0;
        for (int32_t i = 0; i < count; ++i) {
            sx += t.corners[i].x;
            sy += t.corners[i].y;
        }
        const int32_t quadrant =
            (sx >= int64_t{centre.x} * count ? 1 : 0) + (sy >= int64_t{centre.y} * count ? 2 : 0);
        out = addPiece(out, textOf(TextId::TipQuadrants, language), quadrant);
    }
    *out = '\0';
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
    tipText(tracker, model, startup.screenCentre, next);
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
