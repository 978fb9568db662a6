#include "actions/window_search.h"

#include <cstring>

#include "host/window_queries.h"

namespace orbiton {

namespace {

// Bytes read of a title or a class name, the NUL included: a longer prefix
// matches no window.
constexpr int kTitleCapacity = 80;
constexpr int kClassCapacity = 80;

constexpr int kGlideSteps = 51;
constexpr int kGlideDivisor = 50;
constexpr int kGlideInset = 4;

}  // namespace

Hwnd findWindowByTitle(Windowing& windowing, Hwnd panel, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return walkFromPanel(windowing, panel, [&](Hwnd w) {
        return std::strncmp(prefix, windowTitle<kTitleCapacity>(windowing, w).text, length) == 0;
    });
}

Hwnd findWindowByClass(Windowing& windowing, const char* prefix) {
    const size_t length = std::strlen(prefix);
    for (uint32_t relation : {GW_HWNDNEXT_, GW_HWNDPREV_}) {
        // Each walk starts from whatever is in front at that moment.
        for (Hwnd w = windowing.getForegroundWindow(); w != 0; w = windowing.getWindow(w, relation))
            if (std::strncmp(prefix, windowClassName<kClassCapacity>(windowing, w).text, length) == 0) return w;
    }
    return 0;
}

void glideCursorToWindow(Host& host, Hwnd window) {
    const Rect r = windowRect(host, window);
    Point cursor;
    host.getCursorPos(cursor);
    const int32_t stepX = (r.left - cursor.x + kGlideInset) / kGlideDivisor;
    const int32_t stepY = (r.top - cursor.y + kGlideInset) / kGlideDivisor;
    Point at = cursor;
    for (int i = 0; i < kGlideSteps; ++i) {
        at.x += stepX;
        at.y += stepY;
        host.setCursorPos(at.x, at.y);
    }
    host.setCursorPos(r.left + kGlideInset, r.top + kGlideInset);
}

}  // namespace orbiton
