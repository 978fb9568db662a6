/*
 * Checks which actions each platform offers, where their labels come from and which kind of
 * parameter a code takes. An action has to pass two separate tests to be listed: isActionOffered
 * rules on the platform without regard to labels, and a string resource numbered 10000 plus the
 * code must exist. offeredActions combines the two against a FakeHost, whose strings a test has to
 * change before the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "actions/action_catalogue.h"
#include "support/fake_host.h"

namespace orbiton {
namespace {

TEST(ActionCatalogue, OfferedListsPerPlatform) {
    testing::FakeHost host;
    struct Case { Platform platform; int count; std::set<int> absent; };
    // 48 codes have a built-in label. Windows 95 leaves out six of them (16, 17, 50, 51, 52, 97),
    // which gives 42; Windows NT leaves out nine (16, 17, 50, 51, 52, 70, 71, 95, 96), which gives
    // 39. 13 and 999 pass the platform test but have no label.
    const Case cases[] = {
        {Platform::Windows95, 42, {16, 17, 50, 51, 52, 97, 13, 999}},
        {Platform::WindowsNT, 39, {16, 17, 50, 51, 52, 70, 71, 95, 96, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform == Platform::Windows95 ? "Windows95" : "WindowsNT");
        const OfferedActions list = offeredActions(host, 0, c.platform);
        // Fatal on a mismatch, so that the entries are not read with a wrong count.
        ASSERT_EQ(list.count, c.count);
        EXPECT_EQ(list.entries[0].code, 0);
        EXPECT_STREQ(list.entries[0].label, "なにもしない");
        for (int i = 0; i < list.count; ++i) {
            SCOPED_TRACE(::testing::Message() << "entry " << i << ", code " << list.entries[i].code);
            if (i > 0) {
                // Strictly rising codes also rule out duplicates.
                EXPECT_LT(list.entries[i - 1].code, list.entries[i].code);
            }
            EXPECT_EQ(c.absent.count(list.entries[i].code), 0u);
            EXPECT_STREQ(list.entries[i].label, builtInActionLabel(list.entries[i].code));
        }
    }
}

TEST(ActionCatalogue, LabelsAreTheStoredBytes) {
    int labelled = 0;
    size_t longest = 0;
    for (ActionCode code = -5; code <= 1000; ++code) {
        if (const char* label = builtInActionLabel(code)) {
            ++labelled;
            longest = std::max(longest, std::strlen(label));
        }
    }
    EXPECT_EQ(labelled, 48);
    EXPECT_EQ(longest, 26u);  // fits the 40-byte buffer of the setup dialog
    // strlen counts bytes, not characters: nine half-width ones at one byte and seven full-width
    // ones at two make 9 + 14 = 23. The literals here must therefore be compiled in the same
    // double-byte encoding as the labels.
    EXPECT_EQ(std::strlen(builtInActionLabel(1)), 23u);
    EXPECT_EQ(std::string(builtInActionLabel(1)), "ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）");
    EXPECT_EQ(std::string(builtInActionLabel(89)), "ＣＤのふたを開ける(Eject)");
    for (ActionCode code : {13, 21, 36, 98, 999, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(builtInActionLabel(code), nullptr);
    }
    EXPECT_EQ(actionLabelId(0), 10000u);
    EXPECT_EQ(actionLabelId(97), 10097u);
}

TEST(ActionCatalogue, LabelsComeFromTheStringResources) {
    // What the list shows is what the resources hold, cut to 39 bytes.
    testing::FakeHost host;
    host.strings[actionLabelId(8)] = std::string(50, 'L');
    host.strings.erase(actionLabelId(9));
    host.strings[actionLabelId(13)] = "gap";
    const OfferedActions list = offeredActions(host, 0, Platform::WindowsNT);
    std::set<int> codes;
    for (int i = 0; i < list.count; ++i) {
        codes.insert(list.entries[i].code);
        if (list.entries[i].code == 8) {
            EXPECT_EQ(std::string(list.entries[i].label), std::string(39, 'L'));
        }
    }
    EXPECT_EQ(codes.count(9), 0u);
    EXPECT_EQ(codes.count(13), 1u);  // offered as soon as a label exists: the test knows no labels
    // Code 9 lost its label and 13 gained one: 39 - 1 + 1.
    EXPECT_EQ(list.count, 39);
}

TEST(ActionCatalogue, OfferedByPlatform) {
    struct Case { ActionCode code; bool on95, onNT; };
    const Case cases[] = {{0, true, true},   {16, false, false}, {17, false, false}, {50, false, false},
                          {51, false, false}, {52, false, false}, {70, true, false},  {71, true, false},
                          {95, true, false},  {96, true, false},  {97, false, true},  {999, true, true},
                          {13, true, true},   {-4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isActionOffered(c.code, Platform::Windows95), c.on95);
        EXPECT_EQ(isActionOffered(c.code, Platform::WindowsNT), c.onNT);
    }
    EXPECT_EQ(platformOf(VER_PLATFORM_WIN32_NT_), Platform::WindowsNT);
    EXPECT_EQ(platformOf(VER_PLATFORM_WIN32_WINDOWS_), Platform::Windows95);
}

TEST(ActionCatalogue, ParamKinds) {
    for (ActionCode code = -2; code <= 1000; ++code) {
        SCOPED_TRACE(code);
        ParamKind expected = ParamKind::None;
        if (code >= 1 && code <= 3) expected = ParamKind::CommandLine;
        if ((code >= 4 && code <= 7) || code == 60 || code == 61) expected = ParamKind::WindowTitle;
        // Both keep their parameter kind although neither platform offers them.
        if (code == 16 || code == 17) expected = ParamKind::EditorFile;
        if (code == 18) expected = ParamKind::PanelItem;
        EXPECT_EQ(paramKindOf(code), expected);
    }
}

}  // namespace
}  // namespace orbiton
