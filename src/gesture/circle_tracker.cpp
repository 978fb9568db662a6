#include "gesture/circle_tracker.h"

#include <array>
#include <cstring>
#include <utility>

namespace orbiton {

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

// What a state does with a moving sample: start a chain, follow one, or
// (for the values no chain uses) end.
enum Kind { Idle, Along, Unused };
struct Row {
    Kind kind;
    Direction guard;
    Direction turn;
    Step step;
};

constexpr Row rowOf(int32_t state) {
    if (state == 0) return {Idle, Up, Up, Corner1};
    for (const Chain& c : kChains) {
        const int32_t position = state - c.first;
        if (position >= 0 && position < 8)
            return {Along, c.guards[position % 4], c.guards[(position + 1) % 4], kChainSteps[position]};
    }
    return {Unused, Up, Up, Corner1};
}

// The rows above are read at compile time only. At run time each state from
// -19 to 18 is one entry of a table of functions, chosen by one indexed jump
// per moving sample; each function knows its tests at compile time, so that
// a test is one comparison, with no search over the chains.
constexpr int32_t kLowestState = -19;
constexpr int32_t kStateCount = 38;

// Every step of a state takes the tracker's arguments as onSample got them
// (the position already stored in `current`), so that each can jump to the
// next with nothing to move.
using StateStep = void (*)(CircleTracker&, Point, Input&, const ConfigModel&, GestureSink&);

// Strict comparisons of the coordinates themselves: no difference is taken,
// so none can overflow.
template <Direction d>
bool moves(int32_t x, int32_t y, Point previous) {
    if constexpr (d == Up) return y < previous.y;
    else if constexpr (d == Down) return y > previous.y;
    else if constexpr (d == Left) return x < previous.x;
    else return x > previous.x;
}

// Out of line with its signature as written: the compiler must neither
// inline it nor drop an unused parameter, which would cost the jump to it a
// shuffle of registers.
#if defined(__GNUC__) && !defined(__clang__)
#define ORBITON_AS_WRITTEN __attribute__((noipa))
#else
#define ORBITON_AS_WRITTEN __attribute__((noinline))
#endif

// Later tests overwrite earlier ones: async outranks queued, left outranks
// right. Out of line, so that only samples that read the buttons pay for the
// registers kept across the calls; it takes the position it does not use so
// that a step can jump to it with its arguments where they are.
ORBITON_AS_WRITTEN void sampleButtons(CircleTracker& t, Point, Input& input) {
    if (keyIsDown(input.getKeyState(VK_RBUTTON_))) t.button = ButtonRight;
    if (keyIsDown(input.getKeyState(VK_LBUTTON_))) t.button = ButtonLeft;
    if (keyIsDown(input.getAsyncKeyState(VK_RBUTTON_))) t.button = ButtonRight;
    if (keyIsDown(input.getAsyncKeyState(VK_LBUTTON_))) t.button = ButtonLeft;
}

void startChain(CircleTracker& t, Point position, Input&, const ConfigModel&, GestureSink&) {
    const Point p = t.previous;
    int32_t start = 0;
    if (position.x < p.x) {
        if (position.y < p.y) start = 1;          // up-left
        else if (position.y > p.y) start = -19;   // down-left
    } else if (position.x > p.x) {
        if (position.y > p.y) start = 11;         // down-right
        else if (position.y < p.y) start = -9;    // up-right
    }
    // A motion along one axis only leaves the tracker idle. No button is
    // sampled on this tick.
    if (start != 0) {
        t.state = start;
        t.corners[0] = position;
        t.idleTicks = 0;
        t.button = ButtonNone;
    }
    t.previous = position;
}

void unusedState(CircleTracker& t, Point position, Input&, const ConfigModel&, GestureSink&) {
    t.state = 0;
    t.previous = position;
}

// One copy for the three steps that can complete: it is rare.
[[gnu::noinline]] void complete(CircleTracker& t, GestureSink& sink) {
    GestureEvent event;
    event.rotation = t.state < 0 ? CounterClockwise : Clockwise;
    event.button = t.button;
    for (int i = 0; i < 4; ++i) event.corners[i] = t.corners[i];
    // Idle before the hand-over, so that samples nested in it track anew.
    t.state = 0;
    sink.onGesture(event);
    // A nested sample taken during the hand-over is the one kept.
    t.previous = t.current;
}

// A sample that passed the turn test: the state's step. The button of this
// very tick decides how far the gesture must turn.
template <Step step>
void turn(CircleTracker& t, Point position, Input& input, const ConfigModel& model, GestureSink& sink) {
    sampleButtons(t, position, input);
    if constexpr (step == TwoTurns) {
        return complete(t, sink);
    } else if constexpr (step == ThreeQuarters || step == OneTurn) {
        if constexpr (step == ThreeQuarters) t.corners[3] = position;
        const int32_t rotation = t.state < 0 ? CounterClockwise : Clockwise;
        if (model.gestures[gestureKindOf(t.button, rotation)].turnLevel == (step == ThreeQuarters ? 1 : 2))
            return complete(t, sink);
        // Passed without completing: the count of ticks without progress
        // starts again for the next stretch.
        t.idleTicks = 0;
    } else {
        // The corner steps leave the count as it is.
        t.corners[step == Corner1 ? 1 : step == Corner2 ? 2 : 3] = position;
    }
    t.state += 1;
    t.previous = position;
}

template <int32_t... index>
constexpr std::array<StateStep, kStateCount> turnTable(std::integer_sequence<int32_t, index...>) {
    // Entries of states that follow no chain are never used.
    return {{(rowOf(kLowestState + index).kind == Along ? turn<rowOf(kLowestState + index).step> : unusedState)...}};
}
constexpr std::array<StateStep, kStateCount> kTurns = turnTable(std::make_integer_sequence<int32_t, kStateCount>{});

// A moving sample in a chain. The states of one guard and turn share a copy;
// which state it is matters only once the turn is seen.
template <Direction guard, Direction turnTo>
void along(CircleTracker& t, Point position, Input& input, const ConfigModel& model, GestureSink& sink) {
    // y from the field just written, x from the argument: one load fewer.
    const int32_t x = position.x, y = t.current.y;
    // A failed guard ends the chain; this tick's motion starts no new one.
    if (!moves<guard>(x, y, t.previous)) {
        t.state = 0;
        t.previous = position;
        return;
    }
    if (moves<turnTo>(x, y, t.previous))
        return kTurns[static_cast<uint32_t>(t.state - kLowestState)](t, position, input, model, sink);
    // A tick without progress. Its outcome does not depend on the buttons,
    // and reading them changes nothing of the tracker's, so they are read last.
    const int32_t idle = t.idleTicks + 1;
    t.idleTicks = idle;
    if (idle == model.settings.timeoutTicks) t.state = 0;
    t.previous = position;
    sampleButtons(t, position, input);
}

template <int32_t state>
constexpr StateStep stepOf() {
    constexpr Row row = rowOf(state);
    if constexpr (row.kind == Idle) return startChain;
    else if constexpr (row.kind == Along) return along<row.guard, row.turn>;
    else return unusedState;
}

template <int32_t... index>
constexpr std::array<StateStep, kStateCount> stepTable(std::integer_sequence<int32_t, index...>) {
    return {{stepOf<kLowestState + index>()...}};
}
constexpr std::array<StateStep, kStateCount> kSteps = stepTable(std::make_integer_sequence<int32_t, kStateCount>{});

// Both coordinates at once: one comparison tells a still sample.
uint64_t bitsOf(Point p) {
    static_assert(sizeof(Point) == sizeof(uint64_t), "a point is two 32-bit coordinates");
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    return bits;
}

}  // namespace

void CircleTracker::onSample(Point position, Input& input, const ConfigModel& model, GestureSink& sink) {
    current = position;
    // Not moved: the chain ends; nothing else changes and no button is read.
    if (bitsOf(position) == bitsOf(previous)) {
        state = 0;
        return;
    }
    // Only the tracker writes the state, so it is always one of the table's;
    // any other value ends the chain as an unused one does.
    const uint32_t index = static_cast<uint32_t>(state) - static_cast<uint32_t>(kLowestState);
    if (index >= kStateCount) return unusedState(*this, position, input, model, sink);
    kSteps[index](*this, position, input, model, sink);
}

}  // namespace orbiton
