// The decision trace as the running panel keeps it: switched by the control
// message, a record for each reason a chain ends, the desktop's doings, the
// dump's parts, and nothing of it while it is off. Also the ring itself and
// the health answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actions/action_runner.h"
#include "control/control_protocol.h"
#include "control/trace_protocol.h"
#include "shell/app.h"
#include "support/fixtures.h"
#include "support/started_program.h"
#include "trace/trace_ring.h"

namespace orbiton {
namespace {

namespace control = orbiton::control;
using control::TraceRecord;
using testing::FakeHost;
using testing::installed;
using testing::StartedProgram;

constexpr intptr_t kMagic = static_cast<intptr_t>(control::kControlMagic);

// An installed program, minimised (the tick's log is the tracker's), with
// the trace switched on.
struct Traced : StartedProgram {
    explicit Traced(const Seeder& seed = {})
        : StartedProgram([seed](FakeHost& host) {
              installed(host);
              if (seed) seed(host);
          }) {
        minimise();
        host.tickStep = 50;
        EXPECT_EQ(send(control::kTraceMessage, control::kTraceOn, kMagic), control::kTraceDone);
        host.take();
    }

    void draw(const std::vector<Point>& samples) {
        for (Point s : samples) {
            host.cursor = s;
            tick();
        }
    }
    // From an idle tracker whose previous sample is the worked example's.
    void drawWorkedExample() {
        app.tracker.previous = testing::workedExample().previous;
        draw(testing::workedExample().samples());
    }

    std::vector<TraceRecord> records() const {
        trace::TraceRing::Run older, newer;
        app.traceRing.runs(older, newer);
        std::vector<TraceRecord> all(older.first, older.first + older.count);
        all.insert(all.end(), newer.first, newer.first + newer.count);
        return all;
    }
    std::vector<TraceRecord> decisions() const {
        std::vector<TraceRecord> out;
        for (const TraceRecord& r : records())
            if (r.kind != control::kTraceTick) out.push_back(r);
        return out;
    }
};

std::vector<int32_t> values(const TraceRecord& r) { return {r.value[0], r.value[1], r.value[2], r.value[3]}; }

// Each reason, from a stream of samples made for it; the decision written
// and its values.
TEST(PanelTrace, EachReasonFromItsOwnSamples) {
    const Point start = testing::workedExample().previous;
    const Point first = testing::workedExample().samples()[0];
    struct Case {
        const char* what;
        StartedProgram::Seeder seed;
        std::function<void(Traced&)> draw;
        control::TraceKind kind;
        std::vector<int32_t> values;
    };
    const auto slot = [](const char* text) {
        return [text](FakeHost& h) { h.setRegistryText("Software\\ORBITON\\D0R", "D0", text); };
    };
    const std::vector<Case> cases = {
        {"accepted", slot("1,notepad.exe"), [](Traced& t) { t.drawWorkedExample(); }, control::kTraceAccepted,
         {0, 0, 1, 1}},
        {"no action assigned", slot("0"), [](Traced& t) { t.drawWorkedExample(); }, control::kTraceNoAction,
         {0, 0, 1, 0}},
        {"confirmation box open", slot("1,notepad.exe"),
         [](Traced& t) {
             t.host.addWindow(kConfirmCaption, "#32770");
             t.drawWorkedExample();
         },
         control::kTraceBoxOpen, {0, 0, 0, 0}},
        {"too small", slot("1,notepad.exe"),
         [](Traced& t) {
             // A circle of radius 10, three quarters of it enough: each side
             // of its corners spans about 14 pixels, under MinRadius 30.
             const std::vector<Point> path = testing::circlePath({400, 300}, 10, true, 1.0, 24);
             t.app.tracker.previous = path[0];
             // Up to the circle's completion: the rest would start another chain.
             for (size_t i = 1; i < path.size() && t.decisions().empty(); ++i) t.draw({path[i]});
         },
         control::kTraceTooSmall, {0, 0, 30, 0}},
        {"cursor still", {},
         [&](Traced& t) {
             t.app.tracker.previous = start;
             t.draw({first, first});
         },
         control::kTraceCursorStill, {0, 0, 0, 0}},
        {"direction broke", {},
         [&](Traced& t) {
             t.app.tracker.previous = start;
             // Back the way it came: every guard is left.
             t.draw({first, {first.x + 5, first.y + 5}});
         },
         control::kTraceDirectionBroke, {0, 0, 0, 0}},
        {"timeout", {},
         [&](Traced& t) {
             t.app.tracker.previous = start;
             t.draw({first});
             ASSERT_NE(t.app.tracker.state, 0);
             // Along the guard (up) without the turn: no progress, tick after tick.
             for (int i = 1; i <= 20; ++i) t.draw({{first.x, first.y - i}});
         },
         control::kTraceTimeout, {20, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Traced t(c.seed);
        c.draw(t);
        const std::vector<TraceRecord> d = t.decisions();
        ASSERT_EQ(d.size(), 1u) << "first " << int(d.front().kind) << ", last " << int(d.back().kind);
        EXPECT_EQ(d[0].kind, c.kind);
        if (c.kind == control::kTraceTooSmall) {
            EXPECT_LE(d[0].value[1], 1);  // at most one side long enough
            EXPECT_EQ(d[0].value[2], 30);
        } else {
            EXPECT_EQ(values(d[0]), c.values);
        }
        // The chain's ticks, each recorded: the first leaves idle, the last
        // comes back to it, right before the decision.
        const std::vector<TraceRecord> all = t.records();
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all.front().kind, control::kTraceTick);
        EXPECT_EQ(all.front().before, 0);
        EXPECT_NE(all.front().after, 0);
        const TraceRecord& last = all[all.size() - 2];
        EXPECT_EQ(last.kind, control::kTraceTick);
        EXPECT_EQ(last.after, 0);
        EXPECT_EQ((last.button & control::kTraceFlagBoxOpen) != 0, c.kind == control::kTraceBoxOpen);
    }
}

TEST(PanelTrace, TickRecordHoldsTheSampleThePointBeforeAndTheStates) {
    Traced t;
    const Point start = testing::workedExample().previous;
    const Point first = testing::workedExample().samples()[0];
    t.host.tickCount = 7000;
    t.app.tracker.previous = start;
    t.draw({first});
    const std::vector<TraceRecord> all = t.records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].time, 7000u);
    EXPECT_EQ(values(all[0]), (std::vector<int32_t>{first.x, first.y, start.x, start.y}));
    EXPECT_EQ(all[0].before, 0);
    EXPECT_EQ(all[0].after, t.app.tracker.state);
    // Idle and staying idle: nothing.
    t.draw({first});
    t.draw({first});
    EXPECT_EQ(t.records().size(), 3u);  // the still tick that ended the chain, and its reason
}

TEST(PanelTrace, PauseIsWrittenOncePerPause) {
    Traced t;
    t.send(control::kSetStateMessage, 0, kMagic);
    for (int i = 0; i < 3; ++i) t.tick();
    t.send(control::kSetStateMessage, 1, kMagic);
    t.tick();
    t.send(control::kSetStateMessage, 0, kMagic);
    t.tick();
    const std::vector<TraceRecord> d = t.decisions();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].kind, control::kTracePaused);
    EXPECT_EQ(d[1].kind, control::kTracePaused);
}

TEST(PanelTrace, TickLaterThanTwiceThePeriodIsWritten) {
    Traced t;
    t.host.tickStep = 0;
    t.host.tickCount = 10000;
    t.tick();
    t.host.tickCount = 10100;  // twice the period: on time
    t.tick();
    t.host.tickCount = 10281;
    t.tick();
    const std::vector<TraceRecord> d = t.decisions();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, control::kTraceLate);
    EXPECT_EQ(d[0].value[0], 181);
    EXPECT_EQ(d[0].time, 10281u);
}

TEST(PanelTrace, ReloadEmptiesTheRing) {
    Traced t;
    t.app.tracker.previous = testing::workedExample().previous;
    t.draw({testing::workedExample().samples()[0]});
    ASSERT_EQ(t.records().size(), 1u);
    EXPECT_EQ(t.send(control::kReloadMessage, 0, kMagic), 1);
    t.tick();  // the cursor did not move: the chain ends, under the new settings
    const std::vector<TraceRecord> all = t.records();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, control::kTraceTick);
    EXPECT_NE(all[0].before, 0);
    EXPECT_EQ(all[1].kind, control::kTraceCursorStill);
}

// Off, the tick is the plain one: its calls are those of a program that
// never had the trace on, and the memory is given back.
TEST(PanelTrace, OffLeavesThePlainTick) {
    const auto tickLog = [](StartedProgram& p) {
        p.host.take();
        p.app.tracker.previous = testing::workedExample().previous;
        for (Point s : testing::workedExample().samples()) {
            p.host.cursor = s;
            p.tick();
        }
        p.tick();
        return p.host.take();
    };
    StartedProgram never(installed);
    never.minimise();
    Traced once;
    EXPECT_EQ(once.send(control::kTraceMessage, control::kTraceOff, kMagic), control::kTraceDone);
    EXPECT_FALSE(once.app.traceRing.on());
    const std::vector<std::string> plain = tickLog(never);
    EXPECT_EQ(tickLog(once), plain);
    for (const std::string& line : plain) EXPECT_EQ(line.find("GetTickCount"), std::string::npos) << line;
}

TEST(PanelTrace, ControlMessageAnswers) {
    StartedProgram p(installed);
    using control::kTraceMessage;
    EXPECT_EQ(p.send(kTraceMessage, control::kTraceOn, 0), 0);
    EXPECT_FALSE(p.app.traceRing.on());
    EXPECT_EQ(p.send(kTraceMessage, control::kTraceClear, kMagic), control::kTraceIsOff);
    EXPECT_EQ(p.send(control::kTraceDumpMessage, 0, kMagic), control::kTraceIsOff);
    EXPECT_EQ(p.send(kTraceMessage, 7, kMagic), 0);
    EXPECT_EQ(p.send(kTraceMessage, control::kTraceOn, kMagic), control::kTraceDone);
    EXPECT_EQ(p.send(kTraceMessage, control::kTraceOn, kMagic), control::kTraceDone);  // on stays on
    EXPECT_TRUE(p.app.traceRing.on());
    EXPECT_EQ(p.send(kTraceMessage, control::kTraceClear, kMagic), control::kTraceDone);
    EXPECT_EQ(p.send(kTraceMessage, control::kTraceOff, kMagic), control::kTraceDone);
    EXPECT_EQ(p.send(kTraceMessage, control::kTraceOff, kMagic), control::kTraceDone);
    EXPECT_FALSE(p.app.traceRing.on());
}

// A client's receiving window: takes the parts as the system hands them.
struct Receiver {
    struct Part {
        uintptr_t tag;
        std::string bytes;
    };
    std::vector<Part> parts;
    bool takes = true;
    Hwnd window;

    explicit Receiver(FakeHost& host) {
        WindowClass wc;
        wc.className = "Receiver";
        host.registerClass(wc);
        window = host.createWindowEx(0, "Receiver", "", 0, 0, 0, 0, 0, HWND_MESSAGE_, {}, {&procedure, this});
    }
    static intptr_t procedure(void* context, Hwnd, uint32_t msg, uintptr_t, intptr_t lParam) {
        auto& r = *static_cast<Receiver*>(context);
        if (msg != WM_COPYDATA_ || !r.takes) return 0;
        const auto* part = reinterpret_cast<const CopyData*>(lParam);
        r.parts.push_back({part->tag, std::string(static_cast<const char*>(part->data), part->bytes)});
        return 1;
    }
};

TEST(PanelTrace, DumpSendsTheHeaderThenTheRecordsOldestFirst) {
    Traced t([](FakeHost& h) {
        h.setRegistryText("Software\\ORBITON\\D1L", "D4Flag", "True");
        h.setRegistryText("Software\\ORBITON\\D1L", "D3", "4,x");
    });
    // More records than the ring holds: the oldest are overwritten.
    for (int i = 0; i < 3000; ++i) {
        t.app.tracker.previous = testing::workedExample().previous;
        t.draw({testing::workedExample().samples()[0], testing::workedExample().samples()[0]});
    }
    const std::vector<TraceRecord> kept = t.records();
    ASSERT_EQ(kept.size(), control::kTraceCapacity);
    Receiver r(t.host);
    EXPECT_EQ(t.send(control::kTraceDumpMessage, r.window.value, kMagic), control::kTraceDone);
    // The header, and the ring's two runs in parts of at most 1024 records.
    ASSERT_GE(r.parts.size(), 1u + control::kTraceCapacity / 1024);
    EXPECT_EQ(r.parts[0].tag, control::kTracePartHeader);
    ASSERT_EQ(r.parts[0].bytes.size(), sizeof(control::TraceHeader));
    control::TraceHeader h;
    std::memcpy(&h, r.parts[0].bytes.data(), sizeof h);
    EXPECT_EQ(h.layout, control::kTraceLayout);
    EXPECT_EQ(h.programVersion, control::kVersionAnswer);
    EXPECT_EQ(h.capacity, control::kTraceCapacity);
    EXPECT_EQ(h.recordCount, control::kTraceCapacity);
    EXPECT_EQ(h.overwritten, 9000u - control::kTraceCapacity);
    EXPECT_EQ(h.tickMs, 50);
    EXPECT_EQ(h.timeoutTicks, 20);
    EXPECT_EQ(h.minRadius, 30);
    EXPECT_EQ(h.centreX, t.app.startup.screenCentre.x);
    EXPECT_EQ(h.stopMode, 1);
    EXPECT_EQ(h.split[3], 1);
    EXPECT_EQ(h.codes[3][3], 4);
    EXPECT_EQ(h.split[0], 0);
    std::string records;
    for (size_t i = 1; i < r.parts.size(); ++i) {
        EXPECT_EQ(r.parts[i].tag, control::kTracePartRecords);
        EXPECT_LE(r.parts[i].bytes.size(), 1024 * sizeof(TraceRecord));
        records += r.parts[i].bytes;
    }
    ASSERT_EQ(records.size(), kept.size() * sizeof(TraceRecord));
    EXPECT_EQ(std::memcmp(records.data(), kept.data(), records.size()), 0);
}

TEST(PanelTrace, DumpThatIsNotTakenSaysSo) {
    Traced t;
    Receiver r(t.host);
    r.takes = false;
    EXPECT_EQ(t.send(control::kTraceDumpMessage, r.window.value, kMagic), control::kTraceNotTaken);
    EXPECT_EQ(t.send(control::kTraceDumpMessage, 0x9999, kMagic), control::kTraceNotTaken);  // no such window
    EXPECT_EQ(t.send(control::kTraceDumpMessage, r.window.value, 0), 0);
}

TEST(TraceRing, KeepsTheNewestAndAmendsOnlyWhatItStillHolds) {
    trace::TraceRing ring;
    ASSERT_TRUE(ring.start());
    const auto record = [](uint32_t n) {
        TraceRecord r{};
        r.time = n;
        r.kind = control::kTraceTick;
        return r;
    };
    const uint32_t firstMark = ring.add(record(0));
    for (uint32_t n = 1; n < control::kTraceCapacity; ++n) ring.add(record(n));
    ring.amendTick(firstMark, 5, 2);  // still held
    trace::TraceRing::Run older, newer;
    ring.runs(older, newer);
    EXPECT_EQ(older.count, control::kTraceCapacity);
    EXPECT_EQ(newer.count, 0u);
    EXPECT_EQ(older.first[0].after, 5);
    ring.add(record(control::kTraceCapacity));  // overwrites the first
    ring.amendTick(firstMark, 7, 1);
    ring.runs(older, newer);
    EXPECT_EQ(older.first[0].time, 1u);
    EXPECT_EQ(older.count + newer.count, control::kTraceCapacity);
    EXPECT_EQ(newer.first[0].time, control::kTraceCapacity);
    EXPECT_EQ(newer.first[0].after, 0);
    EXPECT_EQ(ring.overwritten(), 1u);
    // A mark from before a clear never names a record after it.
    const uint32_t beforeClear = ring.add(record(99));
    ring.clear();
    EXPECT_EQ(ring.size(), 0u);
    for (int i = 0; i < 10; ++i) ring.add(record(200));
    ring.amendTick(beforeClear, 9, 1);
    ring.runs(older, newer);
    EXPECT_EQ(older.count + newer.count, 10u);
    for (uint32_t i = 0; i < older.count; ++i) EXPECT_EQ(older.first[i].after, 0);
    for (uint32_t i = 0; i < newer.count; ++i) EXPECT_EQ(newer.first[i].after, 0);
    ring.stop();
    EXPECT_FALSE(ring.on());
    EXPECT_EQ(ring.size(), 0u);
}

intptr_t health(StartedProgram& p, control::HealthField field) {
    return p.send(control::kHealthMessage, field, kMagic);
}

TEST(Health, AnswersThePauseReasonPeriodTicksAndTheLastTick) {
    StartedProgram p(installed);
    EXPECT_EQ(p.send(control::kHealthMessage, control::kHealthPause, 0), 0);
    EXPECT_EQ(health(p, control::kHealthPause), control::kHealthSpeaks);
    EXPECT_EQ(health(p, control::kHealthPeriodMs), 50);
    for (int i = 0; i < 3; ++i) p.tick();
    p.send(control::kSetStateMessage, 0, kMagic);
    p.tick();  // paused ticks count too
    EXPECT_EQ(health(p, control::kHealthTicks), 4);
    EXPECT_EQ(health(p, control::kHealthPause), control::kHealthSpeaks | control::kPausedByControlMessage);
    p.send(control::kSetStateMessage, 1, kMagic);
    p.send(WM_NCRBUTTONDOWN_, 2, 0);  // stop mode 1: the caption's right click
    EXPECT_EQ(health(p, control::kHealthPause), control::kHealthSpeaks | control::kPausedByRightClick);
    // The last tick the loop dispatched, by its message's time.
    p.host.queue.push_back(Msg{p.panel(), WM_TIMER_, 1, 0, 5000, {}});
    p.host.queue.push_back(Msg{p.panel(), WM_QUIT_, 0, 0, 5010, {}});
    runMessageLoop(p.app);
    p.host.tickCount = 5030;
    EXPECT_EQ(health(p, control::kHealthSinceTickMs), 30);
    EXPECT_EQ(health(p, control::kHealthTicks), 5);
    EXPECT_EQ(health(p, static_cast<control::HealthField>(9)), 0);
}

TEST(Health, CapsLockPauseIsNamed) {
    StartedProgram p([](FakeHost& h) {
        installed(h);
        h.setRegistryText("Software\\ORBITON\\ORBITON", "stopmode", "3");  // runs while CapsLock is off
    });
    p.host.keyStates[VK_CAPITAL_] = 1;
    p.tick();
    EXPECT_EQ(health(p, control::kHealthPause), control::kHealthSpeaks | control::kPausedByCapsLock);
}

}  // namespace
}  // namespace orbiton
