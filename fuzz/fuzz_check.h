// What every fuzz target shares: a check that ends the run with a message
// naming the broken invariant, and a Shift-JIS character walk of its own, so
// that the targets judge cuts without the product's helpers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Aborts (a finding for libFuzzer) when cond is false, after printing the
// condition and a message formatted like printf.
#define FUZZ_CHECK(cond, ...)                                                                  \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "\ninvariant broken at %s:%d: %s\n  ", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                                                 \
            std::fputc('\n', stderr);                                                          \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace fuzz {

// A byte that begins a double-byte character in code page 932.
inline bool leadsDoubleByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Whether the first n bytes of text end between two characters. A lead byte
// takes the next byte with it; one at the very end stands alone.
inline bool isCharacterBoundary(std::string_view text, size_t n) {
    size_t i = 0;
    while (i < n) i += (leadsDoubleByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    return i == n;
}

// The length of the longest prefix of text of at most maxBytes bytes that
// ends between two characters: what a cut to maxBytes keeps.
inline size_t longestFittingPrefix(std::string_view text, size_t maxBytes) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t width = (leadsDoubleByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        if (i + width > maxBytes) break;
        i += width;
    }
    return i;
}

// A text printable in a message: bytes outside ASCII as \xHH.
inline void printBytes(FILE* out, std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') std::fputc(c, out);
        else std::fprintf(out, "\\x%02X", c);
    }
}

}  // namespace fuzz
