// The setup dialogs' templates as the fake desktop creates them (ids,
// classes and texts in tab order), and a started program over that desktop
// whose panel opens them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "support/fake_host.h"

namespace orbiton::testing {

// The controls of dialogs 103 (setup menu), 109 (general settings), 104
// (gesture assignment) and 114 (sensitivity), in tab order.
const std::vector<DialogControl>& setupMenuTemplate();
const std::vector<DialogControl>& generalSettingsTemplate();
const std::vector<DialogControl>& gestureAssignmentTemplate();
const std::vector<DialogControl>& sensitivityTemplate();

// Puts the four templates into the fake's dialog templates.
void installSetupTemplates(FakeHost& host);

// The program started over a desktop that has the setup templates. seed
// arranges the registry (and anything else) before start-up; without it the
// program starts as on a first run. The log and the write log start empty.
struct SetupProgram {
    FakeHost host;
    App app{host};

    using Seeder = std::function<void(FakeHost&)>;
    explicit SetupProgram(const Seeder& seed = {});
    // A press and release on the panel's Setup button.
    void clickSetup();
    // One timer tick of the panel.
    intptr_t tick();
    // The texts stored under the product key, "path\name=text", sorted.
    std::vector<std::string> registry() const;
};

}  // namespace orbiton::testing
