#include "setup/setup_dialogs.h"

namespace orbiton {

namespace {

constexpr int32_t kCounterClockwiseBase = 100;

}  // namespace

EditedGesture editedGestureOf(int32_t code) {
    const bool counterClockwise = code >= kCounterClockwiseBase;
    // The code of the gesture with no button held; the button adds to it.
    const int32_t noButtonCode = counterClockwise ? kCounterClockwiseBase + 1 : 1;
    // Checked before subtracting, so that no code can overflow.
    if (code < noButtonCode || code > noButtonCode + ButtonLeft) return EditedGesture{};
    EditedGesture g;
    g.valid = true;
    g.rotation = counterClockwise ? CounterClockwise : Clockwise;
    g.button = code - noButtonCode;
    g.kind = gestureKindOf(g.button, g.rotation);
    g.subKey = gestureKindName(g.kind);
    return g;
}

}  // namespace orbiton
