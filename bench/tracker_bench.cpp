// Cost of one tracker sample (moving or still), of one whole accepted
// gesture and of one timer tick of the whole program over the fake host,
// with a count of heap allocations made while they run.
//
// --fixed-iterations runs each benchmark a fixed number of times (whole
// traces), so that an instruction count taken over it (bench/instructions.sh)
// is the same on every run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "actions/action_runner.h"
#include "gesture/circle_tracker.h"
#include "gesture/gesture_acceptance.h"
#include "control/trace_protocol.h"
#include "shell/app.h"
#include "shell/menu_guard.h"
#include "support/fake_host.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replacements pair malloc with free; the warning cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace orbiton {
namespace {

// A desktop that answers the tracker's and acceptance's queries without
// recording anything, so that the measurement is the program's own work.
struct QuietHost : testing::FakeHost {
    int16_t getKeyState(int) override { return 0; }
    int16_t getAsyncKeyState(int) override { return 0; }
    Hwnd getWindow(Hwnd, uint32_t) override { return 0; }
    int getWindowText(Hwnd, char* buffer, int capacity) override {
        const char title[] = "ORBITON32";
        int n = 0;
        for (; n + 1 < capacity && title[n]; ++n) buffer[n] = title[n];
        if (capacity > 0) buffer[n] = '\0';
        return n;
    }
};

// What a tick asks of the desktop besides the tracker's reads, answered
// without logging: the cursor (set by the benchmark), the panel's state and
// its device context for the activity dot.
struct QuietTickHost : QuietHost {
    bool iconic = false;
    bool isIconic(Hwnd) override { return iconic; }
    Hdc getDC(Hwnd) override { return Hdc{0xDC}; }
    int releaseDC(Hwnd, Hdc) override { return 1; }
    Colorref getPixel(Hdc, int, int) override { return 0x00C0C0C0; }
    Colorref setPixel(Hdc, int, int, Colorref colour) override { return colour; }
    intptr_t defWindowProc(Hwnd, uint32_t, uintptr_t, intptr_t) override { return 0; }
    // A clock that goes on by a period each reading, as the traced tick reads it.
    uint32_t now = 1000;
    uint32_t getTickCount() override { return now += 50; }
};

// Circles of several radii and speeds, clockwise and counter-clockwise, with
// short pauses between them.
std::vector<Point> syntheticTrace() {
    std::vector<Point> out;
    const double pi = 3.14159265358979323846;
    const int radii[] = {20, 45, 80, 150, 300};
    const int steps[] = {12, 20, 32, 48};
    for (int round = 0; round < 8; ++round)
        for (int r : radii)
            for (int n : steps) {
                const bool clockwise = (round + r + n) % 2 == 0;
                for (int i = 0; i < n * 2; ++i) {
                    const double a = (clockwise ? 1 : -1) * 2 * pi * i / n + round;
                    out.push_back({500 + static_cast<int32_t>(std::lround(r * std::cos(a))),
                                   400 + static_cast<int32_t>(std::lround(r * std::sin(a)))});
                }
                out.push_back(out.back());  // one still tick ends the chain
            }
    return out;
}

struct CountingSink : GestureSink {
    long events = 0;
    void onGesture(const GestureEvent&) override { ++events; }
};

void BM_TrackerSample(benchmark::State& state) {
    QuietHost host;
    ConfigModel model;
    CircleTracker tracker;
    CountingSink sink;
    const std::vector<Point> trace = syntheticTrace();
    size_t i = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        tracker.onSample(trace[i], host, model, sink);
        if (++i == trace.size()) i = 0;
    }
    state.counters["allocs_per_sample"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
    state.counters["gestures"] = static_cast<double>(sink.events);
}

// A cursor that does not move: the tick the program spends most of its life on.
void BM_TrackerStillSample(benchmark::State& state) {
    QuietHost host;
    ConfigModel model;
    CircleTracker tracker;
    CountingSink sink;
    tracker.previous = {500, 400};
    const long before = gAllocations.load();
    for (auto _ : state) {
        tracker.onSample({500, 400}, host, model, sink);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_sample"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
}

struct AcceptingSink : GestureSink {
    AcceptanceContext* context = nullptr;
    long events = 0;
    void onGesture(const GestureEvent& e) override {
        ++events;
        acceptGesture(e, *context);
    }
};

// One whole gesture: the samples of a clockwise circle through completion,
// the gate, the size test and the runner with code 0.
void BM_AcceptedGesture(benchmark::State& state) {
    QuietHost host;
    ConfigModel model;
    int32_t countdown = 0;
    const Hwnd panel{1};
    ActionRunner runner(host, model.settings, countdown, panel);
    AcceptanceContext context{host, model, {512, 384}, panel, runner};
    CircleTracker tracker;
    AcceptingSink sink;
    sink.context = &context;
    const Point circle[] = {{100, 149}, {70, 140}, {52, 115}, {50, 100}, {51, 96},  {70, 60}, {96, 50},
                            {100, 50},  {104, 51}, {130, 60}, {148, 85}, {150, 100}, {149, 104}};
    const long before = gAllocations.load();
    for (auto _ : state) {
        tracker.previous = {104, 150};
        for (const Point& p : circle) tracker.onSample(p, host, model, sink);
    }
    state.counters["allocs_per_gesture"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
    if (sink.events != static_cast<long>(state.iterations())) state.SkipWithError("circle not recognised");
}

// One timer tick of the whole program as the panel's window procedure gets
// it, started up over the fake host with installed settings and no presets
// (every slot runs nothing): the cursor circling on the tracker's trace or
// still, the panel shown (the activity dot moves) or minimised. With an
// option, that general value is "True"; "trace" switches the trace on.
void BM_AppTick(benchmark::State& state, bool circling, bool minimised, const char* option) {
    QuietTickHost host;
    host.setRegistryText("Software\\ORBITON\\ORBITON", "iniset", "1");
    const bool traced = option != nullptr && std::strcmp(option, "trace") == 0;
    if (option != nullptr && !traced) host.setRegistryText("Software\\ORBITON\\ORBITON", option, "True");
    App app(host);
    if (!startUp(app, Hinstance{0x400000}, nullptr, SW_SHOWNORMAL_)) {
        state.SkipWithError("start-up failed");
        return;
    }
    if (traced &&
        panelProc(&app, app.startup.panel, control::kTraceMessage, control::kTraceOn, control::kControlMagic) !=
            control::kTraceDone) {
        state.SkipWithError("the trace did not start");
        return;
    }
    host.iconic = minimised;
    const std::vector<Point> trace = circling ? syntheticTrace() : std::vector<Point>{{500, 400}};
    size_t i = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        host.cursor = trace[i];
        panelProc(&app, app.startup.panel, WM_TIMER_, kTickTimerId, 0);
        if (++i == trace.size()) i = 0;
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
}

// NoMenu's guard, armed, on one tick: the right button still held (one key
// read), or up with no popup menu on the desktop (the key read on the
// release's tick, then one FindWindowEx a tick). The seam answers at once,
// so the figure is the program's own part of the platform calls.
struct MenuHost : QuietHost {
    bool down = false;
    int16_t getAsyncKeyState(int) override { return down ? static_cast<int16_t>(0x8000) : 0; }
    Hwnd findWindowEx(Hwnd, Hwnd, const char*, const char*) override { return nullptr; }
};

void BM_MenuGuardTick(benchmark::State& state, bool held) {
    MenuHost host;
    host.down = held;
    MenuGuard guard(host);
    const Hwnd panel{1};
    guard.arm(panel);
    const long before = gAllocations.load();
    for (auto _ : state) {
        guard.armed = true;  // never let a limit end it
        guard.ticks = 0;
        guard.onTick(panel);
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
    if (!guard.armed) state.SkipWithError("the guard ended");
}

// Tip: the same tick with the turn-progress tip on, circling and still,
// the panel minimised. The tip's window calls are answered without a log,
// as the tick's other calls are, so that the figure is the program's work.
struct QuietTipHost : QuietTickHost {
    bool showWindow(Hwnd, int) override { return true; }
    bool setWindowPos(Hwnd, Hwnd, int, int, int, int, uint32_t) override { return true; }
    bool invalidateRect(Hwnd, bool) override { return true; }
};

void BM_TipTick(benchmark::State& state, bool circling) {
    QuietTipHost host;
    host.setRegistryText("Software\\ORBITON\\ORBITON", "iniset", "1");
    host.setRegistryText("Software\\ORBITON\\ORBITON", "Tip", "True");
    App app(host);
    if (!startUp(app, Hinstance{0x400000}, nullptr, SW_SHOWNORMAL_)) {
        state.SkipWithError("start-up failed");
        return;
    }
    host.iconic = true;
    const std::vector<Point> trace = circling ? syntheticTrace() : std::vector<Point>{{500, 400}};
    size_t i = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        host.cursor = trace[i];
        panelProc(&app, app.startup.panel, WM_TIMER_, kTickTimerId, 0);
        if (++i == trace.size()) i = 0;
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
}

// The same tick, cursor still and panel minimised, with one option stored
// on: FullScreenPause with an ordinary window in front (the look at it
// every tick, no pause), or MonitorZones (the extended tick alone).
void BM_AppTickWithOption(benchmark::State& state, const char* option) {
    QuietTickHost host;
    host.setRegistryText("Software\\ORBITON\\ORBITON", "iniset", "1");
    host.setRegistryText("Software\\ORBITON\\ORBITON", option, "True");
    host.monitors = {{{0, 0, 1024, 768}, {0, 0, 1024, 738}}};
    host.foreground = host.addWindow("editor", "Editor");
    host.window(host.foreground).rect = {100, 100, 700, 500};
    App app(host);
    if (!startUp(app, Hinstance{0x400000}, nullptr, SW_SHOWNORMAL_)) {
        state.SkipWithError("start-up failed");
        return;
    }
    host.iconic = true;
    host.cursor = {500, 400};
    const long before = gAllocations.load();
    for (auto _ : state) panelProc(&app, app.startup.panel, WM_TIMER_, kTickTimerId, 0);
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / state.iterations());
}

}  // namespace
}  // namespace orbiton

int main(int argc, char** argv) {
    using namespace orbiton;
    bool fixed = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fixed-iterations") == 0) fixed = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    // Whole traces: the average over them does not depend on where a run stops.
    const benchmark::IterationCount traces = static_cast<benchmark::IterationCount>(syntheticTrace().size()) * 20;
    struct Entry {
        benchmark::internal::Benchmark* benchmark;
        benchmark::IterationCount fixedIterations;
    };
    const Entry entries[] = {
        {benchmark::RegisterBenchmark("BM_TrackerSample", BM_TrackerSample), traces},
        {benchmark::RegisterBenchmark("BM_TrackerStillSample", BM_TrackerStillSample), 100000},
        {benchmark::RegisterBenchmark("BM_AcceptedGesture", BM_AcceptedGesture), 10000},
        {benchmark::RegisterBenchmark("BM_AppTick/circling/visible", BM_AppTick, true, false, nullptr), traces},
        {benchmark::RegisterBenchmark("BM_AppTick/circling/minimised", BM_AppTick, true, true, nullptr), traces},
        {benchmark::RegisterBenchmark("BM_AppTick/still/visible", BM_AppTick, false, false, nullptr), 100000},
        {benchmark::RegisterBenchmark("BM_AppTick/still/minimised", BM_AppTick, false, true, nullptr), 100000},
        // What each option adds, circling with the panel shown.
        {benchmark::RegisterBenchmark("BM_AppTick/circling/visible/trace", BM_AppTick, true, false, "trace"), traces},
        {benchmark::RegisterBenchmark("BM_AppTick/circling/visible/NoMenu", BM_AppTick, true, false, "NoMenu"), traces},
        {benchmark::RegisterBenchmark("BM_AppTick/circling/visible/MonitorZones", BM_AppTick, true, false,
                                      "MonitorZones"),
         traces},
        {benchmark::RegisterBenchmark("BM_AppTick/circling/visible/FullScreenPause", BM_AppTick, true, false,
                                      "FullScreenPause"),
         traces},
        {benchmark::RegisterBenchmark("BM_MenuGuardTick/held", BM_MenuGuardTick, true), 100000},
        {benchmark::RegisterBenchmark("BM_MenuGuardTick/looking", BM_MenuGuardTick, false), 100000},
        // Tip
        {benchmark::RegisterBenchmark("BM_TipTick/circling", BM_TipTick, true), traces},
        {benchmark::RegisterBenchmark("BM_TipTick/still", BM_TipTick, false), 100000},
        {benchmark::RegisterBenchmark("BM_AppTick/still/minimised/FullScreenPause", BM_AppTickWithOption,
                                      "FullScreenPause"),
         100000},
        {benchmark::RegisterBenchmark("BM_AppTick/still/minimised/MonitorZones", BM_AppTickWithOption, "MonitorZones"),
         100000},
    };
    if (fixed)
        for (const Entry& e : entries) e.benchmark->Iterations(e.fixedIterations);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
