// A desktop with the program's records over the fake host: a panel window,
// the configuration, the runner, and a tracker whose circles go through
// acceptance (or are only recorded).
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "actions/action_runner.h"
#include "gesture/circle_tracker.h"
#include "gesture/gesture_acceptance.h"
#include "settings/config_model.h"
#include "support/fake_host.h"

namespace orbiton {

// Points print as (x, y) in failure messages.
inline void PrintTo(const Point& p, std::ostream* os) { *os << '(' << p.x << ", " << p.y << ')'; }

}  // namespace orbiton

namespace orbiton::testing {

// The tracker's worked example: a clockwise circle drawn with no button,
// begun on its lower-left arc. From an idle tracker whose previous sample is
// 'previous', with timeoutTicks 20 and "D0R" at three quarters, the last
// sample completes it. Each step gives the tracker's state and count of
// ticks without progress after that sample.
struct ExampleStep {
    Point sample;
    int32_t state;
    int32_t idleTicks;
};
struct WorkedExample {
    Point previous;
    std::vector<ExampleStep> steps;
    Point corners[4];  // of the event the last sample hands over
    std::vector<Point> samples() const;
};
const WorkedExample& workedExample();

inline void setSlot(ActionSlot& slot, ActionCode code, const char* param = "") {
    slot.code = code;
    std::snprintf(slot.param, sizeof slot.param, "%s", param);
}

struct Desk : GestureSink {
    FakeHost host;
    ConfigModel model;
    int32_t screenSaverCountdown = 0;
    Hwnd panel = 0;
    ActionRunner runner{host, model.settings, screenSaverCountdown, panel};
    CircleTracker tracker;
    Point screenCentre{320, 240};
    bool accept = true;  // hand circles to acceptance, or only record them
    std::vector<GestureEvent> events;

    Desk() { panel = host.addWindow("ORBITON32", "ORBITON32"); }

    void onGesture(const GestureEvent& event) override {
        events.push_back(event);
        if (!accept) return;
        AcceptanceContext context{host, model, screenCentre, panel, runner};
        acceptGesture(event, context);
    }

    void feed(std::initializer_list<Point> samples) {
        for (const Point& p : samples) tracker.onSample(p, host, model, *this);
    }
    void feed(const std::vector<Point>& samples) {
        for (const Point& p : samples) tracker.onSample(p, host, model, *this);
    }
    // The worked example from its start: previous sample, then every sample.
    void drawWorkedExample() {
        tracker.previous = workedExample().previous;
        feed(workedExample().samples());
    }
};

// A desk on which one slot at a time is run; run returns what it did.
struct Runner : Desk {
    GestureEvent event;
    std::vector<std::string> run(ActionCode code, const char* param = "") {
        ActionSlot slot;
        setSlot(slot, code, param);
        host.take();
        runner.run(slot, event);
        return host.take();
    }
    // The log line of a box owned by the panel with the confirmation caption.
    std::string box(const std::string& text) const { return "MessageBox " + hex(panel) + " 確認 MB_OKCANCEL|MB_ICONQUESTION " + text; }
};

// Samples round a circle, n per turn, starting at angle 'startDeg'
// (0 = right, 90 = down on the screen), for 'turns' turns.
std::vector<Point> circlePath(Point centre, int radius, bool clockwise, double turns, int perTurn = 32,
                              double startDeg = 90);

}  // namespace orbiton::testing
