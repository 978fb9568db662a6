// Shift-JIS byte texts: lengths are bytes, and a cut never splits a
// double-byte character.
#pragma once

#include <cstddef>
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

}  // namespace orbiton
