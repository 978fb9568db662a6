// The circle tracker as it stood before it was made faster, kept frozen:
// the behaviour the product's CircleTracker must match sample for sample.
// The differential test drives both over long random traces. Do not
// change it to follow the product; a difference is the product's fault.
//
// Recognises circles from the signs of the cursor's motion between samples.
// A circle passes its four extreme points; between two of them the motion is
// diagonal, and at each one a component changes sign. The tracker follows the
// diagonal directions through a chain of states, records a corner at each
// turn and hands the circle over once the gesture's amount of turning is drawn.
#pragma once

#include <cstdint>

#include "gesture/circle_tracker.h"
#include "host/host.h"
#include "settings/config_model.h"

namespace orbiton::testing {

struct ReferenceCircleTracker {
    // 0 idle; positive clockwise chains 1..8 and 11..18, negative
    // counter-clockwise chains -9..-2 and -19..-12.
    int32_t state = 0;
    int32_t idleTicks = 0;
    int32_t button = ButtonNone;
    Point corners[4];
    Point current;
    Point previous;

    // One cursor sample per timer tick. May complete a circle and call the
    // sink (and through it an action) before it returns.
    void onSample(Point position, Input& input, const ConfigModel& model, GestureSink& sink);

private:
    // The steps of a moving sample: from idle, along a chain, the hand-over.
    void startChain(int32_t dx, int32_t dy);
    void advance(int32_t dx, int32_t dy, Input& input, const ConfigModel& model, GestureSink& sink);
    void complete(GestureSink& sink);
    void sampleButtons(Input& input);
};

}  // namespace orbiton::testing
