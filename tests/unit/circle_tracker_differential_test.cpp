// The product's CircleTracker against the frozen ReferenceCircleTracker over
// long random traces: every field after every sample, every circle handed
// over (with the tracker as the sink saw it then), every key-state read, in
// order. Samples nested in a hand-over and settings reloaded between samples
// and inside hand-overs are part of the traces. A mismatch names the seed and
// the sample, so that it can be replayed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gesture/circle_tracker.h"
#include "support/fixtures.h"
#include "support/reference_circle_tracker.h"

namespace orbiton {
namespace {

using testing::ReferenceCircleTracker;

// What one sample's key-state reads answer; the same for both trackers.
struct Keys {
    int16_t queuedRight = 0, queuedLeft = 0, asyncRight = 0, asyncLeft = 0;
};

// Answers the tracker's reads from Keys and logs each of them (and any other
// call, which the tracker must not make).
struct ScriptedInput : Input {
    Keys keys;
    std::vector<int> calls;
    enum : int { Queued = 0x100, Async = 0x200, CursorRead = 0x400, CursorSet = 0x800 };

    int16_t answer(int16_t right, int16_t left, int vk) const {
        return vk == VK_RBUTTON_ ? right : vk == VK_LBUTTON_ ? left : int16_t{0};
    }
    int16_t getKeyState(int vk) override {
        calls.push_back(Queued | vk);
        return answer(keys.queuedRight, keys.queuedLeft, vk);
    }
    int16_t getAsyncKeyState(int vk) override {
        calls.push_back(Async | vk);
        return answer(keys.asyncRight, keys.asyncLeft, vk);
    }
    bool getCursorPos(Point&) override {
        calls.push_back(CursorRead);
        return false;
    }
    bool setCursorPos(int32_t, int32_t) override {
        calls.push_back(CursorSet);
        return false;
    }
};

// Everything a tracker shows: its fields, in order.
struct Snapshot {
    int32_t state, idleTicks, button;
    Point corners[4];
    Point current, previous;

    template <typename Tracker>
    static Snapshot of(const Tracker& t) {
        return {t.state, t.idleTicks, t.button, {t.corners[0], t.corners[1], t.corners[2], t.corners[3]},
                t.current, t.previous};
    }
};

std::string show(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// The first field in which two snapshots differ, or "" when none does.
std::string differenceOf(const Snapshot& got, const Snapshot& want) {
    std::ostringstream out;
    if (got.state != want.state) out << "state " << got.state << ", want " << want.state;
    else if (got.idleTicks != want.idleTicks) out << "idleTicks " << got.idleTicks << ", want " << want.idleTicks;
    else if (got.button != want.button) out << "button " << got.button << ", want " << want.button;
    else if (got.current != want.current) out << "current " << show(got.current) << ", want " << show(want.current);
    else if (got.previous != want.previous)
        out << "previous " << show(got.previous) << ", want " << show(want.previous);
    else
        for (int i = 0; i < 4; ++i)
            if (got.corners[i] != want.corners[i]) {
                out << "corner " << i << " " << show(got.corners[i]) << ", want " << show(want.corners[i]);
                break;
            }
    return out.str();
}

// A circle as the sink received it, with the tracker as it was at that moment.
struct HandOver {
    GestureEvent event;
    Snapshot tracker;
    int depth;
};

std::string differenceOf(const HandOver& got, const HandOver& want) {
    std::ostringstream out;
    if (got.event.rotation != want.event.rotation)
        out << "event rotation " << got.event.rotation << ", want " << want.event.rotation;
    else if (got.event.button != want.event.button)
        out << "event button " << got.event.button << ", want " << want.event.button;
    else if (got.depth != want.depth)
        out << "handed over at nesting depth " << got.depth << ", want " << want.depth;
    else {
        for (int i = 0; i < 4 && out.str().empty(); ++i)
            if (got.event.corners[i] != want.event.corners[i])
                out << "event corner " << i << " " << show(got.event.corners[i]) << ", want "
                    << show(want.event.corners[i]);
        if (out.str().empty()) {
            const std::string t = differenceOf(got.tracker, want.tracker);
            if (!t.empty()) out << "during the hand-over: " << t;
        }
    }
    return out.str();
}

// Short ones end chains mid-circle; long ones let slow circles complete.
const int32_t kTimeouts[] = {-1, 0, 1, 2, 3, 4, 5, 6, 8, 12, 20, 20, 40, 40, 60, 100, 1000, 1000};
const int32_t kTurnLevels[] = {-1, 0, 1, 1, 1, 2, 2, 3, 7};
const int16_t kKeyAnswers[] = {0, 0, 0, 0, 1, 0x7FFF, -1, -128, std::numeric_limits<int16_t>::min()};

// Coordinates stay within the 32-bit range: at its ends, motion stops.
int32_t clamp(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

template <typename T, size_t N>
T pick(std::mt19937_64& rng, const T (&values)[N]) {
    return values[rng() % N];
}

// A settings reload: a new timeout and new turn levels (which a tracker may
// read at any moment of a chain).
void reload(std::mt19937_64& rng, ConfigModel& model) {
    model.settings.timeoutTicks = pick(rng, kTimeouts);
    for (GestureConfig& g : model.gestures) g.turnLevel = pick(rng, kTurnLevels);
}

Keys randomKeys(std::mt19937_64& rng) {
    Keys k;
    // Mostly no button; now and then one or several, with odd answers too.
    if (rng() % 3 != 0) return k;
    k.queuedRight = pick(rng, kKeyAnswers);
    k.queuedLeft = pick(rng, kKeyAnswers);
    k.asyncRight = pick(rng, kKeyAnswers);
    k.asyncLeft = pick(rng, kKeyAnswers);
    return k;
}

// One rig per tracker: its own model, input and sink, driven identically.
// The sink sometimes feeds nested samples (a confirmation box's message loop
// dispatching ticks) and reloads the settings (a setup dialog's OK in such a
// loop); what it does is drawn from its own generator, seeded alike for both
// rigs, so the rigs stay in step for as long as the trackers agree.
template <typename Tracker>
struct Rig : GestureSink {
    Tracker tracker;
    ConfigModel model;
    ScriptedInput input;
    std::vector<HandOver> handOvers;
    std::mt19937_64 nested;
    int depth = 0;

    explicit Rig(uint64_t seed) : nested(seed ^ 0x9E3779B97F4A7C15ull) {}

    void sample(Point p, const Keys& keys) {
        input.keys = keys;
        tracker.onSample(p, input, model, *this);
    }

    void onGesture(const GestureEvent& event) override {
        handOvers.push_back({event, Snapshot::of(tracker), depth});
        const uint64_t r = nested();
        if (r % 5 == 0) reload(nested, model);
        if (depth < 3 && r % 3 == 0) {
            ++depth;
            const int count = 1 + static_cast<int>(nested() % 3);
            const Keys saved = input.keys;
            for (int i = 0; i < count; ++i) {
                const int32_t span = 1 + static_cast<int32_t>(nested() % 64);
                const Point from = tracker.current;
                const Point p{clamp(int64_t{from.x} + static_cast<int64_t>(nested() % (2 * span + 1)) - span),
                              clamp(int64_t{from.y} + static_cast<int64_t>(nested() % (2 * span + 1)) - span)};
                sample(nested() % 4 == 0 ? from : p, randomKeys(nested));
            }
            input.keys = saved;
            --depth;
        }
    }
};

// The next sample of a trace: where the cursor is, the buttons, and whether
// the settings are reloaded before it.
struct Step {
    Point position;
    Keys keys;
    bool reload = false;
};

// Random traces made of stretches: still runs, small jitter, straight
// horizontal and vertical runs, jumps anywhere in the coordinate range,
// and circles of both senses, of many sizes, speeds and lengths.
struct TraceMaker {
    std::mt19937_64 rng;
    Point at{};
    Keys keys;
    std::vector<Point> pending;
    size_t next = 0;

    explicit TraceMaker(uint64_t seed) : rng(seed) {}

    int32_t between(int32_t lo, int32_t hi) {
        const uint64_t range = static_cast<uint64_t>(int64_t{hi} - lo) + 1;
        return static_cast<int32_t>(int64_t{lo} + static_cast<int64_t>(rng() % range));
    }
    void push(int64_t x, int64_t y) {
        at = {clamp(x), clamp(y)};
        pending.push_back(at);
    }

    void stretch() {
        pending.clear();
        next = 0;
        switch (rng() % 8) {
        case 0: {  // still
            for (int n = between(1, 6); n > 0; --n) pending.push_back(at);
            break;
        }
        case 1: {  // jitter by a pixel or two, zero components included
            for (int n = between(1, 30); n > 0; --n) push(int64_t{at.x} + between(-2, 2), int64_t{at.y} + between(-2, 2));
            break;
        }
        case 2: {  // straight along one axis
            const bool horizontal = rng() % 2 == 0;
            const int32_t step = between(-40, 40);
            for (int n = between(1, 25); n > 0; --n)
                push(int64_t{at.x} + (horizontal ? step : 0), int64_t{at.y} + (horizontal ? 0 : step));
            break;
        }
        case 3: {  // a jump, sometimes to the very ends of the range
            const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
            const int32_t ends[] = {lo, lo + 1, -1, 0, 1, hi - 1, hi};
            if (rng() % 2 == 0) push(pick(rng, ends), pick(rng, ends));
            else push(between(lo, hi), between(lo, hi));
            break;
        }
        default: circle(); break;
        }
    }

    void circle() {
        const double pi = 3.14159265358979323846;
        const int radius = rng() % 4 == 0 ? between(1, 8) : between(9, 2000);
        const int perTurn = between(4, 72);
        const double turns = between(1, 12) / 4.0;
        const double sense = rng() % 2 == 0 ? 1.0 : -1.0;
        const double start = between(0, 359) * pi / 180.0;
        // Centred so that the circle passes through the cursor, mostly on
        // screen, sometimes near the ends of the coordinate range.
        int64_t cx = int64_t{at.x} - static_cast<int64_t>(radius * std::cos(start));
        int64_t cy = int64_t{at.y} - static_cast<int64_t>(radius * std::sin(start));
        if (rng() % 16 == 0) {
            cx = rng() % 2 == 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
            cy = between(-3000, 3000);
        }
        const bool jitter = rng() % 4 == 0;
        const int n = static_cast<int>(turns * perTurn);
        for (int i = 1; i <= n; ++i) {
            const double a = start + sense * 2 * pi * i / perTurn;
            int64_t x = cx + std::llround(radius * std::cos(a));
            int64_t y = cy + std::llround(radius * std::sin(a));
            if (jitter) {
                x += between(-1, 1);
                y += between(-1, 1);
            }
            push(x, y);
            // The odd pause or repeated sample inside a circle.
            if (rng() % 97 == 0) pending.push_back(at);
        }
    }

    Step step() {
        while (next == pending.size()) stretch();
        Step s;
        s.position = pending[next++];
        // Buttons change now and then, also in the middle of a circle.
        if (rng() % 23 == 0) keys = randomKeys(rng);
        s.keys = keys;
        s.reload = rng() % 211 == 0;
        return s;
    }
};

// Drives a tracker and the reference over one trace; "" when they agree
// throughout, else where and how they first differ.
template <typename Tracker>
std::string compareOverTrace(uint64_t seed, long samples) {
    TraceMaker trace(seed);
    Rig<Tracker> fast(seed);
    Rig<ReferenceCircleTracker> reference(seed);
    std::mt19937_64 settings(seed + 1);
    long circles = 0;
    for (long i = 0; i < samples; ++i) {
        const Step s = trace.step();
        if (s.reload) {
            reload(settings, reference.model);
            fast.model = reference.model;
        }
        fast.input.calls.clear();
        reference.input.calls.clear();
        const size_t before = reference.handOvers.size();
        fast.sample(s.position, s.keys);
        reference.sample(s.position, s.keys);

        const auto where = [&] {
            return "seed " + std::to_string(seed) + " sample " + std::to_string(i) + " at " + show(s.position) + ": ";
        };
        if (fast.input.calls != reference.input.calls)
            return where() + std::to_string(fast.input.calls.size()) + " platform calls, want " +
                   std::to_string(reference.input.calls.size()) + " (or another order)";
        if (fast.handOvers.size() != reference.handOvers.size())
            return where() + std::to_string(fast.handOvers.size() - before) + " circles handed over, want " +
                   std::to_string(reference.handOvers.size() - before);
        for (size_t k = before; k < reference.handOvers.size(); ++k) {
            const std::string d = differenceOf(fast.handOvers[k], reference.handOvers[k]);
            if (!d.empty()) return where() + "circle " + std::to_string(k) + ": " + d;
        }
        const std::string d = differenceOf(Snapshot::of(fast.tracker), Snapshot::of(reference.tracker));
        if (!d.empty()) return where() + d;
        circles += static_cast<long>(reference.handOvers.size() - before);
        // Keep the logs short; what was compared is done with.
        if (reference.handOvers.size() > 64) {
            fast.handOvers.clear();
            reference.handOvers.clear();
        }
    }
    // A trace that completes no circle would compare little of the table.
    if (circles < samples / 2000) return "seed " + std::to_string(seed) + ": only " + std::to_string(circles) + " circles";
    return "";
}

TEST(CircleTrackerDifferential, MatchesTheReferenceOverRandomTraces) {
    for (uint64_t seed : {1ull, 2ull, 3ull, 0x5EEDull, 20261220ull, 0xC0FFEEull}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(compareOverTrace<CircleTracker>(seed, 500000), "");
    }
}

// The tracker never writes a state that no chain uses, but its fields are
// open: such a value, or one far outside the table, ends the chain on the
// next moving sample, exactly as in the reference, and reads nothing.
TEST(CircleTrackerDifferential, StatesNoChainUsesEndTheChain) {
    // (Not the very ends of the range: the reference subtracts from the state.)
    const int32_t states[] = {9, 10, -1, -10, -11, 19, 20, -20, 100, -100, 1 << 30, -(1 << 30)};
    const Point motions[] = {{-3, -3}, {3, 3}, {3, -3}, {-3, 3}, {0, 5}, {5, 0}};
    for (int32_t state : states)
        for (Point motion : motions) {
            SCOPED_TRACE("state " + std::to_string(state) + ", motion " + show(motion));
            Rig<CircleTracker> fast(1);
            Rig<ReferenceCircleTracker> reference(1);
            fast.tracker.state = reference.tracker.state = state;
            fast.tracker.previous = reference.tracker.previous = {100, 100};
            const Keys down{-1, -1, -1, -1};
            fast.sample({100 + motion.x, 100 + motion.y}, down);
            reference.sample({100 + motion.x, 100 + motion.y}, down);
            EXPECT_EQ(differenceOf(Snapshot::of(fast.tracker), Snapshot::of(reference.tracker)), "");
            EXPECT_EQ(fast.input.calls, reference.input.calls);
            EXPECT_EQ(fast.tracker.state, 0);
        }
}

// Trackers that differ from the reference by one rule each: the traces and
// the comparison must tell every one of them apart.
struct TimesOutOneTickLate : ReferenceCircleTracker {
    void onSample(Point p, Input& input, const ConfigModel& model, GestureSink& sink) {
        ConfigModel later = model;
        later.settings.timeoutTicks += 1;
        ReferenceCircleTracker::onSample(p, input, later, sink);
    }
};
struct ForgetsTheNestedSample : ReferenceCircleTracker {
    void onSample(Point p, Input& input, const ConfigModel& model, GestureSink& sink) {
        ReferenceCircleTracker::onSample(p, input, model, sink);
        previous = p;  // its own sample, over one taken during the hand-over
    }
};
struct ReadsOnceMore : ReferenceCircleTracker {
    void onSample(Point p, Input& input, const ConfigModel& model, GestureSink& sink) {
        ReferenceCircleTracker::onSample(p, input, model, sink);
        if (state > 6) input.getKeyState(VK_LBUTTON_);
    }
};

TEST(CircleTrackerDifferential, TellsFaultyTrackersApart) {
    const std::string lateTimeout = compareOverTrace<TimesOutOneTickLate>(7, 300000);
    EXPECT_NE(lateTimeout, "") << "a timeout one tick late";
    const std::string nested = compareOverTrace<ForgetsTheNestedSample>(7, 300000);
    EXPECT_NE(nested, "") << "a nested sample not kept";
    const std::string extraRead = compareOverTrace<ReadsOnceMore>(7, 300000);
    EXPECT_NE(extraRead, "") << "one key-state read too many";
    EXPECT_NE(extraRead.find("platform calls"), std::string::npos) << extraRead;
}

}  // namespace
}  // namespace orbiton
