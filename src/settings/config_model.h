// The one in-memory copy of every setting. Filled whole by SettingsStore::load;
// everything else only reads it.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace orbiton {

// Button held while a circle was drawn.
enum MouseButton : int32_t { ButtonNone = 0, ButtonRight = 1, ButtonLeft = 2 };

// Sense of the circle as the user sees it (screen y grows downward).
enum Rotation : int32_t { Clockwise = 0, CounterClockwise = 1 };

// button * 2 + rotation, named "D0R" .. "D2L".
using GestureKind = int32_t;
constexpr int kGestureKindCount = 6;

// 0 the whole screen; 1..4 the quadrants top-left, top-right, bottom-left, bottom-right.
using Zone = int32_t;
constexpr int kZoneCount = 5;

// 1 three quarters of a turn, 2 one turn, anything else two turns.
using TurnLevel = int32_t;

using ActionCode = int32_t;

// A parameter or path is at most this many bytes, plus its NUL.
constexpr int kMaxTextBytes = 143;

struct ActionSlot {
    ActionCode code = 0;
    char param[kMaxTextBytes + 1] = {};
};

// The numbers a model has before it is loaded, and that a missing registry
// value stands for; the store's tables of values name them.
constexpr int32_t kDefaultTickMs = 50;
constexpr int32_t kDefaultMinRadius = 30;
constexpr int32_t kDefaultTimeoutMs = 1000;
constexpr int32_t kDefaultStopMode = 1;
constexpr TurnLevel kDefaultTurnLevel = 1;

struct GestureConfig {
    bool split = false;
    TurnLevel turnLevel = kDefaultTurnLevel;
    ActionSlot slots[kZoneCount];
};

// The language of everything the program shows. Stored values (codes,
// parameters, value names) are the same in both.
enum class Language : int32_t { Japanese, English };

struct AppSettings {
    int32_t tickMs = kDefaultTickMs;
    int32_t minRadius = kDefaultMinRadius;
    int32_t timeoutTicks = kDefaultTimeoutMs / kDefaultTickMs;
    int32_t stopMode = kDefaultStopMode;
    bool beep = false;
    bool confirm = false;
    char waveFile[kMaxTextBytes + 1] = {};
    Language language = Language::Japanese;
    // The options beyond the original, each off unless switched on.
    bool noMenu = false;           // no context menu after an accepted right-button circle
    bool tip = false;              // the turn-progress tip beside the cursor
    bool monitorZones = false;     // quadrants against the circle's own monitor
    bool fullScreenPause = false;  // no circles while a full-screen program is in front
};

struct ConfigModel {
    AppSettings settings;
    GestureConfig gestures[kGestureKindCount];
};

// A circle as the tracker hands it over.
struct GestureEvent {
    int32_t rotation = Clockwise;  // Rotation
    int32_t button = ButtonNone;   // MouseButton
    // Corner 0 is where the chain started, corners 1..3 the turns; corner 3
    // is the three-quarter point.
    Point corners[4];
};

inline GestureKind gestureKindOf(int32_t button, int32_t rotation) { return button * 2 + rotation; }

// "D0R" .. "D2L"; an index outside 0..5 gives an empty name.
const char* gestureKindName(GestureKind kind);

// The stored timeout in milliseconds over the tick, truncating; below 4 ticks becomes 6.
int32_t timeoutTicksFor(int32_t timeoutMs, int32_t tickMs);

}  // namespace orbiton
