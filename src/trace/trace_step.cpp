#include "trace/trace_step.h"

namespace orbiton::trace {

namespace {

TraceRecord tickRecord(uint32_t time, Point cursor, Point from, int32_t button, int32_t before, int32_t after) {
    TraceRecord r{};
    r.time = time;
    r.kind = control::kTraceTick;
    r.button = static_cast<uint8_t>(button & control::kTraceButtonMask);
    r.before = static_cast<int8_t>(before);
    r.after = static_cast<int8_t>(after);
    r.value[0] = cursor.x;
    r.value[1] = cursor.y;
    r.value[2] = from.x;
    r.value[3] = from.y;
    return r;
}

TraceRecord eventRecord(TraceKind kind, uint32_t time, int32_t value = 0) {
    TraceRecord r{};
    r.time = time;
    r.kind = kind;
    r.value[0] = value;
    return r;
}

// Receives the circle a traced sample completes: the tick record is
// completed and the decision written before the action runs, so that what
// the action's own message loop traces (ticks inside a confirmation box)
// comes after them.
struct TracedSink final : GestureSink {
    SampleContext& context;
    uint32_t mark;
    uint32_t time;
    bool completed = false;

    TracedSink(SampleContext& c, uint32_t m, uint32_t t) : context(c), mark(m), time(t) {}

    void onGesture(const GestureEvent& event) override {
        completed = true;
        const bool box = context.gestures.boxOpen();
        const GestureDecision decision = decideGesture(event, context.model, context.gestures.zoneCentre(event, context.screenCentre), box);
        const auto button = static_cast<uint8_t>((event.button & control::kTraceButtonMask) |
                                                 (box ? control::kTraceFlagBoxOpen : 0));
        context.out.amendTick(mark, 0, button);
        context.out.add(decisionRecord(decision, time, context.model.settings.minRadius));
        if (decision.kind == control::kTraceAccepted || decision.kind == control::kTraceNoAction)
            context.gestures.carryOut(decision, event);
    }
};

// An idle tracker completes nothing: its sample at most starts a chain.
struct NoGestures final : GestureSink {
    void onGesture(const GestureEvent&) override {}
};

}  // namespace

TraceRecord decisionRecord(const GestureDecision& decision, uint32_t time, int32_t minRadius) {
    TraceRecord r = eventRecord(decision.kind, time, decision.gesture);
    switch (decision.kind) {
    case control::kTraceAccepted:
    case control::kTraceNoAction:
        r.value[1] = decision.zone;
        r.value[2] = decision.level;
        r.value[3] = decision.code;
        break;
    case control::kTraceTooSmall:
        r.value[1] = decision.largeSides;
        r.value[2] = minRadius;
        break;
    default: break;
    }
    return r;
}

TraceRecord pausedRecord(uint32_t time) { return eventRecord(control::kTracePaused, time); }

TraceRecord lateRecord(uint32_t time, uint32_t sincePrevious) {
    return eventRecord(control::kTraceLate, time, static_cast<int32_t>(sincePrevious > 0x7FFFFFFF ? 0x7FFFFFFF : sincePrevious));
}

void traceSample(CircleTracker& tracker, Point cursor, uint32_t time, SampleContext& context) {
    const int32_t before = tracker.state;
    const int32_t idleBefore = tracker.idleTicks;
    const Point from = tracker.previous;
    if (before == 0) {
        NoGestures none;
        tracker.onSample(cursor, context.input, context.model, none);
        if (tracker.state != 0) context.out.add(tickRecord(time, cursor, from, tracker.button, 0, tracker.state));
        return;
    }
    // Written before the sample, completed after it: a completed circle's
    // decision follows its tick.
    const uint32_t mark = context.out.add(tickRecord(time, cursor, from, tracker.button, before, before));
    TracedSink sink(context, mark, time);
    tracker.onSample(cursor, context.input, context.model, sink);
    if (sink.completed) return;
    context.out.amendTick(mark, static_cast<int8_t>(tracker.state), static_cast<uint8_t>(tracker.button & control::kTraceButtonMask));
    if (tracker.state != 0) return;
    // The chain ended without a circle: the cursor stood still; or it
    // moved and the tick without progress was one too many; or it left the
    // guard's direction.
    TraceKind why = control::kTraceDirectionBroke;
    if (cursor == from) why = control::kTraceCursorStill;
    else if (tracker.idleTicks == idleBefore + 1 && tracker.idleTicks == context.model.settings.timeoutTicks)
        why = control::kTraceTimeout;
    context.out.add(eventRecord(why, time, why == control::kTraceTimeout ? tracker.idleTicks : 0));
}

}  // namespace orbiton::trace
