/*
 * Checks the text helpers at their limits: number parsing, cutting Shift-JIS text at a byte count,
 * and a builder that writes into a caller's fixed buffer. The builder's calls chain, and its text
 * and length are compared after each stage.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "text/decimal.h"
#include "text/shift_jis.h"
#include "text/text_builder.h"

namespace orbiton {
namespace {

// Parsing skips leading white space, takes one sign and stops at the first non-digit, so "- 4"
// yields 0. Values beyond 32 bits stick at the nearest limit instead of wrapping.
TEST(Text, ParseDecimalFollowsAtoiAndSaturates) {
    struct Case { const char* text; int32_t value; };
    const Case cases[] = {
        {"0", 0}, {"12ms", 12}, {" 7", 7}, {"\t\n\v\f\r 9", 9}, {"abc", 0}, {"", 0}, {"+5", 5},
        {"-42", -42}, {"- 4", 0}, {"1000", 1000}, {"2147483647", 2147483647},
        {"2147483648", 2147483647}, {"99999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-99999999999999", -2147483647 - 1}, {"3.9", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, CutNeverSplitsADoubleByteCharacter) {
    // "あ" is two bytes in Shift-JIS, "ｱ" one.
    const std::string text = std::string(142, 'a') + "あ";
    // Byte 143 would be the first half of the last character, so the cut falls back to 142; at 144
    // the whole character fits.
    EXPECT_EQ(shiftJisPrefixLength(text, 143), 142u);
    EXPECT_EQ(shiftJisPrefixLength(text, 144), 144u);
    EXPECT_EQ(shiftJisPrefixLength(std::string(142, 'a') + "ｱｱ", 143), 143u);
    // A trail byte equal to '\' (0x5C) is not mistaken for a character of its own.
    EXPECT_EQ(shiftJisPrefixLength("表表", 3), 2u);
}

TEST(Text, BuilderWritesDecimalsAsPrintfDoes) {
    struct Case { int64_t number; const char* text; };
    // INT64_MIN is the hard case, as its magnitude doesn't fit in int64_t. At 20 characters plus
    // the terminator it still fits the 24-byte buffer.
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {10, "10"}, {143, "143"}, {-2147483647 - 1, "-2147483648"},
        {2147483647, "2147483647"}, {INT64_MAX, "9223372036854775807"}, {INT64_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        char text[24];
        TextBuilder built(text, sizeof text);
        built.addDecimal(c.number);
        EXPECT_STREQ(text, c.text) << c.number;
        EXPECT_EQ(built.length, std::strlen(c.text)) << c.number;
    }
}

TEST(Text, BuilderWritesHexAsPrintfDoes) {
    struct Case { uint64_t number; int minDigits; const char* text; };
    // minDigits pads with zeros but never shortens: the 12-digit value keeps all its digits with a
    // minimum of 8.
    const Case cases[] = {
        {0, 0, "0"}, {0, 8, "00000000"}, {0x103, 8, "00000103"}, {0xABCDEF, 2, "abcdef"},
        {0x12345678, 8, "12345678"}, {0x7FF612345678, 8, "7ff612345678"}, {UINT64_MAX, 8, "ffffffffffffffff"},
    };
    for (const Case& c : cases) {
        char text[24];
        EXPECT_STREQ(TextBuilder(text, sizeof text).addHex(c.number, c.minDigits).out, c.text) << c.text;
    }
}

TEST(Text, BuilderCutsAtTheBufferAndAlwaysTerminates) {
    char text[8];
    std::memset(text, 'x', sizeof text);
    TextBuilder built(text, sizeof text);
    EXPECT_STREQ(text, "");  // terminated before anything is added
    // "play " and "wa" fill the 7 usable bytes of 8, so the third piece is dropped entirely.
    built.add("play ").add("wa").add(" from 0");
    EXPECT_STREQ(text, "play wa");
    EXPECT_EQ(built.length, 7u);
    built.add("more").addDecimal(42);  // nothing fits any more
    EXPECT_STREQ(text, "play wa");

    char small[4];
    // Three characters fit beside the terminator: the sign and the leading digits are kept, the
    // tail is lost.
    EXPECT_STREQ(TextBuilder(small, sizeof small).addDecimal(-12345).out, "-12");
    char one[1] = {'x'};
    EXPECT_EQ(TextBuilder(one, sizeof one).add("abc").length, 0u);
    EXPECT_EQ(one[0], '\0');
}

}  // namespace
}  // namespace orbiton
