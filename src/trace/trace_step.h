// One traced sample: the tracker run on it as the tick runs it, with the
// tick's record and the decisions it led to written out. The panel writes
// them to its ring while the trace is on; the replayer runs the same code
// over a dump's samples and prints the decisions, so that what it prints is
// what the panel decided.
#pragma once

#include <cstdint>

#include "control/trace_protocol.h"
#include "gesture/circle_tracker.h"
#include "gesture/gesture_acceptance.h"
#include "host/host.h"
#include "settings/config_model.h"

namespace orbiton::trace {

using control::TraceKind;
using control::TraceRecord;

// Where the records go.
struct TraceOut {
    // Adds a record; the mark names it for amendTick.
    virtual uint32_t add(const TraceRecord& record) = 0;
    // Completes the tick record added under mark once its sample is done;
    // nothing when newer records have overwritten it meanwhile.
    virtual void amendTick(uint32_t mark, int8_t after, uint8_t button) = 0;

protected:
    ~TraceOut() = default;
};

// Acceptance's decision (gesture_acceptance.h), as the trace names it.
using orbiton::decideGesture;
using orbiton::GestureDecision;

// The decision's record.
TraceRecord decisionRecord(const GestureDecision& decision, uint32_t time, int32_t minRadius);

// What a completed circle meets: the desktop's box, and the carrying out.
struct TracedGestures {
    virtual bool boxOpen() = 0;
    // What a split circle's quadrant is taken against (zoneCentreOf).
    virtual Point zoneCentre(const GestureEvent& event, Point screenCentre) = 0;
    // Called for Accepted and NoAction: the feedback and the slot's action.
    virtual void carryOut(const GestureDecision& decision, const GestureEvent& event) = 0;

protected:
    ~TracedGestures() = default;
};

struct SampleContext {
    Input& input;
    const ConfigModel& model;
    Point screenCentre;
    TracedGestures& gestures;
    TraceOut& out;
};

// The tracker's sample of cursor at time, traced: a tick record when the
// tracker is not idle before or after it, a decision when a circle
// completes, and the reason when a chain ends without one (the cursor
// still, the direction broken, the timeout). The tracker's previous point
// is the sample before, as the tick leaves it.
void traceSample(CircleTracker& tracker, Point cursor, uint32_t time, SampleContext& context);

// The records of the desktop's doings.
TraceRecord pausedRecord(uint32_t time);
TraceRecord lateRecord(uint32_t time, uint32_t sincePrevious);

}  // namespace orbiton::trace
