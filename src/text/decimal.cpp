/*
 * Turns the decimal text at the front of a view into a 32-bit number, working in 64 bits so that
 * the clamp can follow the added digit.
 */
#include "text/decimal.h"

namespace orbiton {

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
    // A negative number may have the magnitude 2147483648, one more than a positive one, so
    // "-2147483648" is read exactly.
    const int64_t limit = negative ? kMax + 1 : kMax;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;  // keeps saturating, never overflows
    }
    return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace orbiton
