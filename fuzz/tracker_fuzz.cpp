// The circle tracker and gesture acceptance over a sample stream built from
// the input: diagonal and straight runs at any speed, still ticks, jumps to
// the ends of the coordinate range, buttons (queued and asynchronous, with
// noise in the other bits), settings changed between ticks, confirmation
// boxes answered OK or Cancel with further ticks inside them, and a foreign
// window whose title begins with the confirmation caption.
//
// The stream runs twice: through the program (CircleTracker::onSample, the
// real acceptGesture and ActionRunner over the fake host), and through a
// small model written here from the transition table and the acceptance
// rules. Each run leaves a trace of hand-overs, beeps, boxes and started
// programs, with the tick and box depth of each; the traces must be equal.
// Beside that, directly: the tracker is idle when it hands a circle over,
// nothing but the box's own action happens while a box is open (at most one
// action per box), and no tick that samples no button reads a key.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "actions/action_runner.h"
#include "fuzz_check.h"
#include "gesture/circle_tracker.h"
#include "gesture/gesture_acceptance.h"
#include "settings/config_model.h"
#include "support/fake_host.h"

using namespace orbiton;
using orbiton::testing::FakeHost;

namespace {

// ---- The stream ---------------------------------------------------------

// A change of the settings, as a reload between two ticks would make it.
struct Change {
    int field = -1;  // -1 none
    int kind = 0;
    int zone = 0;
    int32_t value = 0;
};

struct Tick {
    Point position;
    int16_t keys[4] = {};  // queued right, queued left, asynchronous right, asynchronous left
    Change change;
    bool okInBox = false;     // the answer of a box this tick opens
    int ticksInBox = 0;       // how many of the following ticks run inside it
    bool foreignBox = false;  // a window titled like a confirmation box is open
};

// Enough for dozens of circles and boxes; longer streams only slow each run.
constexpr size_t kMaxTicks = 1000;

// The codes the slots hold: nothing, start a program (asks when confirm is
// on), and a code the catalogue does not define.
constexpr ActionCode kCodes[] = {0, 1, 500};
constexpr int32_t kTimeouts[] = {4, 5, 6, 7, 20, 40, 1000, INT32_MAX};
constexpr int32_t kTurnLevels[] = {1, 2, 3, 0, 4, -1};

struct Stream {
    ConfigModel initial;
    Point screenCentre;
    std::vector<Tick> ticks;
};

int32_t clampCoordinate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

Stream decode(FuzzedDataProvider& in) {
    Stream s;
    ConfigModel& m = s.initial;
    m.settings.confirm = in.ConsumeBool();
    m.settings.beep = in.ConsumeBool();
    m.settings.minRadius = in.ConsumeIntegralInRange<int32_t>(-2, 60);
    m.settings.timeoutTicks = in.PickValueInArray(kTimeouts);
    for (GestureConfig& g : m.gestures) {
        const uint8_t b = in.ConsumeIntegral<uint8_t>();
        g.split = b & 1;
        g.turnLevel = kTurnLevels[((b >> 1) & 7) % 6];
        for (ActionSlot& slot : g.slots) {
            slot.code = kCodes[(b >> 4) % 3];
            slot.param[0] = 'p';
        }
        const int zone = in.ConsumeIntegralInRange<int>(0, kZoneCount - 1);
        g.slots[zone].code = in.PickValueInArray(kCodes);
    }
    s.screenCentre = {in.ConsumeIntegralInRange<int32_t>(0, 1000), in.ConsumeIntegralInRange<int32_t>(0, 1000)};

    s.ticks.reserve(kMaxTicks + 16);
    Tick next;
    next.position = {in.ConsumeIntegralInRange<int32_t>(-50, 1000), in.ConsumeIntegralInRange<int32_t>(-50, 1000)};
    auto emit = [&](int64_t dx, int64_t dy) {
        next.position = {clampCoordinate(next.position.x + dx), clampCoordinate(next.position.y + dy)};
        s.ticks.push_back(next);
        next.change = Change{};
    };
    while (in.remaining_bytes() > 0 && s.ticks.size() < kMaxTicks) {
        const uint8_t op = in.ConsumeIntegral<uint8_t>();
        const int steps = 1 + (op >> 4);
        switch (op & 7) {
        case 0: case 1: case 2: case 3: {  // a diagonal run: up-left, up-right, down-right, down-left
            const int sx = (op & 3) == 0 || (op & 3) == 3 ? -1 : 1;
            const int sy = (op & 3) < 2 ? -1 : 1;
            const uint8_t speed = in.ConsumeIntegral<uint8_t>();
            for (int i = 0; i < steps; ++i) emit(sx * (1 + (speed & 15)), sy * (1 + (speed >> 4)));
            break;
        }
        case 4: {  // a straight run, or still ticks
            const uint8_t how = in.ConsumeIntegral<uint8_t>();
            const int d = 1 + (how >> 3);
            const int64_t dx[] = {d, -d, 0, 0, 0}, dy[] = {0, 0, -d, d, 0};
            for (int i = 0; i < steps; ++i) emit(dx[how % 5], dy[how % 5]);
            break;
        }
        case 5: {  // buttons: the sign bit is "down", the other bits are noise
            const uint8_t b = in.ConsumeIntegral<uint8_t>();
            for (int k = 0; k < 4; ++k)
                next.keys[k] = static_cast<int16_t>(((b >> k) & 1 ? 0x8000 : 0) | ((b >> 4) & 1) | (op & 0x60));
            break;
        }
        case 6: {  // a change of one setting before the next tick
            Change& c = next.change;
            c.field = in.ConsumeIntegralInRange<int>(0, 6);
            c.kind = in.ConsumeIntegralInRange<int>(0, kGestureKindCount - 1);
            c.zone = in.ConsumeIntegralInRange<int>(0, kZoneCount - 1);
            c.value = in.ConsumeIntegral<int32_t>();
            break;
        }
        default: {  // boxes: their answer and their ticks; a foreign box; a jump
            const uint8_t b = in.ConsumeIntegral<uint8_t>();
            switch (op >> 6) {
            case 0: next.okInBox = b & 1; next.ticksInBox = b >> 2; break;
            case 1: next.foreignBox = b & 1; break;
            default: {
                const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
                next.position = {ends[b % 7], ends[(b >> 3) % 7]};
                s.ticks.push_back(next);
                next.change = Change{};
                break;
            }
            }
            break;
        }
        }
    }
    return s;
}

void apply(const Change& c, ConfigModel& m) {
    GestureConfig& g = m.gestures[c.kind];
    switch (c.field) {
    case 0: m.settings.timeoutTicks = kTimeouts[static_cast<uint32_t>(c.value) % 8]; break;
    case 1: m.settings.minRadius = c.value % 64; break;
    case 2: g.turnLevel = kTurnLevels[static_cast<uint32_t>(c.value) % 6]; break;
    case 3: g.split = !g.split; break;
    case 4: g.slots[c.zone].code = kCodes[static_cast<uint32_t>(c.value) % 3]; break;
    case 5: m.settings.confirm = !m.settings.confirm; break;
    case 6: m.settings.beep = !m.settings.beep; break;
    default: break;
    }
}

// ---- What a run leaves ------------------------------------------------------

struct Entry {
    enum Kind { Handover, Beep, BoxOpen, BoxClosed, ProgramStarted } kind;
    size_t tick;
    int depth;
    GestureEvent event;  // Handover

    bool operator==(const Entry& o) const {
        if (kind != o.kind || tick != o.tick || depth != o.depth) return false;
        if (kind != Handover) return true;
        if (event.rotation != o.event.rotation || event.button != o.event.button) return false;
        for (int i = 0; i < 4; ++i)
            if (event.corners[i] != o.event.corners[i]) return false;
        return true;
    }
};

void print(const Entry& e) {
    static const char* const names[] = {"hand-over", "beep", "box opens", "box closes", "program started"};
    std::fprintf(stderr, "tick %zu depth %d %s", e.tick, e.depth, names[e.kind]);
    if (e.kind == Entry::Handover) {
        std::fprintf(stderr, ": rotation %d button %d corners", e.event.rotation, e.event.button);
        for (const Point& c : e.event.corners) std::fprintf(stderr, " (%d, %d)", c.x, c.y);
    }
    std::fputc('\n', stderr);
}

// Runs a stream: ticks in order, each after its change of the settings; the
// ticks a box takes in are run from inside it. The sample itself goes to
// sample(tick); the runner consults the box depth and the current tick.
struct Run {
    const Stream& stream;
    ConfigModel model;
    std::vector<Entry> trace;
    size_t next = 0;
    size_t tick = 0;
    int depth = 0;
    std::function<void(const Tick&)> sample;

    explicit Run(const Stream& s) : stream(s), model(s.initial) {}

    void note(Entry::Kind kind, const GestureEvent& event = {}) { trace.push_back({kind, tick, depth, event}); }
    void runOne() {
        const size_t index = next++;
        const Tick& t = stream.ticks[index];
        apply(t.change, model);
        const size_t outer = tick;
        tick = index;
        sample(t);
        tick = outer;
    }
    void runAll() {
        while (next < stream.ticks.size()) runOne();
    }
    // The ticks the box of tick 'opener' takes in, run while it is open.
    void insideBox(const Tick& opener) {
        note(Entry::BoxOpen);
        ++depth;
        for (int i = 0; i < opener.ticksInBox && next < stream.ticks.size(); ++i) runOne();
        --depth;
        note(Entry::BoxClosed);
    }
};

// ---- The program over the fake host -----------------------------------------

struct FuzzHost : FakeHost {
    // The fake desktop is made once: its making (the label table) would
    // otherwise cost more than the whole run.
    FuzzHost() : FakeHost(prototype()) {}
    static const FakeHost& prototype() {
        static const FakeHost host = [] {
            FakeHost h;
            h.strings.clear();
            return h;
        }();
        return host;
    }

    Run* run = nullptr;
    std::vector<char>* keyTicks = nullptr;
    const Tick* opener = nullptr;  // the outer tick, whose box takes in the next ticks

    bool messageBeep(uint32_t type) override {
        run->note(Entry::Beep);
        return FakeHost::messageBeep(type);
    }
    int messageBox(Hwnd owner, const char* text, const char* caption, uint32_t style) override {
        FUZZ_CHECK(run->depth == 0, "a box opened while another one is open (tick %zu)", run->tick);
        const Tick* t = opener;
        boxAnswers.assign(1, t->okInBox ? IDOK_ : IDCANCEL_);
        whileBoxOpen = [this, t] { run->insideBox(*t); };
        return FakeHost::messageBox(owner, text, caption, style);
    }
    uint32_t winExec(const char* commandLine, int show) override {
        FUZZ_CHECK(run->depth == 0, "a program started while a box is open (tick %zu)", run->tick);
        run->note(Entry::ProgramStarted);
        return FakeHost::winExec(commandLine, show);
    }
    int16_t getKeyState(int key) override {
        (*keyTicks)[run->tick] = 1;
        return FakeHost::getKeyState(key);
    }
    int16_t getAsyncKeyState(int key) override {
        (*keyTicks)[run->tick] = 1;
        return FakeHost::getAsyncKeyState(key);
    }
};

struct ProgramSink : GestureSink {
    FuzzHost& host;
    Run& run;
    CircleTracker& tracker;
    AcceptanceContext& context;
    ProgramSink(FuzzHost& h, Run& r, CircleTracker& t, AcceptanceContext& c) : host(h), run(r), tracker(t), context(c) {}
    void onGesture(const GestureEvent& event) override {
        FUZZ_CHECK(tracker.state == 0, "a circle handed over with the tracker in state %d (tick %zu)", tracker.state,
                   run.tick);
        run.note(Entry::Handover, event);
        acceptGesture(event, context);
    }
};

void runProgram(const Stream& s, std::vector<Entry>& trace, std::vector<char>& keyTicks) {
    Run run(s);
    FuzzHost host;
    host.run = &run;
    host.keyTicks = &keyTicks;
    const Hwnd panel = host.addWindow("ORBITON32", "ORBITON32");
    // Neither a title shorter than the caption nor one beside it closes the gate.
    const std::string caption = kConfirmCaption;
    host.addWindow(caption.substr(0, caption.size() - 1), "Decoy");
    host.addWindow("x" + caption, "Decoy");
    const Hwnd foreign = host.addWindow(caption + " - other", "Foreign", true);
    host.window(foreign).title.clear();

    int32_t countdown = 0;
    ActionRunner runner(host, run.model.settings, countdown, panel);
    AcceptanceContext context{host, run.model, s.screenCentre, panel, runner};
    CircleTracker tracker;
    ProgramSink sink(host, run, tracker, context);

    run.sample = [&](const Tick& t) {
        host.window(foreign).title = t.foreignBox ? caption + " - other" : "";
        host.keyStates[VK_RBUTTON_] = t.keys[0];
        host.keyStates[VK_LBUTTON_] = t.keys[1];
        host.asyncKeyStates[VK_RBUTTON_] = t.keys[2];
        host.asyncKeyStates[VK_LBUTTON_] = t.keys[3];
        const Tick* outer = host.opener;
        if (run.depth == 0) host.opener = &t;
        tracker.onSample(t.position, host, run.model, sink);
        host.opener = outer;
        host.whileBoxOpen = nullptr;
        host.log.clear();
    };
    run.runAll();
    trace = std::move(run.trace);
}

// ---- The model ------------------------------------------------------------------

enum Axis { X, Y };
struct Test {
    Axis axis;
    int sign;
};
constexpr Test Up{Y, -1}, Down{Y, 1}, Left{X, -1}, Right{X, 1};
enum Step { Corner1, Corner2, Corner3, ThreeQuarters, OneTurn, TwoTurns };
struct Row {
    Test guard;
    Test turn;
    Step step;
};

// State -> guard, turn and step; a turn moves on to state + 1.
const std::map<int32_t, Row> kTable = {
    {1, {Up, Right, Corner1}},     {2, {Right, Down, Corner2}},    {3, {Down, Left, ThreeQuarters}},
    {4, {Left, Up, OneTurn}},      {5, {Up, Right, Corner1}},      {6, {Right, Down, Corner2}},
    {7, {Down, Left, Corner3}},    {8, {Left, Up, TwoTurns}},      {11, {Down, Left, Corner1}},
    {12, {Left, Up, Corner2}},     {13, {Up, Right, ThreeQuarters}}, {14, {Right, Down, OneTurn}},
    {15, {Down, Left, Corner1}},   {16, {Left, Up, Corner2}},      {17, {Up, Right, Corner3}},
    {18, {Right, Down, TwoTurns}}, {-9, {Up, Left, Corner1}},      {-8, {Left, Down, Corner2}},
    {-7, {Down, Right, ThreeQuarters}}, {-6, {Right, Up, OneTurn}}, {-5, {Up, Left, Corner1}},
    {-4, {Left, Down, Corner2}},   {-3, {Down, Right, Corner3}},   {-2, {Right, Up, TwoTurns}},
    {-19, {Down, Right, Corner1}}, {-18, {Right, Up, Corner2}},    {-17, {Up, Left, ThreeQuarters}},
    {-16, {Left, Down, OneTurn}},  {-15, {Down, Right, Corner1}},  {-14, {Right, Up, Corner2}},
    {-13, {Up, Left, Corner3}},    {-12, {Left, Down, TwoTurns}},
};

int compare(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

struct ModelTracker {
    int32_t state = 0;
    int32_t idle = 0;
    int32_t button = 0;
    Point corners[4];
    Point current, previous;

    // handOver is called as the program calls its sink: idle, before the tick ends.
    template <typename HandOver>
    void onSample(const Tick& t, const ConfigModel& m, std::vector<char>& sampled, size_t tick, HandOver&& handOver) {
        current = t.position;
        if (current == previous) {
            state = 0;
            return;
        }
        const int mx = compare(current.x, previous.x), my = compare(current.y, previous.y);
        auto holds = [&](Test test) { return (test.axis == X ? mx : my) == test.sign; };
        if (state == 0) {
            if (mx != 0 && my != 0) {
                state = mx < 0 ? (my < 0 ? 1 : -19) : (my < 0 ? -9 : 11);
                corners[0] = current;
                idle = 0;
                button = 0;
            }
        } else {
            auto row = kTable.find(state);
            FUZZ_CHECK(row != kTable.end(), "the model reached state %d", state);
            if (!holds(row->second.guard)) {
                state = 0;
            } else {
                sampled[tick] = 1;
                if (t.keys[0] < 0) button = 1;
                if (t.keys[1] < 0) button = 2;
                if (t.keys[2] < 0) button = 1;
                if (t.keys[3] < 0) button = 2;
                if (holds(row->second.turn)) {
                    take(row->second.step, m, handOver);
                } else if (++idle == m.settings.timeoutTicks) {
                    state = 0;
                }
            }
        }
        previous = current;
    }

    template <typename HandOver>
    void take(Step step, const ConfigModel& m, HandOver& handOver) {
        const int32_t rotation = state < 0 ? 1 : 0;
        const int32_t level = m.gestures[button * 2 + rotation].turnLevel;
        bool done = false;
        switch (step) {
        case Corner1: corners[1] = current; break;
        case Corner2: corners[2] = current; break;
        case Corner3: corners[3] = current; break;
        case ThreeQuarters:
            corners[3] = current;
            done = level == 1;
            break;
        case OneTurn: done = level == 2; break;
        case TwoTurns: done = true; break;
        }
        if (!done) {
            if (step == ThreeQuarters || step == OneTurn) idle = 0;
            ++state;
            return;
        }
        state = 0;
        GestureEvent e;
        e.rotation = rotation;
        e.button = button;
        for (int i = 0; i < 4; ++i) e.corners[i] = corners[i];
        handOver(e);
    }
};

bool modelTooSmall(const GestureEvent& e, int32_t minRadius) {
    int small = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a = e.corners[i], b = e.corners[(i + 1) % 4];
        const int64_t w = a.x > b.x ? int64_t{a.x} - b.x : int64_t{b.x} - a.x;
        const int64_t h = a.y > b.y ? int64_t{a.y} - b.y : int64_t{b.y} - a.y;
        if (w < minRadius || h < minRadius) ++small;
    }
    return small >= 3;
}

Zone modelZone(const GestureEvent& e, Point centre) {
    int64_t x = 0, y = 0;
    for (const Point& c : e.corners) {
        x += c.x;
        y += c.y;
    }
    x /= 4;
    y /= 4;
    if (y < centre.y) return x < centre.x ? 1 : 2;
    return x < centre.x ? 3 : 4;
}

void runModel(const Stream& s, std::vector<Entry>& trace, std::vector<char>& sampled) {
    Run run(s);
    ModelTracker tracker;
    const Tick* opener = nullptr;
    bool foreignBox = false;
    auto handOver = [&](const GestureEvent& e) {
        run.note(Entry::Handover, e);
        if (run.depth > 0 || foreignBox) return;
        const AppSettings& st = run.model.settings;
        if (modelTooSmall(e, st.minRadius)) return;
        if (st.beep) run.note(Entry::Beep);
        const GestureConfig& g = run.model.gestures[e.button * 2 + e.rotation];
        const ActionSlot& slot = g.slots[g.split ? modelZone(e, s.screenCentre) : 0];
        if (slot.code != 1) return;
        if (st.confirm) {
            const Tick& t = *opener;
            run.insideBox(t);
            if (!t.okInBox) return;
        }
        run.note(Entry::ProgramStarted);
    };
    run.sample = [&](const Tick& t) {
        foreignBox = t.foreignBox;
        const Tick* outer = opener;
        if (run.depth == 0) opener = &t;
        tracker.onSample(t, run.model, sampled, run.tick, handOver);
        opener = outer;
    };
    run.runAll();
    trace = std::move(run.trace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Stream stream = decode(in);

    std::vector<Entry> program, model;
    std::vector<char> keyTicks(stream.ticks.size()), sampledTicks(stream.ticks.size());
    runProgram(stream, program, keyTicks);
    runModel(stream, model, sampledTicks);

    // FUZZ_TRACE=1 shows what an input does, for writing and checking seeds.
    static const bool show = std::getenv("FUZZ_TRACE") != nullptr;
    if (show) {
        std::fprintf(stderr, "%zu ticks\n", stream.ticks.size());
        for (const Entry& e : program) print(e);
    }
    const size_t common = std::min(program.size(), model.size());
    size_t first = 0;
    while (first < common && program[first] == model[first]) ++first;
    if (first < common || program.size() != model.size()) {
        std::fprintf(stderr, "the program and the model part at entry %zu (of %zu and %zu)\nprogram:\n", first,
                     program.size(), model.size());
        for (size_t i = first > 3 ? first - 3 : 0; i < std::min(program.size(), first + 3); ++i) print(program[i]);
        std::fprintf(stderr, "model:\n");
        for (size_t i = first > 3 ? first - 3 : 0; i < std::min(model.size(), first + 3); ++i) print(model[i]);
        FUZZ_CHECK(false, "the circles handed over or the actions taken differ from the transition table's");
    }
    for (size_t t = 0; t < keyTicks.size(); ++t)
        FUZZ_CHECK(!keyTicks[t] || sampledTicks[t], "tick %zu read a key state, though it samples no button", t);
    return 0;
}
