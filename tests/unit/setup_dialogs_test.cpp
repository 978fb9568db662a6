#include <gtest/gtest.h>

#include <string>

#include "setup/setup_dialogs.h"

namespace orbiton {
namespace {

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
    for (int32_t code : {0, 4, 99, 100, 104, -1, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE("code " + std::to_string(code));
        const EditedGesture g = editedGestureOf(code);
        EXPECT_FALSE(g.valid);
        EXPECT_STREQ(g.subKey, "");
    }
}

}  // namespace
}  // namespace orbiton
