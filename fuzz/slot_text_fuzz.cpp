// Slot texts and numbers: the split of a slot text into code and parameter,
// the decimal reading of the code and of every number value, and the cut of
// a parameter to its 143 bytes, over any bytes.
//
// The number is compared with the C library's strtoll, clamped to 32 bits
// (atoi's reading, without its overflow); the split with a search for the
// first comma; the cut with the target's own character walk. The parameter
// goes into a buffer of exactly 144 bytes on the heap, so that a byte written
// past it is a finding.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/config_model.h"
#include "settings/settings_store.h"
#include "text/decimal.h"
#include "text/shift_jis.h"

using namespace orbiton;

namespace {

bool within(std::string_view part, std::string_view whole) {
    if (part.empty()) return true;
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

int32_t expectedNumber(std::string_view text) {
    // Up to the first NUL, as a stored text ends there.
    const std::string copy(text.substr(0, text.find('\0')));
    const long long v = std::strtoll(copy.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void checkNumber(const char* what, std::string_view text) {
    const int32_t got = parseDecimal(text);
    const int32_t expected = expectedNumber(text);
    if (got != expected) {
        std::fprintf(stderr, "%s text: \"", what);
        fuzz::printBytes(stderr, text);
        std::fprintf(stderr, "\"\n");
    }
    FUZZ_CHECK(got == expected, "%s reads as %d, atoi as %d", what, got, expected);
}

void checkCut(std::string_view source, size_t maxBytes) {
    std::unique_ptr<char[]> out(new char[maxBytes + 1]);
    std::memset(out.get(), 'U', maxBytes + 1);
    copyShiftJisCut(out.get(), source, maxBytes);
    const void* nul = std::memchr(out.get(), '\0', maxBytes + 1);
    FUZZ_CHECK(nul != nullptr, "a cut to %zu bytes is not terminated", maxBytes);
    const size_t n = static_cast<size_t>(static_cast<const char*>(nul) - out.get());
    FUZZ_CHECK(n <= maxBytes, "a cut to %zu bytes keeps %zu", maxBytes, n);
    FUZZ_CHECK(std::memcmp(out.get(), source.data(), n) == 0, "a cut is not a prefix of its text");
    FUZZ_CHECK(fuzz::isCharacterBoundary(source, n), "a cut to %zu bytes ends inside a double-byte character (%zu of %zu)",
               maxBytes, n, source.size());
    const size_t expected = fuzz::longestFittingPrefix(source, maxBytes);
    FUZZ_CHECK(n == expected, "a cut to %zu bytes keeps %zu of %zu, expected %zu", maxBytes, n, source.size(), expected);
    FUZZ_CHECK(shiftJisPrefixLength(source, maxBytes) == expected, "the prefix length to %zu bytes is %zu, expected %zu",
               maxBytes, shiftJisPrefixLength(source, maxBytes), expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the cut's limit; the rest is the slot text, as the
    // store hands it over: at most 199 bytes and without a NUL, though the
    // split and the number reading are tried on every byte.
    if (size == 0) return 0;
    const size_t limits[] = {static_cast<size_t>(kMaxTextBytes), 0, 1, 2, 3, 142, 144};
    const size_t limit = limits[data[0] % (sizeof limits / sizeof limits[0])];
    // A copy of its own size on the heap, so a read past the text is seen.
    std::unique_ptr<char[]> bytes(new char[size - 1]);
    if (size > 1) std::memcpy(bytes.get(), data + 1, size - 1);
    const std::string_view text(bytes.get(), size - 1);

    const SlotTextParts parts = splitSlotText(text);
    FUZZ_CHECK(within(parts.code, text) && within(parts.param, text), "a part of the split lies outside the text");
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        FUZZ_CHECK(parts.code == text && parts.param.empty(), "a text without a comma is not all code");
    } else {
        FUZZ_CHECK(parts.code == text.substr(0, comma) && parts.param == text.substr(comma + 1),
                   "the split is not at the first comma (byte %zu)", comma);
    }

    checkNumber("the whole text", text);
    checkNumber("the code", parts.code);
    if (!parts.param.empty()) checkNumber("the parameter", parts.param);

    // The parameter as the load keeps it, and the text cut to the chosen limit.
    const std::string_view param = parts.param.substr(0, parts.param.find('\0'));
    ActionSlot slot;
    std::memset(slot.param, 'U', sizeof slot.param);
    copyShiftJisCut(slot.param, param, kMaxTextBytes);
    const void* nul = std::memchr(slot.param, '\0', sizeof slot.param);
    FUZZ_CHECK(nul != nullptr, "a parameter is not terminated in its field");
    const size_t kept = std::strlen(slot.param);
    FUZZ_CHECK(kept <= static_cast<size_t>(kMaxTextBytes), "a parameter of %zu bytes", kept);
    FUZZ_CHECK(fuzz::isCharacterBoundary(param, kept) && kept == fuzz::longestFittingPrefix(param, kMaxTextBytes),
               "a parameter keeps %zu of %zu bytes, not cut at the last character that fits", kept, param.size());
    checkCut(text.substr(0, text.find('\0')), limit);
    return 0;
}
