// The actions of one gesture: one group for the whole screen or four, one
// per quadrant, each a list of the offered actions, a parameter field with a
// caption saying what it holds, and a browse button for a file.
#include <cstring>

#include "setup/dialog_items.h"
#include "setup/setup_dialogs.h"
#include "text/text_builder.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

constexpr int kSplitBox = 1018;
constexpr int kSensitivityButton = 1025;

// A zone's group is four controls from one base: browse button, list,
// parameter field, caption. Zone 0 is the whole screen, 1..4 the quadrants.
constexpr int kGroupBase = 5000;
constexpr int kGroupSize = 4;
enum GroupRole { kBrowse, kList, kField, kCaption };
constexpr int kWholeScreenZone = 0;
constexpr int kFirstQuadrant = 1;

constexpr int groupControl(int zone, GroupRole role) { return kGroupBase + kGroupSize * zone + role; }

// The field is read back as the slot holds it: 143 bytes and the NUL.
constexpr int kFieldCapacity = kMaxTextBytes + 1;
constexpr int kPathCapacity = 128;
constexpr char kParamSeparator = ',';

// One opening of the dialog: which action each list position shows. Every
// list holds the same entries in the same order, so one table serves all.
struct AssignmentDialog {
    SetupContext& setup;
    int positionCount = 0;
    ActionCode positionCodes[OfferedActions::kCapacity] = {};
};

// What a zone's group shows for the kind of parameter its action takes.
struct ParamView {
    const char* caption;
    bool field;
    bool browse;
};

ParamView paramViewOf(ParamKind kind, Language language) {
    switch (kind) {
    case ParamKind::CommandLine: return {textOf(TextId::CommandLineCaption, language), true, true};
    case ParamKind::WindowTitle: return {textOf(TextId::WindowTitleCaption, language), true, false};
    case ParamKind::EditorFile: return {textOf(TextId::EditorFileCaption, language), true, true};
    case ParamKind::PanelItem: return {textOf(TextId::PanelItemCaption, language), true, false};
    case ParamKind::None: return {"", false, false};
    }
    return {"", false, false};
}

void showControl(Windowing& host, Hwnd dialog, int id, bool shown) {
    host.showWindow(host.getDlgItem(dialog, id), shown ? SW_SHOW_ : SW_HIDE_);
}

void showZones(Windowing& host, Hwnd dialog, int firstZone, int lastZone, bool shown) {
    for (int zone = firstZone; zone <= lastZone; ++zone)
        for (int role = kBrowse; role <= kCaption; ++role)
            showControl(host, dialog, groupControl(zone, static_cast<GroupRole>(role)), shown);
}

// The list position selected in a zone, or -1 for none.
int selectionOf(const AssignmentDialog& d, Hwnd dialog, int zone) {
    const intptr_t selected = d.setup.host.sendDlgItemMessage(dialog, groupControl(zone, kList), LB_GETCURSEL_, 0, 0);
    return selected >= 0 && selected < d.positionCount ? static_cast<int>(selected) : -1;
}

}  // namespace

void showWholeScreenGroup(Windowing& host, Hwnd dialog) {
    showZones(host, dialog, kWholeScreenZone, kWholeScreenZone, true);
    showZones(host, dialog, kFirstQuadrant, kZoneCount - 1, false);
}

void showQuadrantGroups(Windowing& host, Hwnd dialog) {
    showZones(host, dialog, kWholeScreenZone, kWholeScreenZone, false);
    showZones(host, dialog, kFirstQuadrant, kZoneCount - 1, true);
}

namespace {

// Caption and visibility follow the selected action; the field keeps its
// text, so switching actions does not lose what was typed.
void refreshZoneParameter(AssignmentDialog& d, Hwnd dialog, int zone) {
    const int selected = selectionOf(d, dialog, zone);
    const ParamView view = paramViewOf(selected < 0 ? ParamKind::None : paramKindOf(d.positionCodes[selected]),
                                       d.setup.model.settings.language);
    d.setup.host.setDlgItemText(dialog, groupControl(zone, kCaption), view.caption);
    showControl(d.setup.host, dialog, groupControl(zone, kField), view.field);
    showControl(d.setup.host, dialog, groupControl(zone, kBrowse), view.browse);
}

// The groups the split flag asks for, each refreshed before it is seen.
void showGroupsFor(AssignmentDialog& d, Hwnd dialog, bool split) {
    if (split) showQuadrantGroups(d.setup.host, dialog);
    else showWholeScreenGroup(d.setup.host, dialog);
    const int first = split ? kFirstQuadrant : kWholeScreenZone;
    const int last = split ? kZoneCount - 1 : kWholeScreenZone;
    for (int zone = first; zone <= last; ++zone) refreshZoneParameter(d, dialog, zone);
}

intptr_t onOpen(AssignmentDialog& d, Hwnd dialog) {
    Host& host = d.setup.host;
    const EditedGesture edited = editedGestureOf(d.setup.editedKindCode);
    // The model as last loaded; the registry is not read here.
    static const GestureConfig kNoGesture{};
    const GestureConfig& gesture = edited.valid ? d.setup.model.gestures[edited.kind] : kNoGesture;
    const OfferedActions offered =
        offeredActions(host, d.setup.instance, d.setup.platform, d.setup.model.settings.language);
    // A slot whose code is not offered here gets no selection and an empty field.
    for (int k = 0; k < offered.count; ++k) {
        const OfferedAction& entry = offered.entries[k];
        for (int zone = 0; zone < kZoneCount; ++zone)
            host.sendDlgItemMessage(dialog, groupControl(zone, kList), LB_ADDSTRING_, 0,
                                    reinterpret_cast<intptr_t>(entry.label));
        for (int zone = 0; zone < kZoneCount; ++zone) {
            if (!edited.valid || gesture.slots[zone].code != entry.code) continue;
            host.sendDlgItemMessage(dialog, groupControl(zone, kList), LB_SETCURSEL_, static_cast<uintptr_t>(k), 0);
            host.setDlgItemText(dialog, groupControl(zone, kField), gesture.slots[zone].param);
        }
        d.positionCodes[k] = entry.code;
    }
    d.positionCount = offered.count;
    if (gesture.split) host.checkDlgButton(dialog, kSplitBox, BST_CHECKED_);
    showGroupsFor(d, dialog, gesture.split);
    return 1;  // the default focus
}

// A zone's slot text: the code, and for a code with a parameter "," and the
// field's text, written or not, empty or not, hidden or not.
void slotTextOf(AssignmentDialog& d, Hwnd dialog, int zone, char (&text)[16 + kFieldCapacity]) {
    const int selected = selectionOf(d, dialog, zone);
    const ActionCode code = d.positionCodes[selected < 0 ? 0 : selected];
    const size_t length = TextBuilder(text, sizeof text).addDecimal(static_cast<int>(code)).length;
    if (paramKindOf(code) == ParamKind::None) return;
    text[length] = kParamSeparator;
    readFieldText(d.setup.host, dialog, groupControl(zone, kField), text + length + 1, kFieldCapacity);
}

intptr_t onOk(AssignmentDialog& d, Hwnd dialog) {
    SetupContext& setup = d.setup;
    const EditedGesture edited = editedGestureOf(setup.editedKindCode);
    if (edited.valid) {
        const bool split = setup.host.isDlgButtonChecked(dialog, kSplitBox) == BST_CHECKED_;
        setup.store.writeValue(edited.subKey, kGestureValues[kSplitValue].name, split ? kSwitchOnText : kSwitchOffText);
        // Every zone, shown or hidden, so the hidden groups keep their settings.
        for (int zone = 0; zone < kZoneCount; ++zone) {
            char text[16 + kFieldCapacity];
            slotTextOf(d, dialog, zone, text);
            setup.store.writeValue(edited.subKey, kSlotValues[zone].name, text);
        }
        setup.store.load();
    }
    setup.host.endDialog(dialog, IDOK_);
    return 1;
}

intptr_t onCancel(AssignmentDialog& d, Hwnd dialog) {
    d.setup.host.endDialog(dialog, IDCANCEL_);
    return 1;
}

// Toggling only shows the other groups; nothing is stored before OK.
intptr_t onSplitClicked(AssignmentDialog& d, Hwnd dialog) {
    showGroupsFor(d, dialog, d.setup.host.isDlgButtonChecked(dialog, kSplitBox) == BST_CHECKED_);
    return 1;
}

// The level is stored by that dialog itself; this one stays as it is.
intptr_t onSensitivity(AssignmentDialog& d, Hwnd dialog) {
    runSensitivityDialog(d.setup, dialog);
    return 1;
}

// A chosen file replaces the whole field, arguments typed there included.
intptr_t onBrowse(AssignmentDialog& d, Hwnd dialog, int zone) {
    char path[kPathCapacity];
    if (chooseProgramFile(d.setup.host, dialog, path, d.setup.model.settings.language))
        d.setup.host.setDlgItemText(dialog, groupControl(zone, kField), path);
    return 1;
}

// Any notification of a list (selection, double-click, focus) refreshes its
// zone; a browse button acts when clicked; the fields are left alone.
intptr_t onGroupCommand(AssignmentDialog& d, Hwnd dialog, uintptr_t wParam) {
    const int id = static_cast<int>(wParam & 0xFFFF);
    const uint32_t notification = static_cast<uint32_t>(wParam >> 16) & 0xFFFF;
    if (id < groupControl(0, kBrowse) || id > groupControl(kZoneCount - 1, kCaption)) return 0;
    const int zone = (id - kGroupBase) / kGroupSize;
    switch ((id - kGroupBase) % kGroupSize) {
    case kList: refreshZoneParameter(d, dialog, zone); return 1;
    case kBrowse: return notification == BN_CLICKED_ ? onBrowse(d, dialog, zone) : 0;
    default: return 0;
    }
}

// The buttons by the whole wParam: a notification of theirs is no click.
intptr_t onCommand(AssignmentDialog& d, Hwnd dialog, uintptr_t wParam) {
    switch (wParam) {
    case IDOK_: return onOk(d, dialog);
    case IDCANCEL_: return onCancel(d, dialog);
    case kSplitBox: return onSplitClicked(d, dialog);
    case kSensitivityButton: return onSensitivity(d, dialog);
    default: return onGroupCommand(d, dialog, wParam);
    }
}

intptr_t gestureAssignmentProc(void* context, Hwnd dialog, uint32_t msg, uintptr_t wParam, intptr_t) {
    AssignmentDialog& d = *static_cast<AssignmentDialog*>(context);
    switch (msg) {
    case WM_INITDIALOG_: return onOpen(d, dialog);
    case WM_COMMAND_: return onCommand(d, dialog, wParam);
    default: return 0;
    }
}

}  // namespace

void runGestureAssignmentDialog(SetupContext& setup, Hwnd owner) {
    // Rebuilt at every opening, from the model as last loaded.
    AssignmentDialog dialog{setup};
    setup.host.dialogBoxParam(setup.instance, templateFor(kGestureAssignmentDialogId, setup.model.settings.language),
                              owner, gestureAssignmentProc, &dialog);
}

}  // namespace orbiton
