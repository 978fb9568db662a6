// The texts the program's code shows, each in Japanese and in English, in
// one table built from the rows of program_texts.inc; the language in force
// (AppSettings::language) picks one. With Japanese every text is the same
// Shift-JIS bytes as before there was a choice.
#pragma once

#include <cstddef>

#include "settings/config_model.h"

namespace orbiton {

enum class TextId : int {
#define ORBITON_TEXT(name, japanese, english) name,
#include "text/program_texts.inc"
#undef ORBITON_TEXT
};

struct TextPair {
    const char* japanese;
    const char* english;
};

inline constexpr TextPair kProgramTexts[] = {
#define ORBITON_TEXT(name, japanese, english) {japanese, english},
#include "text/program_texts.inc"
#undef ORBITON_TEXT
};

constexpr size_t kProgramTextCount = sizeof kProgramTexts / sizeof kProgramTexts[0];

constexpr const char* textOf(TextId id, Language language) {
    const TextPair& pair = kProgramTexts[static_cast<int>(id)];
    return language == Language::English ? pair.english : pair.japanese;
}

// The dialog templates come in pairs too: the English template of a dialog
// is its Japanese template's id plus this offset (res/orbiton.rc).
constexpr uintptr_t kEnglishTemplateOffset = 1000;

constexpr uintptr_t templateFor(uintptr_t japaneseTemplateId, Language language) {
    return language == Language::English ? japaneseTemplateId + kEnglishTemplateOffset : japaneseTemplateId;
}

}  // namespace orbiton
