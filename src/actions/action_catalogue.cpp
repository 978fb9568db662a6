#include "actions/action_catalogue.h"

namespace orbiton {

namespace {

// The rows as the look-ups read them. The labels are a table of their own
// (action_labels.cpp): the program shows the string resources built from the
// same rows, so only the tests read the labels compiled in, and the program
// carries none.
struct ActionRow {
    uint8_t code;  // the rows hold 0..kHighestListedCode
    ParamKind param;
    OfferedOn offeredOn;
};

constexpr ActionRow kRows[] = {
#define ORBITON_ACTION(code, param, offeredOn, label, english) {code, ParamKind::param, OfferedOn::offeredOn},
#include "actions/action_codes.inc"
#undef ORBITON_ACTION
};

// The setup dialog lists the codes 0..kHighestListedCode in ascending order
// from the string resources; a row outside them, out of order or twice,
// would be a label the list never shows, or shows out of place.
constexpr bool rowsAscendWithinTheList() {
    ActionCode previous = -1;
    for (const ActionRow& row : kRows) {
        if (row.code <= previous || row.code > kHighestListedCode) return false;
        previous = row.code;
    }
    return true;
}
static_assert(rowsAscendWithinTheList(), "action rows ascend within 0..kHighestListedCode, each code once");

const ActionRow* rowOf(ActionCode code) {
    for (const ActionRow& row : kRows)
        if (row.code == code) return &row;
    return nullptr;
}

bool offers(OfferedOn offeredOn, Platform platform) {
    switch (offeredOn) {
    case OfferedOn::Both: return true;
    case OfferedOn::Windows95: return platform == Platform::Windows95;
    case OfferedOn::WindowsNT: return platform == Platform::WindowsNT;
    case OfferedOn::Neither: return false;
    }
    return false;
}

}  // namespace

Platform platformOf(uint32_t platformId) {
    return platformId == VER_PLATFORM_WIN32_NT_ ? Platform::WindowsNT : Platform::Windows95;
}

uint32_t actionLabelId(ActionCode code) { return kLabelBase + static_cast<uint32_t>(code); }

uint32_t actionLabelId(ActionCode code, Language language) {
    return (language == Language::English ? kEnglishLabelBase : kLabelBase) + static_cast<uint32_t>(code);
}

bool isActionOffered(ActionCode code, Platform platform) {
    const ActionRow* row = rowOf(code);
    return row == nullptr || offers(row->offeredOn, platform);
}

ParamKind paramKindOf(ActionCode code) {
    const ActionRow* row = rowOf(code);
    return row ? row->param : ParamKind::None;
}

OfferedActions offeredActions(Resources& resources, Hinstance instance, Platform platform, Language language) {
    OfferedActions list;
    for (ActionCode code = 0; code <= kHighestListedCode; ++code) {
        OfferedAction& entry = list.entries[list.count];
        if (resources.loadString(instance, actionLabelId(code, language), entry.label, kLabelCapacity) <= 0)
            entry.label[0] = '\0';
        if (entry.label[0] == '\0' || !isActionOffered(code, platform)) continue;
        entry.code = code;
        ++list.count;
    }
    return list;
}

}  // namespace orbiton
