#include "text/shift_jis.h"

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

}  // namespace orbiton
