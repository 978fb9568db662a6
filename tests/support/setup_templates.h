// The setup dialogs' templates as the fake desktop creates them (ids,
// classes and texts in tab order), and the started program over a desktop
// that has them, whose panel opens them.
#pragma once

#include <vector>

#include "support/fake_host.h"
#include "support/started_program.h"

namespace orbiton::testing {

// The controls of dialogs 103 (setup menu), 109 (general settings), 104
// (gesture assignment) and 114 (sensitivity), in tab order.
const std::vector<DialogControl>& setupMenuTemplate();
const std::vector<DialogControl>& generalSettingsTemplate();
const std::vector<DialogControl>& gestureAssignmentTemplate();
const std::vector<DialogControl>& sensitivityTemplate();

// Their English twins, dialogs 1103, 1109, 1104 and 1114: the same
// controls with the English texts.
const std::vector<DialogControl>& englishSetupMenuTemplate();
const std::vector<DialogControl>& englishGeneralSettingsTemplate();
const std::vector<DialogControl>& englishGestureAssignmentTemplate();
const std::vector<DialogControl>& englishSensitivityTemplate();

// The options dialog, 115, and its English twin 1115.
const std::vector<DialogControl>& optionsTemplate();
const std::vector<DialogControl>& englishOptionsTemplate();

// Puts the five templates and their English twins into the fake's dialog
// templates.
void installSetupTemplates(FakeHost& host);

// The started program over a desktop that has the setup templates, seeded
// after them.
struct SetupProgram : StartedProgram {
    explicit SetupProgram(const Seeder& seed = {});
};

}  // namespace orbiton::testing
