/*
 * Runs the gesture assignment dialog, with the file chooser and the sensitivity dialog it opens,
 * against a fake host and its registry. A test seeds registry values, SetupProgram loads them into
 * the model, and a script plays the user while the dialog is open; afterwards the test compares
 * what was shown, the registry write log and the model. Opening fills the controls from the model,
 * and OK writes the controls to the registry and reloads the model from there. A value put into
 * the registry after SetupProgram is built therefore stays out of the model until a reload, which
 * several tests use as a marker.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "setup/setup_dialogs.h"
#include "support/fake_host.h"
#include "support/setup_templates.h"

namespace orbiton {
namespace {

using testing::FakeHost;
using testing::FakeWindow;
using testing::SetupProgram;
using Lines = std::vector<std::string>;
using User = std::function<void(FakeHost&, Hwnd)>;

constexpr int kSplitBox = 1018;
constexpr int kSensitivityButton = 1025;
// Each zone owns four consecutive control ids from 5000 on, so zone 3 has 5012 to 5015 and no two
// zones share one. Zone 0 is the whole screen, 1 to 4 are the quadrants.
constexpr int browseOf(int zone) { return 5000 + 4 * zone; }
constexpr int listOf(int zone) { return 5001 + 4 * zone; }
constexpr int fieldOf(int zone) { return 5002 + 4 * zone; }
constexpr int captionOf(int zone) { return 5003 + 4 * zone; }

constexpr const char* kProgramCaption = "ファイル名";
// Captions are compared exactly, so the half-width katakana here must not be turned into
// full-width ones.
constexpr const char* kWindowCaption = "ｳｲﾝﾄﾞｳ名(ｷｬﾌﾟｼｮﾝ名)";
constexpr const char* kPanelCaption = "ｺﾝﾄﾛｰﾙﾊﾟﾈﾙのｱｲｺﾝ番号";

// A configured program (no first-run presets) on the given platform, with
// values of one gesture's subkey by name.
SetupProgram::Seeder seedOf(const std::map<std::string, std::string>& values, const char* subKey = "D0R",
                            uint32_t platformId = VER_PLATFORM_WIN32_NT_) {
    // The map is copied into the seeder, so a temporary will do, but subKey is copied as a pointer
    // only and has to outlive it; the callers pass literals.
    return [=](FakeHost& host) {
        host.platformId = platformId;
        // This value marks the program as configured; the seeds below would otherwise mix with the
        // first-run presets.
        host.setRegistryText("Software\\ORBITON\\ORBITON", "iniset", "1");
        for (const auto& [name, text] : values) host.setRegistryText(std::string("Software\\ORBITON\\") + subKey, name, text);
    };
}

std::string itemText(FakeHost& host, Hwnd dialog, int id) {
    // Ample for these tests: a stored parameter keeps 143 bytes, and the longest text typed is
    // only a little longer.
    char text[512];
    host.getDlgItemText(dialog, id, text, sizeof text);
    return text;
}

bool shown(FakeHost& host, Hwnd dialog, int id) { return host.isWindowVisible(host.control(dialog, id)); }

// What one zone's group showed.
struct ZoneView {
    std::string selectedLabel;  // "" for no selection
    std::string caption, field;
    bool list = false, fieldShown = false, browseShown = false, captionShown = false;
};

ZoneView zoneView(FakeHost& host, Hwnd dialog, int zone) {
    ZoneView v;
    const FakeWindow& list = host.window(host.control(dialog, listOf(zone)));
    // A negative selection means that nothing is selected and leaves the label as it is; at()
    // throws should the selection point past the list.
    if (list.selection >= 0) v.selectedLabel = list.items.at(static_cast<size_t>(list.selection));
    v.caption = itemText(host, dialog, captionOf(zone));
    v.field = itemText(host, dialog, fieldOf(zone));
    v.list = shown(host, dialog, listOf(zone));
    v.fieldShown = shown(host, dialog, fieldOf(zone));
    v.browseShown = shown(host, dialog, browseOf(zone));
    v.captionShown = shown(host, dialog, captionOf(zone));
    return v;
}

// The list position of a code on the program's platform, or -1.
int positionOf(SetupProgram& p, ActionCode code) {
    const OfferedActions offered = offeredActions(p.host, p.app.setup.instance, p.app.setup.platform);
    for (int k = 0; k < offered.count; ++k)
        if (offered.entries[k].code == code) return k;
    return -1;
}

// Runs the dialog with the user's session; the dialog's handle as it was.
Hwnd runAssignment(SetupProgram& p, const User& user) {
    Hwnd opened;
    // The script runs while runGestureAssignmentDialog is still on the stack and refers to this
    // call's locals, so it is good for this opening only. A user that presses neither OK nor
    // Cancel leaves the dialog without writing anything.
    p.host.dialogScripts[kGestureAssignmentDialogId] = [&](Hwnd d) {
        opened = d;
        user(p.host, d);
    };
    runGestureAssignmentDialog(p.app.setup, p.panel());
    return opened;
}

// The write log names keys in lower case, whatever case they were seeded in, while value names
// such as D4Flag keep theirs. That is why the prefix here differs from the one in seedOf.
Lines writtenUnder(const char* subKey, const Lines& lines) {
    Lines out;
    for (const std::string& line : lines) out.push_back(std::string("software\\orbiton\\") + subKey + "\\" + line);
    return out;
}

TEST(GestureAssignmentDialog, EveryListHoldsTheOfferedActionsWithNothingFirst) {
    struct Case {
        const char* name;
        uint32_t platformId;
        size_t count;
    };
    // The platform alone changes the number of actions offered, 39 against 42.
    const Case cases[] = {{"Windows NT", VER_PLATFORM_WIN32_NT_, 39}, {"Windows 95", VER_PLATFORM_WIN32_WINDOWS_, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf({}, "D0R", c.platformId));
        const OfferedActions offered = offeredActions(p.host, p.app.setup.instance, p.app.setup.platform);
        std::vector<std::vector<std::string>> lists;
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            // Lists of hidden groups are read as well: no split flag is seeded, yet all five must
            // be filled, because OK and the split box use them later.
            for (int zone = 0; zone < kZoneCount; ++zone) lists.push_back(h.window(h.control(d, listOf(zone))).items);
        });
        // Must hold before lists is indexed by zone; it fails if the script never ran.
        ASSERT_EQ(lists.size(), 5u);
        for (int zone = 0; zone < kZoneCount; ++zone) {
            SCOPED_TRACE("zone " + std::to_string(zone));
            ASSERT_EQ(lists[zone].size(), c.count);
            EXPECT_EQ(lists[zone][0], "なにもしない");
            // Position k has to be entry k, since a selection is turned into an action code by its
            // position.
            for (int k = 0; k < offered.count; ++k) EXPECT_EQ(lists[zone][k], offered.entries[k].label) << "position " << k;
        }
    }
}

// Each list opens on the loaded slot's action with its parameter, and the
// group shows what that action's parameter means.
TEST(GestureAssignmentDialog, OpensOnTheLoadedSlotsWithTheirParameterView) {
    struct Case {
        const char* slot;
        uint32_t platformId;
        bool selected;
        const char* caption;
        const char* field;
        bool fieldShown, browseShown;
    };
    const uint32_t nt = VER_PLATFORM_WIN32_NT_, w95 = VER_PLATFORM_WIN32_WINDOWS_;
    // The code decides the view: 1 and 3 take a program with a browse button, 4 and 61 a window
    // name, 18 an icon number, 8 and 97 nothing. A code that the platform does not offer, such as
    // 97 on Windows 95, leaves the list without a selection and shows neither field nor button.
    const Case cases[] = {
        {"1,notepad.exe", nt, true, kProgramCaption, "notepad.exe", true, true},
        {"3,calc.exe /x", nt, true, kProgramCaption, "calc.exe /x", true, true},
        {"4,(無題) - メモ帳", nt, true, kWindowCaption, "(無題) - メモ帳", true, false},
        {"61,Title", nt, true, kWindowCaption, "Title", true, false},
        // The editor actions are never offered, so their view is not seen.
        {"16,readme.txt", nt, false, "", "", false, false},
        {"17,readme.txt", w95, false, "", "", false, false},
        {"97", nt, true, "", "", false, false},
        {"18,3", nt, true, kPanelCaption, "3", true, false},
        {"8", nt, true, "", "", false, false},
        // A parameter stored with a code that takes none still lands in the field.
        {"8,junk", nt, true, "", "junk", false, false},
        {"70,x", nt, false, "", "", false, false},
        {"97,x", w95, false, "", "", false, false},
        {"13,x", nt, false, "", "", false, false},
        {"999,x", nt, false, "", "", false, false},
        {"999,x", w95, false, "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + (c.platformId == nt ? " on NT" : " on 95"));
        SetupProgram p(seedOf({{"D0", c.slot}}, "D0R", c.platformId));
        // A reference into the model; it still holds the loaded slot after the session, as nobody
        // presses OK.
        const ActionSlot& slot = p.app.model.gestures[0].slots[0];
        ZoneView v;
        runAssignment(p, [&](FakeHost& h, Hwnd d) { v = zoneView(h, d, 0); });
        EXPECT_EQ(v.selectedLabel, c.selected ? builtInActionLabel(slot.code) : "");
        EXPECT_EQ(v.caption, c.caption);
        EXPECT_EQ(v.field, c.field);
        EXPECT_TRUE(v.list);
        EXPECT_EQ(v.fieldShown, c.fieldShown);
        EXPECT_EQ(v.browseShown, c.browseShown);
    }
}

// The split flag chooses which groups are seen; only those are refreshed
// at opening, and the check box switches them without a write.
TEST(GestureAssignmentDialog, TheSplitFlagChoosesTheGroupsSeen) {
    struct Case {
        const char* name;
        const char* split;
        int clicks;
        bool checked;
    };
    // Every click flips the state that the stored flag gave, so two clicks end where they began.
    const Case cases[] = {
        {"whole screen", "False", 0, false},
        {"quadrants", "True", 0, true},
        {"whole screen, switched to quadrants", "False", 1, true},
        {"quadrants, switched to the whole screen", "True", 1, false},
        {"switched there and back", "False", 2, false},
    };
    // One action of each parameter kind plus a second program, so that neighbouring quadrants must
    // differ in what they show.
    const std::map<std::string, std::string> slots = {
        {"D0", "1,a.exe"}, {"D1", "4,Title"}, {"D2", "8"}, {"D3", "2,b.exe"}, {"D4", "18,5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy per case, since the flag is added to it and the shared slots must stay the same
        // for the next case.
        auto values = slots;
        values["D4Flag"] = c.split;
        SetupProgram p(seedOf(values));
        uint32_t check = 0;
        ZoneView views[kZoneCount];
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            for (int i = 0; i < c.clicks; ++i) h.click(d, kSplitBox);
            check = h.isDlgButtonChecked(d, kSplitBox);
            for (int zone = 0; zone < kZoneCount; ++zone) views[zone] = zoneView(h, d, zone);
        });
        EXPECT_EQ(check, c.checked ? BST_CHECKED_ : BST_UNCHECKED_);
        // Seeding does not appear in this log, so an empty log means that the dialog wrote
        // nothing, however often the box was clicked.
        EXPECT_TRUE(p.host.registryWriteLog.empty());
        // What each zone shows once its group is seen, following from the codes 1, 4, 8, 2 and 18
        // seeded above.
        const struct {
            const char* caption;
            bool field, browse;
        } seen[kZoneCount] = {{kProgramCaption, true, true},
                              {kWindowCaption, true, false},
                              {"", false, false},
                              {kProgramCaption, true, true},
                              {kPanelCaption, true, false}};
        for (int zone = 0; zone < kZoneCount; ++zone) {
            SCOPED_TRACE("zone " + std::to_string(zone));
            // Zone 0 is seen while the box is clear, the others while it is checked. For zone 3
            // with the box checked this is false != true, so seen; for zone 0 it is true != true,
            // so hidden.
            const bool groupSeen = (zone == 0) != c.checked;
            EXPECT_EQ(views[zone].list, groupSeen);
            // The caption goes with its group, also when it is empty (zone 2).
            EXPECT_EQ(views[zone].captionShown, groupSeen);
            if (groupSeen) {
                EXPECT_EQ(views[zone].caption, seen[zone].caption);
                EXPECT_EQ(views[zone].fieldShown, seen[zone].field);
                EXPECT_EQ(views[zone].browseShown, seen[zone].browse);
            } else {
                EXPECT_FALSE(views[zone].fieldShown);
                EXPECT_FALSE(views[zone].browseShown);
            }
        }
    }
}

TEST(GestureAssignmentDialog, GroupsNeverSeenKeepTheirPlaceholders) {
    // D1 holds a program as well, so a refresh of the hidden zone 1 would replace its placeholder
    // and be noticed.
    SetupProgram p(seedOf({{"D4Flag", "False"}, {"D0", "1,a.exe"}, {"D1", "1,a.exe"}}));
    std::string captions[kZoneCount];
    runAssignment(p, [&](FakeHost& h, Hwnd d) {
        for (int zone = 0; zone < kZoneCount; ++zone) captions[zone] = itemText(h, d, captionOf(zone));
    });
    EXPECT_EQ(captions[0], kProgramCaption);
    for (int zone = 1; zone < kZoneCount; ++zone) EXPECT_EQ(captions[zone], "Static") << "zone " << zone;
}

// Every notification of a list refreshes its own zone's caption and
// visibility, and never the text of the field.
TEST(GestureAssignmentDialog, ListNotificationsRefreshTheirZoneOnly) {
    struct Case {
        const char* name;
        uint32_t notification;
    };
    // The bare numbers are the list box notifications for double-click, focus gained and focus
    // lost. The dialog is not to tell them apart from a selection change.
    const Case cases[] = {{"selection change", LBN_SELCHANGE_}, {"double-click", 2}, {"focus", 4}, {"focus lost", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zone 2 starts with the same kind of action as zone 1, so a refresh that reached the
        // wrong group, or both, would show.
        SetupProgram p(seedOf({{"D4Flag", "True"}, {"D1", "1,notepad.exe"}, {"D2", "1,calc.exe"}}));
        const int windowAction = positionOf(p, 4);
        ZoneView before, after, other;
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            // The selection moves without a notification, then the list reports.
            h.sendDlgItemMessage(d, listOf(1), LB_SETCURSEL_, static_cast<uintptr_t>(windowAction), 0);
            // Taken between the move and the notification: the caption must still be the old one,
            // which proves that the notification and not the selection causes the refresh.
            before = zoneView(h, d, 1);
            // WM_COMMAND carries the notification in the high word and the control id in the low
            // word. A selection change, 1, of list 5005 gives 65536 + 5005 = 70541.
            const uintptr_t wParam = (uintptr_t{c.notification} << 16) | static_cast<uintptr_t>(listOf(1));
            h.sendToDialog(d, WM_COMMAND_, wParam, static_cast<intptr_t>(h.control(d, listOf(1)).value));
            after = zoneView(h, d, 1);
            other = zoneView(h, d, 2);
        });
        EXPECT_EQ(before.caption, kProgramCaption);
        EXPECT_EQ(after.caption, kWindowCaption);
        EXPECT_TRUE(after.fieldShown);
        EXPECT_FALSE(after.browseShown);
        // The text typed for the old action stays, even though it now stands under the window
        // caption.
        EXPECT_EQ(after.field, "notepad.exe");
        EXPECT_EQ(other.caption, kProgramCaption);
        EXPECT_TRUE(other.browseShown);
    }
}

TEST(GestureAssignmentDialog, SelectingAnActionWithoutParameterHidesTheFieldAndBack) {
    SetupProgram p(seedOf({{"D0", "2,a.exe"}}));
    // Code 8 takes no parameter, code 2 takes a program.
    const int none = positionOf(p, 8), program = positionOf(p, 2);
    ZoneView hidden, again;
    runAssignment(p, [&](FakeHost& h, Hwnd d) {
        h.select(d, listOf(0), none);
        hidden = zoneView(h, d, 0);
        // Hiding the field must not clear it: going back to a program action has to bring the old
        // text into view again.
        h.select(d, listOf(0), program);
        again = zoneView(h, d, 0);
    });
    EXPECT_EQ(hidden.caption, "");
    EXPECT_FALSE(hidden.fieldShown);
    EXPECT_FALSE(hidden.browseShown);
    EXPECT_EQ(again.caption, kProgramCaption);
    EXPECT_TRUE(again.fieldShown);
    EXPECT_TRUE(again.browseShown);
    EXPECT_EQ(again.field, "a.exe");
}

// OK writes the split flag and all five slots of the edited gesture's
// subkey in order, and reloads the model from what it wrote.
TEST(GestureAssignmentDialog, OkWritesTheFlagAndEverySlot) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> stored;  // in D0R unless the code says otherwise
        uint32_t platformId;
        // Gets the whole program and not just the host, because positionOf needs the platform and
        // instance from it.
        std::function<void(SetupProgram&, Hwnd)> user;
        Lines written;  // after "software\orbiton\d0r\"
    };
    const uint32_t nt = VER_PLATFORM_WIN32_NT_, w95 = VER_PLATFORM_WIN32_WINDOWS_;
    const auto untouched = [](SetupProgram&, Hwnd) {};
    // Brings the text right up to the limit of 143 bytes. With "bc" appended it is 144 bytes and
    // loses the c. A double-byte character appended would end on byte 144 and is dropped whole,
    // leaving 142. After 141 fillers the same character ends on byte 143 and fits.
    const std::string long142(142, 'a');
    // A code that takes a parameter is written with a comma even if the parameter is empty, as in
    // "1,", and one that takes none is written alone, so "97,b.txt" comes back as "97". A list
    // without a selection gives 0, which is how a code not offered on the platform is lost on OK.
    const Case cases[] = {
        {"nothing stored: no selections, zeros", {}, nt, untouched,
         {"D4Flag=False", "D0=0", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"code 1 switched to 4 keeps notepad.exe", {{"D0", "1,notepad.exe"}}, nt,
         [](SetupProgram& p, Hwnd d) { p.host.select(d, listOf(0), positionOf(p, 4)); },
         {"D4Flag=False", "D0=4,notepad.exe", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"code 1 with an empty field", {{"D0", "1,notepad.exe"}}, nt,
         [](SetupProgram& p, Hwnd d) { p.host.typeInto(d, fieldOf(0), ""); },
         {"D4Flag=False", "D0=1,", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"code 1 stored without a parameter", {{"D0", "1"}}, nt, untouched,
         {"D4Flag=False", "D0=1,", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"a code without parameter is its code alone, whatever the field holds", {{"D0", "8,junk"}}, nt,
         [](SetupProgram& p, Hwnd d) { p.host.typeInto(d, fieldOf(1), "typed"); },
         {"D4Flag=False", "D0=8", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"switched to a code without parameter", {{"D0", "1,notepad.exe"}}, nt,
         [](SetupProgram& p, Hwnd d) { p.host.select(d, listOf(0), positionOf(p, 8)); },
         {"D4Flag=False", "D0=8", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"codes not offered on NT are stored as 0",
         {{"D0", "70,x"}, {"D1", "13,y"}, {"D2", "999,z"}, {"D3", "16,w"}, {"D4", "-3"}}, nt, untouched,
         {"D4Flag=False", "D0=0", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"97 is not offered on 95, 70 is", {{"D0", "97,x"}, {"D1", "70"}}, w95, untouched,
         {"D4Flag=False", "D0=0", "D1=70", "D2=0", "D3=0", "D4=0"}},
        {"split off: the hidden quadrants are written as loaded",
         {{"D0", "2,c.exe"}, {"D1", "1,a.exe -x"}, {"D2", "4,Title"}, {"D3", "97,b.txt"}, {"D4", "18,3"}}, nt,
         untouched, {"D4Flag=False", "D0=2,c.exe", "D1=1,a.exe -x", "D2=4,Title", "D3=97", "D4=18,3"}},
        {"split on: the hidden whole-screen group is written as loaded",
         {{"D4Flag", "True"}, {"D0", "2,c.exe"}, {"D1", "7,メモ帳"}, {"D2", "60,x"}, {"D3", "3,d.exe"}, {"D4", "9"}},
         nt, untouched, {"D4Flag=True", "D0=2,c.exe", "D1=7,メモ帳", "D2=60,x", "D3=3,d.exe", "D4=9"}},
        {"split switched on and a quadrant edited", {{"D0", "1,notepad.exe"}}, nt,
         [](SetupProgram& p, Hwnd d) {
             // The box comes first, as it brings the quadrant groups into view. Zone 3 has nothing
             // stored, so its action and its text both come from the user, while zone 0 is hidden
             // by the click and still written as loaded.
             p.host.click(d, kSplitBox);
             p.host.select(d, listOf(3), positionOf(p, 5));
             p.host.typeInto(d, fieldOf(3), "(無題) - メモ帳");
         },
         {"D4Flag=True", "D0=1,notepad.exe", "D1=0", "D2=0", "D3=5,(無題) - メモ帳", "D4=0"}},
        {"143 bytes are kept", {{"D0", "1,x"}}, nt,
         [=](SetupProgram& p, Hwnd d) { p.host.typeInto(d, fieldOf(0), long142 + "bc"); },
         {"D4Flag=False", "D0=1," + long142 + "b", "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"a double-byte character across the 143rd byte is left out", {{"D0", "1,x"}}, nt,
         [=](SetupProgram& p, Hwnd d) { p.host.typeInto(d, fieldOf(0), long142 + "表"); },
         {"D4Flag=False", "D0=1," + long142, "D1=0", "D2=0", "D3=0", "D4=0"}},
        {"a double-byte character that ends on the 143rd byte is kept", {{"D0", "1,x"}}, nt,
         [=](SetupProgram& p, Hwnd d) { p.host.typeInto(d, fieldOf(0), long142.substr(1) + "表"); },
         {"D4Flag=False", "D0=1," + long142.substr(1) + "表", "D1=0", "D2=0", "D3=0", "D4=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf(c.stored, "D0R", c.platformId));
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            c.user(p, d);
            // Pressed here for every row, so a row's user only makes the changes.
            h.click(d, IDOK_);
        });
        // Comparing the whole log checks the order, the flag first and then D0 to D4, and also
        // that nothing else was written.
        EXPECT_EQ(p.host.registryWriteLog, writtenUnder("d0r", c.written));
        // The model now holds what was written.
        const GestureConfig& g = p.app.model.gestures[0];
        EXPECT_EQ(g.split, c.written[0] == "D4Flag=True");
        for (int zone = 0; zone < kZoneCount; ++zone) {
            // Entry 0 is the flag, hence zone + 1, and substr(3) removes the "D0=" part.
            // "D0=4,notepad.exe" leaves "4,notepad.exe", which splits at the first comma into code
            // 4 and notepad.exe.
            const std::string stored = c.written[static_cast<size_t>(zone) + 1].substr(3);
            const size_t comma = stored.find(',');
            // Without a comma npos makes substr take the whole text, so "8" still gives code 8.
            EXPECT_EQ(g.slots[zone].code, std::stoi(stored.substr(0, comma))) << "zone " << zone;
            EXPECT_EQ(g.slots[zone].param, comma == std::string::npos ? "" : stored.substr(comma + 1)) << "zone " << zone;
        }
    }
}

TEST(GestureAssignmentDialog, OkWritesTheEditedGesturesSubkey) {
    struct Case {
        int32_t kindCode;
        const char* subKey;  // as stored
        const char* written;  // as the write log names it
        GestureKind kind;
    };
    // The code is 1 to 3 for the R subkeys and 100 more for the L ones. The index in the model
    // pairs them up: 102 is D1L, the second pair's L, so 2 * 1 + 1 = 3.
    const Case cases[] = {{1, "D0R", "d0r", 0}, {101, "D0L", "d0l", 1}, {2, "D1R", "d1r", 2},
                          {102, "D1L", "d1l", 3}, {3, "D2R", "d2r", 4}, {103, "D2L", "d2l", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subKey);
        // Only the edited gesture's subkey is seeded, so x.exe can appear in the dialog only if
        // the code led to the right gesture. Zone 2 is hidden here, but its field is filled all
        // the same.
        SetupProgram p(seedOf({{"D2", "3,x.exe"}}, c.subKey));
        p.app.editedKindCode = c.kindCode;
        std::string shown;
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            shown = itemText(h, d, fieldOf(2));
            h.click(d, IDOK_);
        });
        EXPECT_EQ(shown, "x.exe");
        EXPECT_EQ(p.host.registryWriteLog,
                  writtenUnder(c.written, {"D4Flag=False", "D0=0", "D1=0", "D2=3,x.exe", "D3=0", "D4=0"}));
        EXPECT_EQ(p.app.model.gestures[c.kind].slots[2].code, 3);
    }
}

// A code that names no gesture (the menu sets only the six, but nothing
// else limits the value): the dialog shows no gesture's settings, in
// particular not those of the first gesture an unchecked code would fall
// back to, and OK writes nothing, above all nothing onto the product key
// itself, and reloads nothing.
TEST(GestureAssignmentDialog, ACodeNamingNoGestureShowsAndWritesNothing) {
    // These are the values just outside the two valid ranges, 1 to 3 and 101 to 103, and a
    // negative one.
    for (int32_t code : {0, 4, 100, 104, -1}) {
        SCOPED_TRACE("code " + std::to_string(code));
        // The first gesture gets a set flag and two slots, so that falling back to it would show.
        SetupProgram p(seedOf({{"D4Flag", "True"}, {"D0", "1,notepad.exe"}, {"D1", "4,Title"}}));
        p.app.editedKindCode = code;
        p.host.setRegistryText("Software\\ORBITON\\ORBITON", "MinRadius", "77");  // not loaded unless reloaded
        // Taken after the marker is set, so that only changes made by the dialog count as a
        // difference.
        const Lines before = p.registry();
        // Starts as the opposite of what is expected, so the check below fails unless the box was
        // really read as clear.
        uint32_t split = BST_CHECKED_;
        ZoneView views[kZoneCount];
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            split = h.isDlgButtonChecked(d, kSplitBox);
            for (int zone = 0; zone < kZoneCount; ++zone) views[zone] = zoneView(h, d, zone);
            h.click(d, IDOK_);
        });
        EXPECT_EQ(split, BST_UNCHECKED_);
        for (int zone = 0; zone < kZoneCount; ++zone) {
            EXPECT_EQ(views[zone].selectedLabel, "") << "zone " << zone;
            EXPECT_EQ(views[zone].field, "") << "zone " << zone;
        }
        EXPECT_TRUE(p.host.registryWriteLog.empty());
        EXPECT_EQ(p.registry(), before);
        // Still the value from the first load; a reload would have made it 77.
        EXPECT_EQ(p.app.model.settings.minRadius, 30);
        EXPECT_TRUE(p.app.model.gestures[0].split);
    }
}

// The reload is the whole model's: values written since the last load, a
// level from the sensitivity dialog among them, come into force too.
TEST(GestureAssignmentDialog, OkReloadsTheWholeModel) {
    SetupProgram p(seedOf({}));
    p.host.setRegistryText("Software\\ORBITON\\ORBITON", "MinRadius", "77");
    // orbiorbi holds the turn level. D2L is the sixth gesture, index 5, and not the one being
    // edited, so its new level shows that the reload is not limited to the edited subkey.
    p.host.setRegistryText("Software\\ORBITON\\D2L", "orbiorbi", "2");
    runAssignment(p, [](FakeHost& h, Hwnd d) { h.click(d, IDOK_); });
    EXPECT_EQ(p.app.model.settings.minRadius, 77);
    EXPECT_EQ(p.app.model.gestures[5].turnLevel, 2);
}

TEST(GestureAssignmentDialog, CancelWritesAndReloadsNothing) {
    struct Case {
        const char* name;
        User user;
    };
    const Case cases[] = {
        {"split toggled, then Cancel", [](FakeHost& h, Hwnd d) { h.click(d, kSplitBox); h.click(d, IDCANCEL_); }},
        {"an action and a parameter changed, then Cancel",
         [](FakeHost& h, Hwnd d) {
             h.select(d, listOf(0), 5);
             h.typeInto(d, fieldOf(0), "other.exe");
             h.click(d, IDCANCEL_);
         }},
        {"left with Esc", [](FakeHost& h, Hwnd d) { h.click(d, kSplitBox); }},
        {"notifications of a field and of OK are no OK",
         [](FakeHost& h, Hwnd d) {
             h.sendToDialog(d, WM_COMMAND_, (0x0300u << 16) | static_cast<uint32_t>(fieldOf(0)), 0);  // EN_CHANGE
             // The id is that of OK, but the high word is not 0, the code of a click. A dialog
             // that looked at the id alone would write here.
             h.sendToDialog(d, WM_COMMAND_, (6u << 16) | static_cast<uint32_t>(IDOK_), 0);            // BN_SETFOCUS
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf({{"D0", "1,notepad.exe"}}));
        // Set after the load: if the session reloaded the model, minRadius would change from 30 to
        // 77.
        p.host.setRegistryText("Software\\ORBITON\\ORBITON", "MinRadius", "77");
        const Lines before = p.registry();
        runAssignment(p, c.user);
        EXPECT_TRUE(p.host.registryWriteLog.empty());
        EXPECT_EQ(p.registry(), before);
        EXPECT_EQ(p.app.model.settings.minRadius, 30);
        EXPECT_EQ(p.app.model.gestures[0].split, false);
    }
}

// A browse button asks the file chooser for its own zone's field.
TEST(GestureAssignmentDialog, BrowseReplacesTheFieldWithTheChosenFile) {
    struct Case {
        const char* name;
        int zone;
        bool chosen;
        const char* expected;
    };
    const Case cases[] = {
        {"chosen: typed arguments are lost", 0, true, "C:\\Tools\\ソフト\\run.exe"},
        {"cancelled: the field stays", 0, false, "notepad.exe -typed"},
        {"chosen in a quadrant", 3, true, "C:\\Tools\\ソフト\\run.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a quadrant the split flag is set, so that the browse button pressed belongs to a
        // group in view. D1 is filled in every case to catch a file name that lands in the wrong
        // zone.
        SetupProgram p(seedOf({{"D4Flag", c.zone ? "True" : "False"}, {"D0", "1,notepad.exe"}, {"D3", "2,calc.exe"},
                               {"D1", "3,x.exe"}}));
        int asked = 0;
        // Stands in for the user in the file chooser; the name is filled in only when a file is
        // chosen, and the result tells the dialog which it was.
        p.host.onOpenFileName = [&](OpenFileName& r) {
            ++asked;
            if (c.chosen) std::strcpy(r.file, "C:\\Tools\\ソフト\\run.exe");
            return c.chosen;
        };
        std::string field, untouched;
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            h.typeInto(d, fieldOf(c.zone), "notepad.exe -typed");
            h.click(d, browseOf(c.zone));
            field = itemText(h, d, fieldOf(c.zone));
            // Zone 1 is never the one browsed for, so its text must come through every case as
            // loaded.
            untouched = itemText(h, d, fieldOf(1));
            h.click(d, IDOK_);
        });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(field, c.expected);
        EXPECT_EQ(untouched, "x.exe");
        // OK stores whatever the field holds by then: the chosen path, or after a cancelled
        // chooser the typed "notepad.exe -typed" with its arguments.
        EXPECT_EQ(p.app.model.gestures[0].slots[c.zone].param, std::string(c.expected));
    }
}

// What the chooser is asked, exactly, and that it is asked on behalf of
// the dialog whose button was pressed.
TEST(ChooseProgramFile, AsksForAProgramWithTheFixedSettings) {
    SetupProgram p(seedOf({{"D0", "1,notepad.exe"}}));
    OpenFileName seen;
    std::string filter, file;
    p.host.onOpenFileName = [&](OpenFileName& r) {
        // This copies the struct but not the strings it points to, so filter and file name are
        // copied in full below while the request is still open. Title and extension are read
        // through their pointers later and have to outlive the call.
        seen = r;
        // The filter is a row of strings, each closed by NUL, with an empty one at the end. The
        // loop steps from string to string until it stands on that closing NUL, and the + 1 below
        // includes it; a plain string copy would end after the first label.
        const char* end = r.filter;
        while (*end) end += std::strlen(end) + 1;
        filter.assign(r.filter, static_cast<size_t>(end - r.filter + 1));  // the closing NUL too
        file = r.file;
        return false;
    };
    const Hwnd dialog = runAssignment(p, [](FakeHost& h, Hwnd d) { h.click(d, browseOf(0)); });
    const char expectedFilter[] = "EXEﾌｧｲﾙ(*.EXE*)\0*.EXE\0すべてのﾌｧｲﾙ (*.*)\0*.*\0";
    EXPECT_EQ(seen.owner, dialog);
    // The length is given because the text contains NULs. sizeof counts the literal's own
    // terminator, which serves as the closing NUL after the last "\0".
    EXPECT_EQ(filter, std::string(expectedFilter, sizeof expectedFilter));
    EXPECT_EQ(seen.filterIndex, 1u);
    // The name starts as a pattern and not as the program already in the field.
    EXPECT_EQ(file, "*.EXE");
    EXPECT_EQ(seen.fileCapacity, 128u);
    EXPECT_EQ(seen.initialDir, nullptr);
    EXPECT_STREQ(seen.title, "ファイル選択");
    EXPECT_EQ(seen.flags, OFN_HIDEREADONLY_);
    EXPECT_STREQ(seen.defaultExtension, "exe");
}

TEST(ChooseProgramFile, AnswersWhetherAFileWasChosen) {
    struct Case {
        const char* name;
        bool chosen;
    };
    for (const Case& c : {Case{"chosen", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.onOpenFileName = [&](OpenFileName& r) {
            std::strcpy(r.file, "C:\\a.exe");
            return c.chosen;
        };
        char buffer[128];
        // Leaves the buffer without a terminator, so chooseProgramFile must not expect the caller
        // to have prepared it.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(chooseProgramFile(host, Hwnd{7}, buffer), c.chosen);
        // Holds for the cancelled case as well: the buffer may have changed, so a caller must go
        // by the returned bool and not by the text.
        EXPECT_STREQ(buffer, "C:\\a.exe");
    }
}

// The sensitivity dialog opens over this one for the same gesture and
// stores its level at once; Cancel here does not undo it, and only a
// reload brings it into force.
TEST(GestureAssignmentDialog, SensitivityIsStoredAtOnceAndInForceAfterTheNextReload) {
    struct Case {
        const char* name;
        int closeWith;
        TurnLevel inForce;
    };
    // Without a reload the level loaded at the start, 1, stays in force; OK reloads and brings in
    // the stored 3.
    const Case cases[] = {{"assignment cancelled", IDCANCEL_, 1}, {"assignment confirmed", IDOK_, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupProgram p(seedOf({{"D0", "1,notepad.exe"}}, "D1L"));
        p.app.editedKindCode = 102;
        Hwnd assignment, owner;
        // Runs inside the click on the sensitivity button below, while the assignment dialog is
        // still open. Control 1021 is the choice that is stored as level 3.
        p.host.dialogScripts[kSensitivityDialogId] = [&](Hwnd d) {
            owner = p.host.window(d).parent;
            p.host.click(d, 1021);
            p.host.click(d, IDOK_);
        };
        bool unchanged = false;
        runAssignment(p, [&](FakeHost& h, Hwnd d) {
            assignment = d;
            h.click(d, kSensitivityButton);
            // Checked before the closing click: confirming the inner dialog must neither end the
            // outer one nor refill its fields.
            unchanged = !h.window(d).ended && itemText(h, d, fieldOf(0)) == "notepad.exe";
            h.click(d, c.closeWith);
        });
        EXPECT_EQ(owner, assignment);
        EXPECT_TRUE(unchanged);
        // The same in both cases, since the inner dialog has already written the level before the
        // outer one is closed.
        EXPECT_EQ(p.host.registryText("Software\\ORBITON\\D1L", "orbiorbi"), "3");
        EXPECT_EQ(p.app.model.gestures[3].turnLevel, c.inForce);
        // Any later reload brings it in.
        p.app.store.load();
        EXPECT_EQ(p.app.model.gestures[3].turnLevel, 3);
    }
}

// Every opening starts again from the model as last loaded.
TEST(GestureAssignmentDialog, EachOpeningShowsTheModelNotTheControlsOfTheLastOne) {
    SetupProgram p(seedOf({{"D0", "1,notepad.exe"}}));
    std::vector<ZoneView> opened;
    // Registered directly and not through runAssignment, because this one script has to serve both
    // openings.
    p.host.dialogScripts[kGestureAssignmentDialogId] = [&](Hwnd d) {
        opened.push_back(zoneView(p.host, d, 0));
        // Changes the list before leaving, so that a selection carried over to the second opening
        // would show.
        p.host.select(d, listOf(0), positionOf(p, 8));
        p.host.click(d, IDCANCEL_);
    };
    runGestureAssignmentDialog(p.app.setup, p.panel());
    // The second opening must still show notepad.exe, which tells apart a dialog filled from the
    // model and one that reads the registry.
    p.host.setRegistryText("Software\\ORBITON\\D0R", "D0", "2,calc.exe");  // not loaded
    runGestureAssignmentDialog(p.app.setup, p.panel());
    // Without this the loop below would pass even if a session had never run.
    ASSERT_EQ(opened.size(), 2u);
    for (const ZoneView& v : opened) {
        EXPECT_EQ(v.selectedLabel, builtInActionLabel(1));
        EXPECT_EQ(v.field, "notepad.exe");
    }
}

}  // namespace
}  // namespace orbiton
