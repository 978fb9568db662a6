#include "setup/setup_dialogs.h"

namespace orbiton {

namespace {

constexpr int32_t kCounterClockwiseBase = 100;

}  // namespace

EditedGesture editedGestureOf(int32_t code) {
    EditedGesture g;
    g.rotation = code < kCounterClockwiseBase ? Clockwise : CounterClockwise;
    g.button = code < kCounterClockwiseBase ? code - 1 : code - (kCounterClockwiseBase + 1);
    g.valid = g.button >= ButtonNone && g.button <= ButtonLeft;
    if (!g.valid) return EditedGesture{};
    g.kind = gestureKindOf(g.button, g.rotation);
    g.subKey = gestureKindName(g.kind);
    return g;
}

}  // namespace orbiton
