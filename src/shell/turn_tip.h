// "Tip": while a chain is in progress, a small window beside the cursor
// shows the direction, the button, the turns done against the turn level
// in force and, for a split gesture, the quadrant. It never takes the focus
// or a click, and is hidden soon after the chain ends.
//
// The window is made on the first tick that shows it, then only shown,
// moved, redrawn and hidden; while it is hidden and no chain runs, a tick
// costs it a test of the tracker's state and of its own flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gesture/circle_tracker.h"
#include "host/host.h"
#include "settings/config_model.h"
#include "shell/startup_record.h"

namespace orbiton {

constexpr const char* kTipClass = "ORBITON32 tip";
// A chain shows the tip once the tracker has been out of idle this many
// ticks in a row: the short runs that a plain motion of the mouse makes
// never show it.
constexpr int32_t kTipAfterTicks = 3;
// The window's place beside the cursor (below and right of it, or on the
// other side where the screen ends), its size in each language, its opacity.
constexpr int32_t kTipOffset = 20;
constexpr int32_t kTipHeight = 38;
constexpr int32_t kTipWidthJapanese = 160;
constexpr int32_t kTipWidthEnglish = 256;
constexpr uint8_t kTipAlpha = 230;
// The text: two lines, in fewer bytes than this with the terminator.
constexpr size_t kTipTextCapacity = 80;

// The tip's text for the tracker's chain (not idle) in the language in
// force: "direction, button" on the first line, "arcs done/needed of the
// level" on the second, and the quadrant that the corners so far give
// against the centre when the gesture is split. Returns a key that differs
// whenever the text does, and is never 0.
uint32_t tipText(const CircleTracker& tracker, const ConfigModel& model, Point centre, char (&text)[kTipTextCapacity]);

struct TurnTip {
    TurnTip(Host& host, const StartupRecord& startup) : host(host), startup(startup) {}
    TurnTip(const TurnTip&) = delete;
    TurnTip& operator=(const TurnTip&) = delete;

    Host& host;
    const StartupRecord& startup;

    Hwnd window;          // once made
    bool made = false;    // the making was tried (it is tried once)
    bool shown = false;
    int32_t chainTicks = 0;  // ticks in a row with the tracker out of idle
    // What its paint draws: written before the window is first shown, so
    // that App's construction has nothing to clear here.
    char text[kTipTextCapacity];
    uint32_t drawnKey = 0;  // tipText's key of the text last drawn

    // After the tick's sample, with the tip on.
    void afterSample(const CircleTracker& tracker, Point cursor, const ConfigModel& model) {
        if (tracker.state == 0) {
            chainTicks = 0;
            if (shown) hide();
            return;
        }
        if (++chainTicks >= kTipAfterTicks) show(tracker, cursor, model);
    }
    // Hidden at once (the chain ended, the tip switched off, detection paused).
    void hide();

private:
    [[gnu::noinline]] void show(const CircleTracker& tracker, Point cursor, const ConfigModel& model);
    static intptr_t procedure(void* tip, Hwnd w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
};

}  // namespace orbiton
