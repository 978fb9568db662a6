// What start-up establishes, held once: the program's instance and the
// platform it runs on, the screen's centre, the panel's icons, the panel
// window, its face and the timer's period. App holds the one record and
// startUp fills it; the runner, the main panel, the pause state and the
// setup dialogs refer to the parts they read, by const reference, from
// their construction on, so none keeps a copy and none can change it.
//
// A field holds its empty value until start-up sets it, in the order of the
// fields below. The panel gets messages inside CreateWindowEx already (it
// is created visible, so it is activated there, and another program may
// send it a control message meanwhile); its handlers take the window from
// the message, and everything else they read then (the icons, the
// instance, the platform, the pause and tracker state) is set before that
// call. The fields set after it (the panel, the face, the period) are read
// only by what cannot come before them: a tick (the runner, acceptance),
// a paint, the panel's destruction.
#pragma once

#include <cstdint>

#include "actions/action_catalogue.h"
#include "host/host.h"

namespace orbiton {

// The panel's class icon while detection runs and while it is paused.
struct PanelIcons {
    Hicon active;
    Hicon paused;
};

struct StartupRecord {
    Hinstance instance;
    Platform platform = Platform::Windows95;
    Point screenCentre;
    PanelIcons icons;
    Hwnd panel;
    Hbitmap face;               // the panel's face, copied on every paint
    uint32_t tickPeriodMs = 0;  // the timer keeps the period it started with
};

}  // namespace orbiton
