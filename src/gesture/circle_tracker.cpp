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

// What a state does with a moving sample.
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

// Every state from -19 to 18 has a function of its own, chosen by one
// indexed jump per moving sample; each knows its two tests at compile time,
// so they cost a comparison each, with no search and no sign arithmetic.
constexpr int32_t kLowestState = -19;
constexpr int32_t kStateCount = 38;

// Strict comparisons of the coordinates themselves: no difference is taken,
// so none can overflow.
template <Direction d>
bool moves(int32_t x, int32_t y, Point previous) {
    if constexpr (d == Up) return y < previous.y;
    else if constexpr (d == Down) return y > previous.y;
    else if constexpr (d == Left) return x < previous.x;
    else return x > previous.x;
}

// Later tests overwrite earlier ones: async outranks queued, left outranks
// right. Out of line and last on the common path, so that only samples that
// read the buttons pay for the registers kept across the calls.
// Takes the position it does not use so that a state's step can jump to it
// with its arguments where they already are.
[[gnu::noipa]] void sampleButtons(CircleTracker& t, Point, Input& input) {
    if (keyIsDown(input.getKeyState(VK_RBUTTON_))) t.button = ButtonRight;
    if (keyIsDown(input.getKeyState(VK_LBUTTON_))) t.button = ButtonLeft;
    if (keyIsDown(input.getAsyncKeyState(VK_RBUTTON_))) t.button = ButtonRight;
    if (keyIsDown(input.getAsyncKeyState(VK_LBUTTON_))) t.button = ButtonLeft;
}

using StateStep = void (*)(CircleTracker&, Point, Input&, const ConfigModel&, GestureSink&);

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

template <int32_t state>
void complete(CircleTracker& t, GestureSink& sink) {
    GestureEvent event;
    event.rotation = state < 0 ? CounterClockwise : Clockwise;
    event.button = t.button;
    for (int i = 0; i < 4; ++i) event.corners[i] = t.corners[i];
    // Idle before the hand-over, so that samples nested in it track anew.
    t.state = 0;
    sink.onGesture(event);
}

// A sample that passed the turn test: the state's step, with the button of
// this very tick deciding how far the gesture must turn.
template <int32_t state>
[[gnu::noinline]] void turn(CircleTracker& t, Input& input, const ConfigModel& model, GestureSink& sink) {
    constexpr Row row = rowOf(state);
    sampleButtons(t, t.current, input);
    constexpr int32_t rotation = state < 0 ? CounterClockwise : Clockwise;
    if constexpr (row.step == Corner1) t.corners[1] = t.current;
    else if constexpr (row.step == Corner2) t.corners[2] = t.current;
    else if constexpr (row.step == Corner3) t.corners[3] = t.current;
    else if constexpr (row.step == TwoTurns) {
        complete<state>(t, sink);
        t.previous = t.current;  // a nested sample taken during the hand-over is the one kept
        return;
    } else {
        if constexpr (row.step == ThreeQuarters) t.corners[3] = t.current;
        constexpr int32_t completesAt = row.step == ThreeQuarters ? 1 : 2;
        if (model.gestures[gestureKindOf(t.button, rotation)].turnLevel == completesAt) {
            complete<state>(t, sink);
            t.previous = t.current;
            return;
        }
        // Three quarters or one turn passed without completing: the count of
        // ticks without progress starts again for the next stretch.
        t.idleTicks = 0;
    }
    t.state = state + 1;
    t.previous = t.current;
}

template <int32_t state>
void along(CircleTracker& t, Point position, Input& input, const ConfigModel& model, GestureSink& sink) {
    constexpr Row row = rowOf(state);
    // y from the field just written, x from the argument: one load fewer.
    const int32_t x = position.x, y = t.current.y;
    // A failed guard ends the chain; this tick's motion starts no new one.
    if (!moves<row.guard>(x, y, t.previous)) {
        t.state = 0;
        t.previous = position;
        return;
    }
    if (moves<row.turn>(x, y, t.previous)) return turn<state>(t, input, model, sink);
    // A tick without progress; its outcome does not depend on the buttons,
    // so they are read last.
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
    else if constexpr (row.kind == Along) return along<state>;
    else return unusedState;
}

template <int32_t... index>
constexpr auto stepTable(std::integer_sequence<int32_t, index...>) {
    return std::array<StateStep, kStateCount>{stepOf<kLowestState + index>()...};
}

// Both coordinates at once: one comparison decides a still sample.
uint64_t bitsOf(Point p) {
    static_assert(sizeof(Point) == sizeof(uint64_t), "a point is two 32-bit coordinates");
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    return bits;
}

}  // namespace

void CircleTracker::onSample(Point position, Input& input, const ConfigModel& model, GestureSink& sink) {
    static constexpr auto kSteps = stepTable(std::make_integer_sequence<int32_t, kStateCount>{});
    current = position;
    if (bitsOf(position) == bitsOf(previous)) {
        state = 0;
        return;
    }
    // The state is only ever one of the table's; anything else ends the chain.
    const uint32_t index = static_cast<uint32_t>(state) - static_cast<uint32_t>(kLowestState);
    if (index >= kStateCount) return unusedState(*this, position, input, model, sink);
    kSteps[index](*this, position, input, model, sink);
}

}  // namespace orbiton
