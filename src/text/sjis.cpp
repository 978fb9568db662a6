/*
 * Cuts double-byte text to a byte limit, reads decimal numbers and builds texts in fixed buffers,
 * with no heap memory. The copy takes its length from the prefix scan, while the builder's number
 * methods fill a small array from its end and pass the result to add. Since add does the clipping,
 * a number that does not fit is cut like a word, and the caller is not told.
 */
#include "text/sjis.h"

#include <cstring>

namespace orbiton {

size_t shiftJisPrefixLength(std::string_view text, size_t maxBytes) {
    size_t i = 0;
    while (i < text.size()) {
        size_t width = 1;
        // A lead byte that ends the text counts as one byte, so the scan does not step past the
        // end.
        if (isShiftJisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) width = 2;
        if (i + width > maxBytes) break;
        i += width;
    }
    return i;
}

void copyShiftJisCut(char* out, std::string_view text, size_t maxBytes) {
    const size_t n = shiftJisPrefixLength(text, maxBytes);
    // An empty view may have a null data(), which memcpy must never see.
    if (n > 0) std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

int32_t parseDecimal(std::string_view text) {
    size_t i = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kMax = 2147483647;
    const int64_t limit = negative ? kMax + 1 : kMax;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;  // keeps saturating, never overflows
    }
    return static_cast<int32_t>(negative ? -value : value);
}

TextBuilder::TextBuilder(char* out, size_t capacity) : out(out), capacity(capacity) { out[0] = '\0'; }

TextBuilder& TextBuilder::add(std::string_view text) {
    // length stays at most capacity - 1, which leaves a byte for the terminator and keeps this
    // subtraction from wrapping.
    const size_t room = capacity - 1 - length;
    const size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memcpy(out + length, text.data(), n);
    length += n;
    out[length] = '\0';
    return *this;
}

TextBuilder& TextBuilder::addDecimal(int64_t number) {
    // Worked in unsigned, so that the most negative number has a magnitude.
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    // The longest int64_t takes 19 digits and a sign, 20 characters.
    char digits[21];
    size_t first = sizeof digits;
    do {
        digits[--first] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) digits[--first] = '-';
    return add(std::string_view(digits + first, sizeof digits - first));
}

TextBuilder& TextBuilder::addHex(uint64_t number, int minDigits) {
    char digits[16];
    size_t first = sizeof digits;
    do {
        digits[--first] = "0123456789abcdef"[number % 16];
        number /= 16;
    } while (number != 0 && first > 0);
    // For 42 with minDigits 4 the digits are "2a", so n runs from 2 to 3 and two zeros go in
    // front.
    for (int n = static_cast<int>(sizeof digits - first); n < minDigits; ++n) add("0");
    return add(std::string_view(digits + first, sizeof digits - first));
}

}  // namespace orbiton
