// "Tip": while a chain is in progress, a small window beside the cursor
// shows the direction, the button, the turns done against the turn level
// in force and, for a split gesture, the quadrant. It never takes the focus
// or a click, and is hidden soon after the chain ends.
#pragma once

#include <cstdint>

#include "gesture/circle_tracker.h"
#include "host/host.h"
#include "settings/config_model.h"
#include "shell/startup_record.h"

namespace orbiton {

struct TurnTip {
    TurnTip(Host& host, const StartupRecord& startup) : host(host), startup(startup) {}
    TurnTip(const TurnTip&) = delete;
    TurnTip& operator=(const TurnTip&) = delete;

    Host& host;
    const StartupRecord& startup;

    // After the tick's sample, with the tip on.
    void afterSample(const CircleTracker& tracker, Point cursor, const ConfigModel& model);
    // Hidden at once (the tip switched off, detection paused).
    void hide();
};

}  // namespace orbiton
