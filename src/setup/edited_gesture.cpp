/*
 * Splits a gesture code into rotation and button, then derives the kind and settings subkey from
 * the two.
 */
#include "setup/setup_dialogs.h"

namespace orbiton {

namespace {

constexpr int32_t kCounterClockwiseBase = 100;

}  // namespace

EditedGesture editedGestureOf(int32_t code) {
    EditedGesture g;
    g.rotation = code < kCounterClockwiseBase ? Clockwise : CounterClockwise;
    // In 64 bits: the lowest code minus one would overflow.
    const int64_t button = int64_t{code} - (code < kCounterClockwiseBase ? 1 : kCounterClockwiseBase + 1);
    // Codes 0 and 100 both give -1 and 4 gives 3, so all are refused; a fresh result also drops
    // the rotation already set.
    if (button < ButtonNone || button > ButtonLeft) return EditedGesture{};
    g.valid = true;
    g.button = static_cast<int32_t>(button);
    g.kind = gestureKindOf(g.button, g.rotation);
    g.subKey = gestureKindName(g.kind);
    return g;
}

}  // namespace orbiton
