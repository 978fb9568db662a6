#include "actions/action_catalogue.h"

namespace orbiton {

namespace {

struct LabelEntry {
    ActionCode code;
    const char* text;
};

constexpr LabelEntry kLabels[] = {
#define ORBITON_ACTION_LABEL(code, text) {code, text},
#include "actions/action_labels.inc"
#undef ORBITON_ACTION_LABEL
};

}  // namespace

Platform platformOf(uint32_t platformId) {
    return platformId == VER_PLATFORM_WIN32_NT_ ? Platform::WindowsNT : Platform::Windows95;
}

uint32_t actionLabelId(ActionCode code) { return kLabelBase + static_cast<uint32_t>(code); }

bool isActionOffered(ActionCode code, Platform platform) {
    switch (code) {
    case 16: case 17: case 50: case 51: case 52:
        return false;
    case 70: case 71: case 95: case 96:
        return platform != Platform::WindowsNT;
    case 97:
        return platform != Platform::Windows95;
    default:
        return true;
    }
}

ParamKind paramKindOf(ActionCode code) {
    switch (code) {
    case 1: case 2: case 3: return ParamKind::CommandLine;
    case 4: case 5: case 6: case 7: case 60: case 61: return ParamKind::WindowTitle;
    case 16: case 17: return ParamKind::EditorFile;
    case 18: return ParamKind::PanelItem;
    default: return ParamKind::None;
    }
}

const char* builtInActionLabel(ActionCode code) {
    for (const LabelEntry& e : kLabels)
        if (e.code == code) return e.text;
    return nullptr;
}

OfferedActions offeredActions(Resources& resources, Hinstance instance, Platform platform) {
    OfferedActions list;
    for (ActionCode code = 0; code <= kHighestListedCode; ++code) {
        OfferedAction& entry = list.entries[list.count];
        if (resources.loadString(instance, actionLabelId(code), entry.label, kLabelCapacity) <= 0) entry.label[0] = '\0';
        if (entry.label[0] == '\0' || !isActionOffered(code, platform)) continue;
        entry.code = code;
        ++list.count;
    }
    return list;
}

}  // namespace orbiton
