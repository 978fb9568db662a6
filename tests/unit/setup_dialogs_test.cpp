/*
 * Checks how a menu code is turned into the gesture to edit, and which control has the focus when
 * a setup dialog opens. The dialogs run in a simulated program: a script registered under a
 * dialog's id runs while that dialog is open and notes what it sees, and the test compares the
 * notes once the dialog has returned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "setup/setup_dialogs.h"
#include "support/setup_templates.h"

namespace orbiton {
namespace {

// The code holds the button as 1 to 3, plus 100 for counter-clockwise: 102 is the second button
// turned the other way, kind 1 * 2 + 1 = 3, "D1L".
TEST(EditedGesture, EachMenuCodeNamesItsGesture) {
    struct Case { int32_t code; int32_t button, rotation; GestureKind kind; const char* subKey; };
    const Case cases[] = {
        {1, ButtonNone, Clockwise, 0, "D0R"},         {101, ButtonNone, CounterClockwise, 1, "D0L"},
        {2, ButtonRight, Clockwise, 2, "D1R"},        {102, ButtonRight, CounterClockwise, 3, "D1L"},
        {3, ButtonLeft, Clockwise, 4, "D2R"},         {103, ButtonLeft, CounterClockwise, 5, "D2L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const EditedGesture g = editedGestureOf(c.code);
        EXPECT_TRUE(g.valid);
        EXPECT_EQ(g.button, c.button);
        EXPECT_EQ(g.rotation, c.rotation);
        EXPECT_EQ(g.kind, c.kind);
        EXPECT_STREQ(g.subKey, c.subKey);
    }
}

TEST(EditedGesture, OtherCodesNameNoGesture) {
    // The codes lie just outside both valid groups and at the ends of int32_t. The lowest is
    // written as a subtraction because 2147483648 does not fit a 32-bit int.
    for (int32_t code : {0, 4, 99, 100, 104, -1, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE("code " + std::to_string(code));
        const EditedGesture g = editedGestureOf(code);
        EXPECT_FALSE(g.valid);
        EXPECT_STREQ(g.subKey, "");
    }
}

// Every setup dialog leaves the focus to the dialog manager when it opens
// (WM_INITDIALOG answers TRUE): its first control with a tab stop, the
// default button, so that the keyboard works in it from the start. Also
// when editedKindCode names no gesture and there is nothing to show.
TEST(SetupDialogs, EachOpensWithTheDefaultFocusOnItsDefaultButton) {
    using testing::SetupProgram;
    struct Case {
        const char* name;
        uintptr_t dialog;
        int32_t kindCode;
        std::function<void(SetupProgram&)> open;
    };
    const Case cases[] = {
        {"setup menu", kSetupMenuDialogId, 1, [](SetupProgram& p) { p.clickSetup(); }},
        {"general settings", kGeneralSettingsDialogId, 1,
         [](SetupProgram& p) { runGeneralSettingsDialog(p.app.setup, p.panel()); }},
        {"gesture assignment", kGestureAssignmentDialogId, 102,
         [](SetupProgram& p) { runGestureAssignmentDialog(p.app.setup, p.panel()); }},
        {"gesture assignment for no gesture", kGestureAssignmentDialogId, 0,
         [](SetupProgram& p) { runGestureAssignmentDialog(p.app.setup, p.panel()); }},
        {"sensitivity", kSensitivityDialogId, 102,
         [](SetupProgram& p) { runSensitivityDialog(p.app.setup, p.panel()); }},
        {"sensitivity for no gesture", kSensitivityDialogId, 0,
         [](SetupProgram& p) { runSensitivityDialog(p.app.setup, p.panel()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p;
        p.app.editedKindCode = c.kindCode;
        // Handles are copied out by the script, which alone sees the dialog while it is open.
        Hwnd focus, defaultButton;
        int opened = 0;
        p.host.dialogScripts[c.dialog] = [&](Hwnd d) {
            ++opened;
            focus = p.host.window(d).focus;
            defaultButton = p.host.control(d, 1);
        };
        c.open(p);
        EXPECT_EQ(opened, 1);
        // Without this check two empty handles would compare equal below and hide a missing
        // button.
        EXPECT_TRUE(defaultButton);
        EXPECT_EQ(focus, defaultButton);
    }
}

}  // namespace
}  // namespace orbiton
