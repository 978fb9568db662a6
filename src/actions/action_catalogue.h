// The one table of action codes, built from the rows of action_codes.inc:
// each labelled code's label, parameter kind, and the platforms on which the
// setup dialog offers it. Whether a code is offered and what parameter it
// takes are look-ups in those rows; the list the setup dialog shows takes
// the labels from the string resources built from the same rows.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "settings/config_model.h"

namespace orbiton {

enum class ParamKind : uint8_t { None, CommandLine, WindowTitle, EditorFile, PanelItem };

enum class Platform { Windows95, WindowsNT };

// The platforms on which the setup dialog offers a code.
enum class OfferedOn : uint8_t { Both, Windows95, WindowsNT, Neither };

Platform platformOf(uint32_t platformId);

// Label string ids: the Japanese table at kLabelBase + code, the English
// one at kEnglishLabelBase + code.
constexpr uint32_t kLabelBase = 10000;
constexpr uint32_t kEnglishLabelBase = 11000;
constexpr int kLabelCapacity = 40;
constexpr ActionCode kHighestListedCode = 99;

uint32_t actionLabelId(ActionCode code);  // the Japanese label's
uint32_t actionLabelId(ActionCode code, Language language);
// A code without a row is offered as soon as the string resources label it.
bool isActionOffered(ActionCode code, Platform platform);
// None for a code without a row.
ParamKind paramKindOf(ActionCode code);

// The label text of the code's row, or nullptr for a code without one. The
// program itself shows the string resources; the tests read these.
const char* builtInActionLabel(ActionCode code, Language language = Language::Japanese);

struct OfferedAction {
    ActionCode code = 0;
    char label[kLabelCapacity] = {};
};

struct OfferedActions {
    static constexpr int kCapacity = kHighestListedCode + 1;
    int count = 0;
    OfferedAction entries[kCapacity];
};

// The labelled codes 0..99 offered on the platform, in ascending order, with
// the labels in the language as the string resources give them.
OfferedActions offeredActions(Resources& resources, Hinstance instance, Platform platform,
                              Language language = Language::Japanese);

}  // namespace orbiton
