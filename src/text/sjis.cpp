#include "text/sjis.h"

#include <cstring>

namespace orbiton {

size_t shiftJisPrefixLength(std::string_view text, size_t maxBytes) {
    size_t i = 0;
    while (i < text.size()) {
        size_t width = 1;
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

}  // namespace orbiton
