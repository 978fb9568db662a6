// The setup dialogs: the setup menu, the general settings, the gesture
// assignment with its file chooser, and the sensitivity. Each is a modal
// dialog on its own template; its procedure is portable and reaches the
// system only through the seam.
#pragma once

#include <cstdint>

#include "actions/action_catalogue.h"
#include "host/host.h"
#include "settings/config_model.h"
#include "settings/settings_store.h"

namespace orbiton {

// The Japanese templates; each English one is templateFor(id, English).
constexpr uintptr_t kSetupMenuDialogId = 103;
constexpr uintptr_t kGestureAssignmentDialogId = 104;
constexpr uintptr_t kGeneralSettingsDialogId = 109;
constexpr uintptr_t kSensitivityDialogId = 114;

// The gesture the setup dialogs edit, as the setup menu names it in
// editedKindCode: 1, 2, 3 for a clockwise circle with no, the right, the left
// button; 101, 102, 103 for the counter-clockwise ones.
struct EditedGesture {
    bool valid = false;  // one of the six codes
    int32_t button = ButtonNone;
    int32_t rotation = Clockwise;
    GestureKind kind = 0;
    const char* subKey = "";  // "D0R" .. "D2L"
};

// The one rule every reader of editedKindCode uses: below 100 a clockwise
// circle with button code - 1, from 100 on a counter-clockwise one with
// button code - 101.
EditedGesture editedGestureOf(int32_t editedKindCode);

// What the setup dialogs work with: the model as last loaded (they never
// change it but through the store's reload), the store they write through,
// the instance their templates load from and the platform whose actions
// they offer (both as start-up established them), and the gesture being
// edited.
struct SetupContext {
    Host& host;
    SettingsStore& store;
    const ConfigModel& model;
    const Hinstance& instance;
    const Platform& platform;
    int32_t& editedKindCode;
};

// The setup menu, opened by the panel's Setup button and owned by the panel:
// the general settings and, for each of the six gestures, its assignment.
// Returns when the user closes it.
void runSetupMenuDialog(SetupContext& setup, Hwnd owner);

// Confirmation, timeout, minimum radius and stop condition; OK stores them
// and reloads the whole model.
void runGeneralSettingsDialog(SetupContext& setup, Hwnd owner);

// The actions of the gesture that editedKindCode names; OK stores them and
// reloads the whole model.
void runGestureAssignmentDialog(SetupContext& setup, Hwnd owner);

// The assignment dialog's two layouts: the whole-screen group shown and the
// four quadrant groups hidden, or the other way round.
void showWholeScreenGroup(Windowing& windowing, Hwnd dialog);
void showQuadrantGroups(Windowing& windowing, Hwnd dialog);

// The system's open-file dialog, asking for a program: true when the user
// chose a file, its full path (at most 127 bytes) then in buffer.
// Its title and filters in the language.
bool chooseProgramFile(Dialogs& dialogs, Hwnd owner, char (&buffer)[128], Language language = Language::Japanese);

// The turn level of the gesture that editedKindCode names; OK stores it
// without a reload, so it takes effect at the next one.
void runSensitivityDialog(SetupContext& setup, Hwnd owner);

}  // namespace orbiton
