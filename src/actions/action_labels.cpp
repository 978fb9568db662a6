// The action labels compiled in, for the tests: the program shows the string
// resources built from the same rows and calls nothing here, so the linker
// never takes this file into the executable, nor the labels' bytes.
#include "actions/action_catalogue.h"

namespace orbiton {

namespace {

struct LabelRow {
    ActionCode code;
    const char* label;
    const char* english;
};

constexpr LabelRow kLabels[] = {
#define ORBITON_ACTION(code, param, offeredOn, label, english) {code, label, english},
#include "actions/action_codes.inc"
#undef ORBITON_ACTION
};

}  // namespace

const char* builtInActionLabel(ActionCode code, Language language) {
    for (const LabelRow& row : kLabels)
        if (row.code == code) return language == Language::English ? row.english : row.label;
    return nullptr;
}

}  // namespace orbiton
