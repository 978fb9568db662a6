#include "support/reference_circle_tracker.h"

namespace orbiton::testing {

namespace {

enum Direction { Up, Right, Down, Left };

enum Step { Corner1, Corner2, Corner3, ThreeQuarters, OneTurn, TwoTurns };

// The steps of a chain, by position 0..7 within it.
constexpr Step kChainSteps[8] = {Corner1, Corner2, ThreeQuarters, OneTurn,
                                 Corner1, Corner2, Corner3,        TwoTurns};

// Each chain's guards in order; the turn of a state is the next state's guard.
struct Chain {
    int32_t first;
    Direction guards[4];
};
constexpr Chain kChains[4] = {
    {1, {Up, Right, Down, Left}},     // clockwise from the lower-left arc
    {11, {Down, Left, Up, Right}},    // clockwise from the upper-right arc
    {-9, {Up, Left, Down, Right}},    // counter-clockwise from the lower-right arc
    {-19, {Down, Right, Up, Left}},   // counter-clockwise from the upper-left arc
};

bool moves(Direction d, int32_t dx, int32_t dy) {
    switch (d) {
    case Up: return dy < 0;
    case Down: return dy > 0;
    case Left: return dx < 0;
    case Right: return dx > 0;
    }
    return false;
}

struct Row {
    Direction guard;
    Direction turn;
    Step step;
};

bool rowOf(int32_t state, Row& row) {
    for (const Chain& c : kChains) {
        const int32_t position = state - c.first;
        if (position >= 0 && position < 8) {
            row = {c.guards[position % 4], c.guards[(position + 1) % 4], kChainSteps[position]};
            return true;
        }
    }
    return false;
}

// Only the sign of each component counts; the difference is taken in 64 bits
// so that no pair of 32-bit coordinates can overflow it.
int32_t sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

// The steps are inline and defined before onSample, their one caller, so
// that the per-tick path costs no calls.
inline void ReferenceCircleTracker::sampleButtons(Input& input) {
    // Later tests overwrite earlier ones: async outranks queued, left outranks right.
    if (keyIsDown(input.getKeyState(VK_RBUTTON_))) button = ButtonRight;
    if (keyIsDown(input.getKeyState(VK_LBUTTON_))) button = ButtonLeft;
    if (keyIsDown(input.getAsyncKeyState(VK_RBUTTON_))) button = ButtonRight;
    if (keyIsDown(input.getAsyncKeyState(VK_LBUTTON_))) button = ButtonLeft;
}

inline void ReferenceCircleTracker::startChain(int32_t dx, int32_t dy) {
    int32_t start = 0;
    if (dx < 0 && dy < 0) start = 1;
    else if (dx > 0 && dy > 0) start = 11;
    else if (dx > 0 && dy < 0) start = -9;
    else if (dx < 0 && dy > 0) start = -19;
    if (start == 0) return;
    state = start;
    corners[0] = current;
    idleTicks = 0;
    button = ButtonNone;
}

inline void ReferenceCircleTracker::advance(int32_t dx, int32_t dy, Input& input, const ConfigModel& model, GestureSink& sink) {
    Row row;
    // A failed guard ends the chain; this tick's motion starts no new one.
    if (!rowOf(state, row) || !moves(row.guard, dx, dy)) {
        state = 0;
        return;
    }
    sampleButtons(input);
    if (!moves(row.turn, dx, dy)) {
        idleTicks += 1;
        if (idleTicks == model.settings.timeoutTicks) state = 0;
        return;
    }
    const int32_t rotation = state < 0 ? CounterClockwise : Clockwise;
    // The button of this very tick decides how far the gesture must turn.
    const int32_t turnLevel = model.gestures[gestureKindOf(button, rotation)].turnLevel;
    switch (row.step) {
    case Corner1: corners[1] = current; state += 1; return;
    case Corner2: corners[2] = current; state += 1; return;
    case Corner3: corners[3] = current; state += 1; return;
    case ThreeQuarters:
        corners[3] = current;
        if (turnLevel == 1) {
            complete(sink);
            return;
        }
        break;
    case OneTurn:
        if (turnLevel == 2) {
            complete(sink);
            return;
        }
        break;
    case TwoTurns: complete(sink); return;
    }
    // Three quarters or one turn passed without completing: the count of
    // ticks without progress starts again for the next stretch.
    idleTicks = 0;
    state += 1;
}

inline void ReferenceCircleTracker::complete(GestureSink& sink) {
    GestureEvent event;
    event.rotation = state < 0 ? CounterClockwise : Clockwise;
    event.button = button;
    for (int i = 0; i < 4; ++i) event.corners[i] = corners[i];
    // Idle before the hand-over, so that samples nested in it track anew.
    state = 0;
    sink.onGesture(event);
}

void ReferenceCircleTracker::onSample(Point position, Input& input, const ConfigModel& model, GestureSink& sink) {
    current = position;
    if (current == previous) {
        state = 0;
        return;
    }
    const int32_t dx = sign(static_cast<int64_t>(current.x) - previous.x);
    const int32_t dy = sign(static_cast<int64_t>(current.y) - previous.y);
    if (state == 0) startChain(dx, dy);
    else advance(dx, dy, input, model, sink);
    // A nested sample taken during the hand-over is the one kept.
    previous = current;
}

}  // namespace orbiton::testing
