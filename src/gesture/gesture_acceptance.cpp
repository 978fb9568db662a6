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
    media.mciSendString(command, reply, kMciReplyCapacity, panel);
}

int64_t extent(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

}  // namespace

bool isTooSmall(const GestureEvent& event, int32_t minRadius) {
    int smallSides = 0;
    for (int i = 0; i < 4; ++i) {
        const Point& a = event.corners[i];
        const Point& b = event.corners[(i + 1) % 4];
        if (extent(a.x, b.x) < minRadius || extent(a.y, b.y) < minRadius) ++smallSides;
    }
    return smallSides >= 3;
}

Zone quadrantOf(const GestureEvent& event, Point screenCentre) {
    int64_t sx = 0, sy = 0;
    for (const Point& c : event.corners) {
        sx += c.x;
        sy += c.y;
    }
    const int64_t cx = sx / 4, cy = sy / 4;
    const bool right = cx >= screenCentre.x;
    const bool bottom = cy >= screenCentre.y;
    return 1 + (right ? 1 : 0) + (bottom ? 2 : 0);
}

void acceptGesture(const GestureEvent& event, AcceptanceContext& context) {
    Host& host = context.host;
    const AppSettings& s = context.model.settings;
    // No second action while a confirmation box is open: one titled with
    // the caption of the language in force.
    if (findWindowByTitle(host, context.panel, confirmCaption(s.language)) != 0) return;
    if (isTooSmall(event, s.minRadius)) return;

    if (s.beep) host.messageBeep(MB_OK_);
    playFeedbackSound(host, s.waveFile, context.panel);

    const GestureKind kind = gestureKindOf(event.button, event.rotation);
    const GestureConfig& gesture = context.model.gestures[kind];
    const Zone zone = gesture.split ? quadrantOf(event, context.screenCentre) : 0;
    context.runner.run(gesture.slots[zone], event);
}

void openFeedbackSound(Media& media, const char* waveFile, Hwnd panel) {
    if (waveFile[0] == '\0') return;
    // Quoted, so that a path with spaces opens; a path stored with its own
    // quotes is sent as it is, since quoting it again breaks the open.
    const char* quote = waveFile[0] == '"' ? "" : "\"";
    char command[kMaxTextBytes + 32];
    TextBuilder(command, sizeof command).add("open ").add(quote).add(waveFile).add(quote).add(" alias ").add(kSoundAlias);
    sendSoundCommand(media, command, panel);
}

void playFeedbackSound(Media& media, const char* waveFile, Hwnd panel) {
    if (waveFile[0] == '\0') return;
    char command[32];
    TextBuilder(command, sizeof command).add("play ").add(kSoundAlias).add(" from 0");
    sendSoundCommand(media, command, panel);
}

}  // namespace orbiton
