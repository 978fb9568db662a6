#include "shell/turn_tip.h"

#include <cstring>


namespace orbiton {

namespace {

// The tip's words in each language (program_texts.inc says what they hold).
#define ORBITON_TEXT(name, japanese, english)
#define ORBITON_TIP_WORDS(japanese, english)        \
    constexpr char kTipWordsJapanese[] = japanese; \
    constexpr char kTipWordsEnglish[] = english;
#include "text/program_texts.inc"
#undef ORBITON_TIP_WORDS
#undef ORBITON_TEXT
constexpr uint32_t kButtonPieces = 2, kLevelPieces = 5, kQuadrantPieces = 8, kTipPieces = 12;

// Appends the index-th piece.
char* addPiece(char* out, const char* words, uint32_t index) {
    for (; index > 0; --index) words += std::strlen(words) + 1;
    while (*words) *out++ = *words++;
    return out;
}

// The longest text the pieces make, for the bound on the buffer.
constexpr size_t longestText(const char* words) {
    size_t longest[4] = {}, part = 0;
    for (uint32_t piece = 0; piece < kTipPieces; ++piece) {
        size_t n = 0;
        while (words[n]) ++n;
        part = piece < kButtonPieces ? 0 : piece < kLevelPieces ? 1 : piece < kQuadrantPieces ? 2 : 3;
        if (n > longest[part]) longest[part] = n;
        words += n + 1;
    }
    return longest[0] + longest[1] + 4 + longest[2] + longest[3];
}
static_assert(longestText(kTipWordsJapanese) < kTipTextCapacity && longestText(kTipWordsEnglish) < kTipTextCapacity,
              "every tip text fits its buffer");

}  // namespace

uint32_t tipText(const CircleTracker& t, const ConfigModel& model, Point centre, char (&text)[kTipTextCapacity]) {
    const Language language = model.settings.language;
    const char* words = language == Language::English ? kTipWordsEnglish : kTipWordsJapanese;
    const uint32_t rotation = t.state < 0 ? CounterClockwise : Clockwise;
    // Each chain's eight states in order: the arcs passed since its start
    // are the state's place in its chain (circle_tracker.cpp's table), for
    // the four chains alike (1..8, 11..18, -9..-2, -19..-12).
    const uint32_t done = static_cast<uint32_t>(t.state + 19) % 10;
    const uint32_t button = static_cast<uint32_t>(t.button);
    const GestureConfig& gesture = model.gestures[gestureKindOf(t.button, static_cast<int32_t>(rotation))];
    // The tracker's reading of the level: 1 three quarters, 2 one turn, else two.
    const uint32_t level = static_cast<uint32_t>(gesture.turnLevel - 1) < 2 ? gesture.turnLevel - 1 : 2;
    char* out = addPiece(text, words, rotation);
    out = addPiece(out, words, kButtonPieces + button);
    *out++ = '\n';
    *out++ = static_cast<char>('0' + done);
    *out++ = '/';
    *out++ = "348"[level];
    out = addPiece(out, words, kLevelPieces + level);
    uint32_t quadrant = 0;
    if (gesture.split) {
        // The centre of the corners stored so far, as acceptance takes the
        // centre of all four; compared as sums, without a division. The
        // corners are cursor positions, far inside the range of the sums.
        const int32_t count = done < 3 ? static_cast<int32_t>(done) + 1 : 4;
        int32_t sx = 0, sy = 0;
        for (int32_t i = 0; i < count; ++i) {
            sx += t.corners[i].x;
            sy += t.corners[i].y;
        }
        quadrant = (sx >= centre.x * count ? 1 : 0) + (sy >= centre.y * count ? 2 : 0);
        out = addPiece(out, words, kQuadrantPieces + quadrant);
        quadrant += 1;
    }
    *out = '\0';
    return done | level << 3 | button << 5 | rotation << 7 | quadrant << 8 | static_cast<uint32_t>(language) << 11 |
           1u << 12;
}

void TurnTip::hide() {
    if (!shown) return;
    shown = false;
    host.showWindow(window, SW_HIDE_);
}

// Made on the first call. Owned by the panel, so that the actions that walk
// the top-level windows (minimise all) pass it by as they pass every owned
// window; layered and transparent, so that clicks go through to what is
// below it.
void TurnTip::show(const CircleTracker& tracker, Point cursor, const ConfigModel& model) {
    if (!made) {
        made = true;
        WindowClass wc;
        wc.instance = startup.instance;
        wc.background = host.getStockObject(WHITE_BRUSH_);
        wc.className = kTipClass;
        host.registerClass(wc);
        window = host.createWindowEx(WS_EX_TOPMOST_ | WS_EX_TRANSPARENT_ | WS_EX_TOOLWINDOW_ | WS_EX_LAYERED_ |
                                         WS_EX_NOACTIVATE_,
                                     kTipClass, "", WS_POPUP_ | WS_BORDER_, 0, 0, kTipWidthJapanese, kTipHeight,
                                     startup.panel, startup.instance, WindowBinding{procedure, this});
        if (window) host.setLayeredWindowAttributes(window, 0, kTipAlpha, LWA_ALPHA_);
    }
    if (!window) return;
    // Redrawn when what it says has changed.
    const uint32_t key = tipText(tracker, model, startup.screenCentre, text);
    if (key != drawnKey) {
        drawnKey = key;
        host.invalidateRect(window, true);
    }
    const int32_t width = model.settings.language == Language::English ? kTipWidthEnglish : kTipWidthJapanese;
    Point to{cursor.x + kTipOffset, cursor.y + kTipOffset};
    if (to.x + width > 2 * startup.screenCentre.x) to.x = cursor.x - kTipOffset - width;
    if (to.y + kTipHeight > 2 * startup.screenCentre.y) to.y = cursor.y - kTipOffset - kTipHeight;
    // Every tick that shows it moves it: a chain's every sample moves the cursor.
    shown = true;
    // The handle made here, not read from a constant object.
    host.setWindowPos(window, Hwnd{HWND_TOPMOST_.value}, to.x, to.y, width, kTipHeight, SWP_NOACTIVATE_ | SWP_SHOWWINDOW_);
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
