// Turns a completed circle into the action slot to run: drops it while a
// confirmation box is open or when it is too small, gives the feedback, and
// picks the zone and slot.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "settings/config_model.h"

namespace orbiton {

struct ActionRunner;

struct AcceptanceContext {
    Host& host;
    const ConfigModel& model;
    Point screenCentre;
    Hwnd panel;
    ActionRunner& runner;
};

// A side of the corner quadrilateral is small when its horizontal or its
// vertical extent is below minRadius; three or four small sides drop a circle.
bool isTooSmall(const GestureEvent& event, int32_t minRadius);

// The zone of a split gesture: the quadrant of the corners' centre.
Zone quadrantOf(const GestureEvent& event, Point screenCentre);

void acceptGesture(const GestureEvent& event, AcceptanceContext& context);

// The sound of an accepted circle: start-up opens the wave file under an
// alias that every accepted circle then plays. Both do nothing without a
// wave file; failures are silent (a file that did not open leaves no alias).
void openFeedbackSound(Media& media, const char* waveFile, Hwnd panel);
void playFeedbackSound(Media& media, const char* waveFile, Hwnd panel);

}  // namespace orbiton
