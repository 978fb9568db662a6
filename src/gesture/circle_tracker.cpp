#include "gesture/circle_tracker.h"

namespace orbiton {

namespace {

enum Direction { Up, Right, Down, Left };

// What a state of a chain does on its turn, and what the two other kinds of
// state do with any moving sample. To go on is to take the next state.
enum Step {
    Unused,         // no chain uses the state: the chain ends
    Start,          // idle: a diagonal motion starts the chain of its direction
    Corner1,        // store corner 1 and go on
    Corner2,        // store corner 2 and go on
    Corner3,        // store corner 3 and go on
    ThreeQuarters,  // store corner 3; complete if the gesture turns 3/4, else go on afresh
    OneTurn,        // complete if the gesture turns once, else go on afresh
    TwoTurns,       // complete
};

// A moving sample in a chain must keep to the guard's direction, or the
// chain ends. Moving in the turn's direction as well, it has passed the
// circle's next extreme point: the state takes its step.
struct Row {
    Direction guard;
    Direction turn;
    Step step;
};

constexpr int32_t kLowestState = -19;
constexpr int32_t kHighestState = 18;

// The rule: one row per state from -19 to 18. Each chain goes round the
// four arcs of a circle twice; the turn of a state is the guard of the
// next. The guard and turn of the unused and idle rows are never read.
constexpr Row kRows[] = {
    // counter-clockwise from the upper-left arc
    {Down, Right, Corner1},        // -19
    {Right, Up, Corner2},          // -18
    {Up, Left, ThreeQuarters},     // -17
    {Left, Down, OneTurn},         // -16
    {Down, Right, Corner1},        // -15
    {Right, Up, Corner2},          // -14
    {Up, Left, Corner3},           // -13
    {Left, Down, TwoTurns},        // -12
    {Up, Up, Unused},              // -11
    {Up, Up, Unused},              // -10
    // counter-clockwise from the lower-right arc
    {Up, Left, Corner1},           // -9
    {Left, Down, Corner2},         // -8
    {Down, Right, ThreeQuarters},  // -7
    {Right, Up, OneTurn},          // -6
    {Up, Left, Corner1},           // -5
    {Left, Down, Corner2},         // -4
    {Down, Right, Corner3},        // -3
    {Right, Up, TwoTurns},         // -2
    {Up, Up, Unused},              // -1
    {Up, Up, Start},               // 0
    // clockwise from the lower-left arc
    {Up, Right, Corner1},          // 1
    {Right, Down, Corner2},        // 2
    {Down, Left, ThreeQuarters},   // 3
    {Left, Up, OneTurn},           // 4
    {Up, Right, Corner1},          // 5
    {Right, Down, Corner2},        // 6
    {Down, Left, Corner3},         // 7
    {Left, Up, TwoTurns},          // 8
    {Up, Up, Unused},              // 9
    {Up, Up, Unused},              // 10
    // clockwise from the upper-right arc
    {Down, Left, Corner1},         // 11
    {Left, Up, Corner2},           // 12
    {Up, Right, ThreeQuarters},    // 13
    {Right, Down, OneTurn},        // 14
    {Down, Left, Corner1},         // 15
    {Left, Up, Corner2},           // 16
    {Up, Right, Corner3},          // 17
    {Right, Down, TwoTurns},       // 18
};
static_assert(sizeof kRows / sizeof kRows[0] == kHighestState - kLowestState + 1, "one row per state");

// Only the tracker writes the state, so it is always one of the table's;
// any other value ends the chain as an unused state does.
Row rowOf(int32_t state) {
    if (state < kLowestState || state > kHighestState) return {Up, Up, Unused};
    return kRows[state - kLowestState];
}

// Strict comparisons of the coordinates themselves: no difference is taken,
// so none can overflow.
bool moves(Direction d, Point from, Point to) {
    switch (d) {
    case Up: return to.y < from.y;
    case Down: return to.y > from.y;
    case Left: return to.x < from.x;
    case Right: return to.x > from.x;
    }
    return false;
}

// A moving sample while idle: a diagonal motion starts the chain of its
// direction; a motion along one axis leaves the tracker idle. No button is
// sampled on this tick.
void start(CircleTracker& t) {
    const Point from = t.previous, to = t.current;
    int32_t chain = 0;
    if (to.x < from.x && to.y < from.y) chain = 1;          // up-left
    else if (to.x > from.x && to.y > from.y) chain = 11;    // down-right
    else if (to.x > from.x && to.y < from.y) chain = -9;    // up-right
    else if (to.x < from.x && to.y > from.y) chain = -19;   // down-left
    if (chain == 0) return;
    t.state = chain;
    t.corners[0] = to;
    t.idleTicks = 0;
    t.button = ButtonNone;
}

// Later tests overwrite earlier ones: async outranks queued, left outranks right.
void sampleButtons(CircleTracker& t, Input& input) {
    if (keyIsDown(input.getKeyState(VK_RBUTTON_))) t.button = ButtonRight;
    if (keyIsDown(input.getKeyState(VK_LBUTTON_))) t.button = ButtonLeft;
    if (keyIsDown(input.getAsyncKeyState(VK_RBUTTON_))) t.button = ButtonRight;
    if (keyIsDown(input.getAsyncKeyState(VK_LBUTTON_))) t.button = ButtonLeft;
}

// How far the gesture must turn: 1 three quarters, 2 one turn, else two.
// The button of this very tick decides which gesture it is.
TurnLevel turnLevelOf(const CircleTracker& t, const ConfigModel& model) {
    const int32_t rotation = t.state < 0 ? CounterClockwise : Clockwise;
    return model.gestures[gestureKindOf(t.button, rotation)].turnLevel;
}

// Hands the circle over to the sink.
void complete(CircleTracker& t, GestureSink& sink) {
    GestureEvent event;
    event.rotation = t.state < 0 ? CounterClockwise : Clockwise;
    event.button = t.button;
    for (int i = 0; i < 4; ++i) event.corners[i] = t.corners[i];
    // Idle before the hand-over, so that samples nested in it track anew.
    t.state = 0;
    sink.onGesture(event);
}

// A moving sample in a chain: the row of its state applied to it.
void follow(CircleTracker& t, const Row& row, Input& input, const ConfigModel& model, GestureSink& sink) {
    const Point from = t.previous, to = t.current;
    // A failed guard ends the chain; this tick's motion starts no new one.
    if (!moves(row.guard, from, to)) {
        t.state = 0;
        return;
    }
    const bool turned = moves(row.turn, from, to);
    sampleButtons(t, input);
    if (!turned) {
        // A tick without progress: too many in a row end the chain.
        t.idleTicks += 1;
        if (t.idleTicks == model.settings.timeoutTicks) t.state = 0;
        return;
    }
    switch (row.step) {
    case Corner1: t.corners[1] = t.current; break;
    case Corner2: t.corners[2] = t.current; break;
    case Corner3: t.corners[3] = t.current; break;
    case ThreeQuarters:
        t.corners[3] = t.current;
        if (turnLevelOf(t, model) == 1) return complete(t, sink);
        // Passed without completing: afresh, that is the count of ticks
        // without progress starts again for the next stretch.
        t.idleTicks = 0;
        break;
    case OneTurn:
        if (turnLevelOf(t, model) == 2) return complete(t, sink);
        t.idleTicks = 0;
        break;
    case TwoTurns: return complete(t, sink);
    case Unused:
    case Start: break;  // not states of a chain: onSample does not come here with them
    }
    t.state += 1;
}

}  // namespace

void CircleTracker::onSample(Point position, Input& input, const ConfigModel& model, GestureSink& sink) {
    current = position;
    // Not moved: the chain ends; nothing else changes and no button is read.
    if (current == previous) {
        state = 0;
        return;
    }
    const Row row = rowOf(state);
    switch (row.step) {
    case Start: start(*this); break;
    case Unused: state = 0; break;
    default: follow(*this, row, input, model, sink); break;
    }
    // A nested sample taken during the hand-over is the one kept.
    previous = current;
}

}  // namespace orbiton
