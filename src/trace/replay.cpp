#include "trace/replay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "trace/trace_step.h"

namespace orbiton::trace {

namespace {

// The button the tick sampled is the one held: both of its readings say
// it is down, every other key is up.
struct RecordedInput final : Input {
    int32_t button = ButtonNone;

    int16_t stateOf(int virtualKey) const {
        const bool down = (virtualKey == VK_RBUTTON_ && button == ButtonRight) ||
                          (virtualKey == VK_LBUTTON_ && button == ButtonLeft);
        return down ? INT16_MIN : 0;  // 0x8000: down now
    }
    int16_t getKeyState(int virtualKey) override { return stateOf(virtualKey); }
    int16_t getAsyncKeyState(int virtualKey) override { return stateOf(virtualKey); }
    // The tracker is handed its cursor; it never asks, nor moves it.
    bool getCursorPos(Point&) override { return false; }
    bool setCursorPos(int32_t, int32_t) override { return false; }
};

// The desktop as the tick line saw it: a box open or not; nothing is carried out.
struct RecordedGestures final : TracedGestures {
    bool box = false;
    bool boxOpen() override { return box; }
    // The dump keeps the screen's centre only: a circle's quadrant is taken
    // against it, as with MonitorZones off.
    Point zoneCentre(const GestureEvent&, Point screenCentre) override { return screenCentre; }
    void carryOut(const GestureDecision&, const GestureEvent&) override {}
};

// The decisions as lines; the tick records are the dump's own and are not written.
struct DecisionLines final : TraceOut {
    bool (*append)(void* output, const char* line);
    void* output;
    // What stopped the lines: a record the formatter does not print (none
    // that the tracker makes), or no memory for the line.
    const char* failed = nullptr;

    DecisionLines(bool (*a)(void*, const char*), void* o) : append(a), output(o) {}

    uint32_t add(const TraceRecord& record) override {
        if (record.kind == control::kTraceTick || failed) return 0;
        char line[kLineCapacity];
        if (!formatRecord(record, line)) failed = "the replay made a decision it cannot write";
        else if (!append(output, line)) failed = "out of memory for the replayed lines";
        return 0;
    }
    void amendTick(uint32_t, int8_t, uint8_t) override {}
};

ConfigModel modelOf(const control::TraceHeader& h) {
    ConfigModel model;
    model.settings.tickMs = h.tickMs;
    model.settings.timeoutTicks = h.timeoutTicks;
    model.settings.minRadius = h.minRadius;
    model.settings.stopMode = h.stopMode;
    for (int kind = 0; kind < kGestureKindCount; ++kind) {
        GestureConfig& g = model.gestures[kind];
        g.turnLevel = h.turnLevel[kind];
        g.split = h.split[kind] != 0;
        for (int zone = 0; zone < kZoneCount; ++zone) g.slots[zone].code = h.codes[kind][zone];
    }
    return model;
}

}  // namespace

ReplayOutput::~ReplayOutput() = default;

bool ReplayOutput::append(const char* line) { return lines.appendText(line) && lines.append("\n", 1); }

bool ReplayOutput::writeLines(LineSink& sink) const {
    const char* data = lines.data();
    const size_t size = lines.size();
    size_t at = 0;
    while (at < size) {
        const char* lf = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        const size_t n = static_cast<size_t>(lf - (data + at));
        char line[kLineCapacity];
        // Every line came from the formatter, so it fits.
        const size_t kept = n < kMaxLineBytes ? n : kMaxLineBytes;
        std::memcpy(line, data + at, kept);
        line[kept] = '\0';
        if (!sink.line(line)) return false;
        at += n + 1;
    }
    return true;
}

bool replay(std::string_view text, ReplayOutput& out, uint32_t ownVersion) {
    out.lines.clear();
    out.ok = false;
    out.error = TraceError{};
    TraceText trace;
    if (!parseTrace(text, ownVersion, trace, out.error)) return false;

    const ConfigModel model = modelOf(trace.header);
    RecordedInput input;
    RecordedGestures gestures;
    DecisionLines lines([](void* o, const char* line) { return static_cast<ReplayOutput*>(o)->append(line); }, &out);
    SampleContext context{input, model, Point{trace.header.centreX, trace.header.centreY}, gestures, lines};
    CircleTracker tracker;

    for (uint32_t i = 0; i < trace.count() && !lines.failed; ++i) {
        const TraceRecord& r = trace.records()[i];
        switch (r.kind) {
        case control::kTraceTick:
            input.button = r.button & control::kTraceButtonMask;
            gestures.box = (r.button & control::kTraceFlagBoxOpen) != 0;
            tracker.previous = Point{r.value[2], r.value[3]};
            traceSample(tracker, Point{r.value[0], r.value[1]}, r.time, context);
            break;
        case control::kTracePaused:
        case control::kTraceLate: lines.add(r); break;
        default: break;  // the dump's decisions: what the replay makes again
        }
        if (lines.failed) {
            out.lines.clear();
            out.error.line = kHeaderLines + 1 + i;
            TextBuilder(out.error.what, sizeof out.error.what).add(lines.failed);
            return false;
        }
    }
    out.ok = true;
    return true;
}

}  // namespace orbiton::trace
