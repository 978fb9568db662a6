/*
 * Assembles text in a caller's buffer through add, which clips what does not fit without a report;
 * the number methods fill a local array from its end, since division yields the lowest digit
 * first, and append it through add.
 */
#include "text/text_builder.h"

#include <cstring>

namespace orbiton {

TextBuilder::TextBuilder(char* out, size_t capacity) : out(out), capacity(capacity) { out[0] = '\0'; }

TextBuilder& TextBuilder::add(std::string_view text) {
    // One byte is held back for the terminator; once length is capacity - 1, room is 0 and add
    // leaves the text as it is.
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
    char digits[21];
    size_t first = sizeof digits;
    // The body runs at least once, so 0 gives "0".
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
    for (int n = static_cast<int>(sizeof digits - first); n < minDigits; ++n) add("0");
    return add(std::string_view(digits + first, sizeof digits - first));
}

}  // namespace orbiton
