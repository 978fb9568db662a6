// Turns a completed circle into the action slot to run: drops it while a
// confirmation box is open or when it is too small, gives the feedback, and
// picks the zone and slot.
#pragma once

#include <cstdint>

#include "control/trace_protocol.h"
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
// The sides that are not small.
int32_t largeSidesOf(const GestureEvent& event, int32_t minRadius);

// The zone of a split gesture: the quadrant of the corners' centre.
Zone quadrantOf(const GestureEvent& event, Point screenCentre);

// MonitorZones: what a split gesture's quadrant is taken against. Off, the
// screen's centre; on, the centre of the work area of the monitor that holds
// the corners' centre, the primary monitor when none does (the screen's
// centre again when the system names no monitor). A gesture that is not
// split asks nothing.
Point zoneCentreOf(Windowing& windowing, const GestureEvent& event, const ConfigModel& model, Point screenCentre);

// What acceptance decides on a completed circle, before anything is done.
struct GestureDecision {
    control::TraceKind kind = control::kTraceAccepted;  // Accepted, NoAction, TooSmall or BoxOpen
    GestureKind gesture = 0;
    Zone zone = 0;
    TurnLevel level = 0;
    ActionCode code = 0;
    int32_t largeSides = 0;  // of a circle too small
};

// In acceptance's order: a confirmation box open drops the circle, then a
// circle too small; otherwise its gesture's zone and slot are taken, and a
// slot without an action (code 0) is named as such.
GestureDecision decideGesture(const GestureEvent& event, const ConfigModel& model, Point screenCentre,
                              bool boxOpen);

// Whether a window titled with the confirmation caption in force exists.
bool confirmationBoxOpen(Host& host, Hwnd panel, Language language);

// The decision carried out: for an accepted circle (its slot's code 0
// included) the feedback and the slot's action; nothing for a dropped one.
void carryOutGesture(const GestureDecision& decision, const GestureEvent& event, AcceptanceContext& context);

// The whole acceptance: decided and carried out.
void acceptGesture(const GestureEvent& event, AcceptanceContext& context);

// The sound of an accepted circle: start-up opens the wave file under an
// alias that every accepted circle then plays. Both do nothing without a
// wave file; failures are silent (a file that did not open leaves no alias).
void openFeedbackSound(Media& media, const char* waveFile, Hwnd panel);
void playFeedbackSound(Media& media, const char* waveFile, Hwnd panel);

}  // namespace orbiton
