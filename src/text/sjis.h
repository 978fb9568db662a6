// Shift-JIS byte texts: lengths are bytes, and a cut never splits a
// double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbiton {

inline bool isShiftJisLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length of the longest prefix of text that has at most maxBytes bytes and
// ends on a character boundary.
size_t shiftJisPrefixLength(std::string_view text, size_t maxBytes);

// Copies at most maxBytes bytes of text (cut on a character boundary) into
// out, which holds maxBytes + 1 bytes, and terminates it.
void copyShiftJisCut(char* out, std::string_view text, size_t maxBytes);

// The number at the start of text as atoi reads it (white space, an optional
// sign, digits), saturated to the 32-bit range instead of overflowing.
int32_t parseDecimal(std::string_view text);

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
