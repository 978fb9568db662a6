// Formatting words and whole numbers into a fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbiton {

// Builds a text in a caller's buffer of capacity bytes (at least 1): each
// piece is appended as far as it fits, and the text is always terminated.
// What the program formats is words and whole numbers, so this stands in for
// a printf, whose full formatter would be most of the executable.
struct TextBuilder {
    TextBuilder(char* out, size_t capacity);
    TextBuilder& add(std::string_view text);
    // The number in decimal, with a '-' when negative.
    TextBuilder& addDecimal(int64_t number);
    // The number in lower-case hexadecimal, zeros in front up to minDigits.
    TextBuilder& addHex(uint64_t number, int minDigits);

    char* out;
    size_t capacity;
    size_t length = 0;  // bytes written, the terminator not counted
};

}  // namespace orbiton
