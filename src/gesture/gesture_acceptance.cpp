/*
 * Splits the handling of a completed circle into a decision without side effects and a step that
 * acts on it. The decision is made from the event, the model, a centre point and whether a
 * confirmation box is open; the second step reads its kind, gesture and zone to give the feedback
 * and hand the slot to the runner. acceptGesture gathers the inputs, taking the centre from the
 * context or, with monitorZones on, from the circle's monitor. The sound must be opened before it
 * can be played, as the two calls share only an MCI alias.
 */
#include "gesture/gesture_acceptance.h"

#include <cstdlib>

#include "actions/action_runner.h"
#include "actions/window_search.h"
#include "text/text_builder.h"

namespace orbiton {

namespace {

constexpr const char* kSoundAlias = "wa";

// The sound's replies are not read.
void sendSoundCommand(Media& media, const char* command, Hwnd panel) {
    char reply[kMciReplyCapacity] = {};
    // Neither command asks MCI to wait, so a play returns while the sound is still running.
    media.mciSendString(command, reply, kMciReplyCapacity, panel);
}

// Widened before subtracting: the difference of two 32-bit coordinates can exceed 32 bits.
int64_t extent(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

}  // namespace

// Sides join consecutive corners, the last one back to the first. Corners (0,40), (40,0), (80,40),
// (40,80) span 40 by 40 on each side: four large sides at minRadius 40, none at 41. With minRadius
// 0 or less even coinciding corners count as large.
int32_t largeSidesOf(const GestureEvent& event, int32_t minRadius) {
    const Point* c = event.corners;
    const auto large = [minRadius](const Point& a, const Point& b) {
        return extent(a.x, b.x) >= minRadius && extent(a.y, b.y) >= minRadius ? 1 : 0;
    };
    return large(c[0], c[1]) + large(c[1], c[2]) + large(c[2], c[3]) + large(c[3], c[0]);
}

bool isTooSmall(const GestureEvent& event, int32_t minRadius) { return largeSidesOf(event, minRadius) <= 1; }

namespace {

// The corners' mean, rounded towards zero.
[[gnu::always_inline]] inline Point centreOf(const GestureEvent& event) {
    // 64-bit sums, since four 32-bit coordinates can overflow; their mean fits 32 bits again.
    int64_t sx = 0, sy = 0;
    for (const Point& c : event.corners) {
        sx += c.x;
        sy += c.y;
    }
    return Point{static_cast<int32_t>(sx / 4), static_cast<int32_t>(sy / 4)};
}

}  // namespace

Zone quadrantOf(const GestureEvent& event, Point screenCentre) {
    const Point c = centreOf(event);
    const bool right = c.x >= screenCentre.x;
    const bool bottom = c.y >= screenCentre.y;
    // 1 upper left, 2 upper right, 3 lower left, 4 lower right; a centre on a dividing line counts
    // as right or lower. Against (960,540), a centre of (960,200) gives 1 + 1 + 0 = 2. The result
    // is never 0, the slot of a gesture that is not split.
    return 1 + (right ? 1 : 0) + (bottom ? 2 : 0);
}

Point zoneCentreOf(Windowing& windowing, const GestureEvent& event, const ConfigModel& model, Point screenCentre) {
    if (!model.settings.monitorZones || !model.gestures[gestureKindOf(event.button, event.rotation)].split)
        return screenCentre;
    const Hmonitor monitor = windowing.monitorFromPoint(centreOf(event), MONITOR_DEFAULTTOPRIMARY_);
    Rect whole, work;
    if (!windowing.getMonitorInfo(monitor, whole, work)) return screenCentre;
    return Point{static_cast<int32_t>((int64_t{work.left} + work.right) / 2),
                 static_cast<int32_t>((int64_t{work.top} + work.bottom) / 2)};
}

namespace {

// Inlined into acceptGesture, which every accepted circle runs; the names
// outside are for the trace.
[[gnu::always_inline]] inline GestureDecision decide(const GestureEvent& event, const ConfigModel& model,
                                                     Point screenCentre, bool boxOpen) {
    GestureDecision d;
    // Gesture and level are set before any drop, so a dropped circle still names them; its zone
    // and code stay 0.
    d.gesture = gestureKindOf(event.button, event.rotation);
    const GestureConfig& gesture = model.gestures[d.gesture];
    d.level = gesture.turnLevel;
    if (boxOpen) {
        d.kind = control::kTraceBoxOpen;
        return d;
    }
    d.largeSides = largeSidesOf(event, model.settings.minRadius);
    if (d.largeSides <= 1) {
        d.kind = control::kTraceTooSmall;
        return d;
    }
    d.zone = gesture.split ? quadrantOf(event, screenCentre) : 0;
    d.code = gesture.slots[d.zone].code;
    d.kind = d.code == 0 ? control::kTraceNoAction : control::kTraceAccepted;
    return d;
}

[[gnu::always_inline]] inline void carryOut(const GestureDecision& decision, const GestureEvent& event,
                                            AcceptanceContext& context) {
    // NoAction passes too: a slot with code 0 still gets the feedback and reaches the runner.
    if (decision.kind != control::kTraceAccepted && decision.kind != control::kTraceNoAction) return;
    Host& host = context.host;
    const AppSettings& s = context.model.settings;
    if (s.beep) host.messageBeep(MB_OK_);
    playFeedbackSound(host, s.waveFile, context.panel);
    context.runner.run(context.model.gestures[decision.gesture].slots[decision.zone], event);
}

}  // namespace

GestureDecision decideGesture(const GestureEvent& event, const ConfigModel& model, Point screenCentre,
                              bool boxOpen) {
    return decide(event, model, screenCentre, boxOpen);
}

bool confirmationBoxOpen(Host& host, Hwnd panel, Language language) {
    return findWindowByTitle(host, panel, confirmCaption(language)) != 0;
}

void carryOutGesture(const GestureDecision& decision, const GestureEvent& event, AcceptanceContext& context) {
    carryOut(decision, event, context);
}

namespace {

// MonitorZones on: the same acceptance against the circle's monitor, kept
// apart so that the acceptance with the option off stays as it was.
[[gnu::noinline]] void acceptOnMonitor(const GestureEvent& event, AcceptanceContext& context) {
    const bool boxOpen = confirmationBoxOpen(context.host, context.panel, context.model.settings.language);
    const Point centre = zoneCentreOf(context.host, event, context.model, context.screenCentre);
    carryOutGesture(decideGesture(event, context.model, centre, boxOpen), event, context);
}

}  // namespace

void acceptGesture(const GestureEvent& event, AcceptanceContext& context) {
    // No second action while a confirmation box is open: one titled with
    // the caption of the language in force.
    if (context.model.settings.monitorZones) return acceptOnMonitor(event, context);
    const bool boxOpen = confirmationBoxOpen(context.host, context.panel, context.model.settings.language);
    carryOut(decide(event, context.model, context.screenCentre, boxOpen), event, context);
}

void openFeedbackSound(Media& media, const char* waveFile, Hwnd panel) {
    if (waveFile[0] == '\0') return;
    // Quoted, so that a path with spaces opens; a path stored with its own
    // quotes is sent as it is, since quoting it again breaks the open.
    const char* quote = waveFile[0] == '"' ? "" : "\"";
    // The fixed words, two quotes, alias and terminator take 17 bytes, so the 32 extra leave room
    // for a path of kMaxTextBytes.
    char command[kMaxTextBytes + 32];
    TextBuilder(command, sizeof command).add("open ").add(quote).add(waveFile).add(quote).add(" alias ").add(kSoundAlias);
    sendSoundCommand(media, command, panel);
}

void playFeedbackSound(Media& media, const char* waveFile, Hwnd panel) {
    if (waveFile[0] == '\0') return;
    char command[32];
    // "from 0" rewinds: without it a repeated play would start where the last one stopped, at the
    // end of the sound.
    TextBuilder(command, sizeof command).add("play ").add(kSoundAlias).add(" from 0");
    sendSoundCommand(media, command, panel);
}

}  // namespace orbiton
