/*
 * Checks the writer and reader of registry text files in both directions. Trees of keys and values
 * go through the writer and are compared with the exact text; the text then goes through the
 * reader into a collecting sink and must give the same tree. Strings are CP932 bytes, whose
 * double-byte characters may contain the backslash byte, so many cases turn on character
 * boundaries. Faulty files must give one error with its line and leave the sink untouched. UTF-16
 * files pass through a converter that the caller supplies, and random trees close the circle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "settings/reg_file.h"
#include "support/reg_file_sinks.h"

namespace orbiton::regfile {
namespace {

// CP932 characters whose trail byte is 0x5C, the backslash.
const std::string kHyo = "\x95\x5C";  // 表
// Code that looked for backslashes byte by byte would take the second byte of such a character for
// an escape or for a key separator. These characters are used wherever that mistake would show.
const std::string kSo = "\x83\x5C";   // ソ
const std::string kNou = "\x94\x5C";  // 能

using testing::StoredValue;
using Tree = testing::StoredTree;
using Collected = testing::CollectingSink;

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. After a failure
// the text so far is still returned and the caller's comparison fails too.
std::string written(const Tree& tree) {
    std::string text;
    EXPECT_TRUE(testing::writeTree(tree, text));
    return text;
}

// A converter for the tests' Unicode files: ASCII and the three
// characters above.
size_t oneToCp932(char16_t wide, char bytes[2]) {
    std::string cp932;
    // One byte that keeps its value, since these codes are the same in both encodings here.
    if (wide < 0x80) {
        cp932 = std::string(1, static_cast<char>(wide));
    } else if (wide == u'\u8868') {
        cp932 = kHyo;
    } else if (wide == u'\u30BD') {
        cp932 = kSo;
    } else if (wide == u'\u80FD') {
        cp932 = kNou;
    } else {
        // Zero says that the character has no CP932 form; the reader's error for U+00E9 depends on
        // it.
        return 0;
    }
    // At most two bytes are copied, which is what the caller's buffer holds.
    std::memcpy(bytes, cp932.data(), cp932.size());
    return cp932.size();
}

// Has the shape of the converter that read() takes. The last parameter is the caller's context,
// which is not needed here and is passed as null.
size_t testToCp932(const char16_t* wide, size_t count, char* out, size_t capacity, void*) {
    return testing::convertEach(wide, count, out, capacity, oneToCp932);
}

// What one read gave. The error is meaningful when ok is false; got also counts the calls made to
// the sink, so a test can see that a refused file has delivered nothing.
struct ReadResult {
    bool ok;
    Collected got;
    Error error;
};

ReadResult readText(const std::string& text) {
    ReadResult r;
    // The size is passed with the pointer, so NULs inside the text reach the reader and do not end
    // it. The converter is offered for every file, REGEDIT4 ones included.
    r.ok = read(reinterpret_cast<const uint8_t*>(text.data()), text.size(), testToCp932, nullptr, r.got, r.error);
    return r;
}

// REG_SZ data is stored with its closing NUL. The one-character string is spelled out because
// adding the literal "\0" would add nothing: as a C string it is empty.
std::string sz(const std::string& text) { return text + std::string(1, '\0'); }
// Registry dwords are stored low byte first: 0x1e becomes the bytes 1E 00 00 00.
std::string dword(uint32_t d) {
    return std::string{static_cast<char>(d & 0xFF), static_cast<char>(d >> 8 & 0xFF), static_cast<char>(d >> 16 & 0xFF),
                       static_cast<char>(d >> 24 & 0xFF)};
}

const std::string kHead = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORBITON]\r\n";

// ---- one value a case: its line, and the same value read back -------------

struct ValueCase {
    const char* what;
    // The raw name, without escapes; empty for the key's default value, which is written as @.
    std::string name;
    StoredValue value;
    std::string line;  // without its CRLF
};

TEST(RegFileTest, EachValueIsWrittenAsRegeditWritesItAndReadsBackTheSame) {
    // The short forms are used only when they lose nothing. A REG_SZ is quoted if it ends in a
    // NUL, has no other NUL and no line end, and holds whole characters; a dword needs exactly
    // four bytes. Otherwise the bytes go out as hex with the type in brackets: the text "ab"
    // without its NUL becomes hex(1):61,62, and a dword of three bytes hex(4):01,02,03. Binary
    // data has the plain hex: form.
    const std::vector<ValueCase> cases = {
        {"plain text", "Name", {1, sz("notepad.exe")}, "\"Name\"=\"notepad.exe\""},
        {"backslash and quote escaped", "a\\b\"c", {1, sz("C:\\x \"y\"")}, "\"a\\\\b\\\"c\"=\"C:\\\\x \\\"y\\\"\""},
        {"a lone backslash at the end", "p", {1, sz("C:\\")}, "\"p\"=\"C:\\\\\""},
        {"0x5C trail bytes are not escaped", kSo + "\\" + kHyo, {1, sz(kNou + kHyo + "\\" + kSo)},
         "\"" + kSo + "\\\\" + kHyo + "\"=\"" + kNou + kHyo + "\\\\" + kSo + "\""},
        {"half-width katakana single bytes", "k", {1, sz("\xB1\xB2\xDF")}, "\"k\"=\"\xB1\xB2\xDF\""},
        {"empty text", "e", {1, sz("")}, "\"e\"=\"\""},
        {"the default value", "", {1, sz("x")}, "@=\"x\""},
        {"an empty default value", "", {1, sz("")}, "@=\"\""},
        {"a dword", "d", {4, dword(0x1e)}, "\"d\"=dword:0000001e"},
        {"the largest dword", "d", {4, dword(0xFFFFFFFFu)}, "\"d\"=dword:ffffffff"},
        {"binary", "b", {3, std::string("\x00\x01\xFF", 3)}, "\"b\"=hex:00,01,ff"},
        {"empty binary", "b", {3, ""}, "\"b\"=hex:"},
        {"REG_NONE", "n", {0, "\x7F"}, "\"n\"=hex(0):7f"},
        {"a multi-string", "m", {7, std::string("a\0\0", 3)}, "\"m\"=hex(7):61,00,00"},
        {"a type above nine in hex", "t", {0x1234abcd, "\x10"}, "\"t\"=hex(1234abcd):10"},
        {"a dword of three bytes", "d", {4, "\x01\x02\x03"}, "\"d\"=hex(4):01,02,03"},
        {"a REG_SZ without its NUL", "s", {1, "ab"}, "\"s\"=hex(1):61,62"},
        {"an empty REG_SZ", "s", {1, ""}, "\"s\"=hex(1):"},
        {"a REG_SZ with a NUL inside", "s", {1, std::string("a\0b\0", 4)}, "\"s\"=hex(1):61,00,62,00"},
        {"a REG_SZ with a line end", "s", {1, sz("a\r\nb")}, "\"s\"=hex(1):61,0d,0a,62,00"},
        {"a REG_SZ cut inside a double-byte character", "s", {1, sz("a\x95")}, "\"s\"=hex(1):61,95,00"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty path is the root key itself.
        const Tree tree = {{"", {{c.name, c.value}}}};
        const std::string text = written(tree);
        // Compared before reading back, since a writer and a reader that shared a mistake would
        // still agree with each other.
        EXPECT_EQ(text, kHead + c.line + "\r\n");
        const ReadResult r = readText(text);
        ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.message;
        EXPECT_EQ(r.got.tree, tree);
    }
}

TEST(RegFileTest, KeysAndValuesComeInCaseInsensitiveOrderAKeyBeforeItsSubkeys) {
    // Plain byte order would give another result: "Zed" would come before "alpha", as Z is 0x5A
    // and a is 0x61, and "A-" before "a\x", as the hyphen is below the backslash. The default
    // value has an empty name and so comes first. Keys without values still get their section
    // line.
    const Tree tree = {
        {"b", {{"Zed", {1, sz("1")}}, {"alpha", {1, sz("2")}}, {"", {1, sz("3")}}, {"Beta", {4, dword(1)}}}},
        {"A", {}},
        {"a\\x", {}},
        {"A-", {}},
        {"", {}},
    };
    // '-' sorts before every letter but after the separator: A, A\x, A-.
    const std::string expected =
        "REGEDIT4\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\ORBITON]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\ORBITON\\A]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\ORBITON\\a\\x]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\ORBITON\\A-]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\ORBITON\\b]\r\n"
        "@=\"3\"\r\n\"alpha\"=\"2\"\r\n\"Beta\"=dword:00000001\r\n\"Zed\"=\"1\"\r\n";
    EXPECT_EQ(written(tree), expected);
}

TEST(RegFileTest, LongHexListsWrapAsRegeditDoesAndReadBack) {
    std::string bytes;
    // The bytes 0 to 99, so the last one is written as 63, which the check on the last line looks
    // for.
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i);
    const Tree tree = {{"", {{"LongBinaryValueName", {3, bytes}}}}};
    const std::string text = written(tree);
    // Lines are counted from 0: header, blank and key are 0 to 2, the value starts on 3, and its
    // continuations follow from 4.
    size_t start = 0, lines = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        // Every line, the last included, must end in CRLF. The ASSERT also stops the loop, which
        // could not go on from npos.
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        // The limit of 80 includes the continuation backslash at the end of the line.
        EXPECT_LE(line.size(), 80u) << line;
        if (lines > 3) {
            EXPECT_EQ(line.substr(0, 2), "  ") << line;
        }
        // True for every line but the last. From the value's first line on, each of them must end
        // in a backslash, or the reader would take the next line for a new entry.
        if (end + 2 < text.size()) {
            if (lines >= 3) {
                EXPECT_EQ(line.back(), '\\') << line;
            }
        } else {
            EXPECT_EQ(line.substr(line.size() - 2), "63");
        }
        start = end + 2;
        ++lines;
    }
    // At least six lines, which means the value line and two or more continuations, so the
    // wrapping has really been tried.
    EXPECT_GT(lines, 5u);
    const ReadResult r = readText(text);
    ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.message;
    EXPECT_EQ(r.got.tree, tree);
}

TEST(RegFileTest, NamesTheFileCannotCarryAreRefusedBeforeAnythingIsWritten) {
    // The first four are faulty value names: a line end, a NUL, a double-byte character cut in
    // half, and 1025 bytes. The others are faulty key paths: an empty part at the end, the start
    // or the middle, and a line end. Each tree has a single key, which the loop relies on when it
    // looks at begin() only.
    const std::vector<Tree> cases = {
        {{"", {{"a\rb", {1, sz("")}}}}},
        {{"", {{std::string("a\0", 2), {1, sz("")}}}}},
        {{"", {{"a\x95", {1, sz("")}}}}},
        {{"", {{std::string(1025, 'n'), {1, sz("")}}}}},
        {{"a\\", {}}},
        {{"\\a", {}}},
        {{"a\\\\b", {}}},
        {{"a\nb", {}}},
    };
    for (const Tree& tree : cases) {
        // The key is put together by hand so that the sink can be examined after the refusal. The
        // values point at the data inside the tree, which therefore has to outlive the write.
        std::vector<Value> values;
        for (const auto& [name, v] : tree.begin()->second) {
            values.push_back(Value{name, v.type, reinterpret_cast<const uint8_t*>(v.data.data()), v.data.size()});
        }
        const Key key{tree.begin()->first, values.data(), values.size()};
        testing::StringSink sink;
        EXPECT_FALSE(write(&key, 1, sink));
        // Not even the header may be there: the names have to be checked before the first byte
        // goes out.
        EXPECT_EQ(sink.text, "");
    }
    // A 0x5C trail byte is no separator, and 1024 bytes are still a name.
    const Tree good = {{"a" + kHyo, {{std::string(1024, 'n'), {1, sz("")}}}}};
    EXPECT_EQ(readText(written(good)).got.tree, good);
}

// ---- reading -----------------------------------------------------------------

TEST(RegFileTest, ReadsWhatRegeditWritesByHand) {
    // Looser than the writer's own output: bare LF beside CRLF, a comment, spaces around the
    // section and the =, key names in lower case, a short dword with a capital digit, spaces and
    // tabs in the hex list, and no line end after the last value.
    const std::string text =
        "REGEDIT4\n"
        "; a comment\n"
        "\n"
        "  [hkey_current_user\\software\\orbiton\\Slots]  \n"
        "\"S1\" = \"x\"\r\n"
        "@=dword:1F\n"
        "\"B\"=hex:01, 02 ,\\\n"
        "\t  03,\\\r\n"
        "  04\n"
        "\"S1\"=\"y\"";
    const ReadResult r = readText(text);
    ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.message;
    // S1 appears twice and the later value stays. The key comes back relative to the root, in the
    // file's own spelling, and dword:1F is read as hexadecimal, 31.
    const Tree expected = {
        {"Slots", {{"S1", {1, sz("y")}}, {"", {4, dword(0x1f)}}, {"B", {3, "\x01\x02\x03\x04"}}}}};
    EXPECT_EQ(r.got.tree, expected);
}

// A faulty file with the error it must give; the line counts from 1 and the message is compared as
// a whole.
struct BadCase {
    const char* what;
    std::string text;
    uint32_t line;
    const char* message;
};

TEST(RegFileTest, EveryBadFileGivesOneErrorWithItsLineAndNothingElse) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\ORBITON]\r\n";
    // Every case has good keys and values before its fault: none of them
    // may reach the sink.
    const std::string good = "REGEDIT4\r\n\r\n" + key + "\"ok\"=\"1\"\r\n";  // lines 1-4
    const std::vector<BadCase> cases = {
        {"an empty file", "", 1, "not a registry file (empty)"},
        {"no header", "[HKEY_CURRENT_USER\\Software\\ORBITON]\r\n", 1, "not a registry file (no REGEDIT4 header)"},
        {"a Unicode header without its BOM", "Windows Registry Editor Version 5.00\r\n", 1,
         "not a registry file (no REGEDIT4 header)"},
        {"a key elsewhere", good + "[HKEY_LOCAL_MACHINE\\Software\\ORBITON]\r\n", 5,
         "a key outside HKEY_CURRENT_USER\\Software\\ORBITON"},
        {"a key beside the tree", good + "[HKEY_CURRENT_USER\\Software\\ORBITONX]\r\n", 5,
         "a key outside HKEY_CURRENT_USER\\Software\\ORBITON"},
        {"a key above the tree", good + "[HKEY_CURRENT_USER\\Software]\r\n", 5,
         "a key outside HKEY_CURRENT_USER\\Software\\ORBITON"},
        {"a key deletion", good + "[-HKEY_CURRENT_USER\\Software\\ORBITON\\A]\r\n", 5, "a deletion of a key"},
        {"a value deletion", good + "\"ok\"=-\r\n", 5, "a deletion of a value"},
        {"an empty key part", good + "[HKEY_CURRENT_USER\\Software\\ORBITON\\A\\\\B]\r\n", 5,
         "a key name with an empty part"},
        {"a separator first", good + "[HKEY_CURRENT_USER\\Software\\ORBITON\\\\A]\r\n", 5,
         "a key name with an empty part"},
        {"a trailing separator", good + "[HKEY_CURRENT_USER\\Software\\ORBITON\\]\r\n", 5,
         "a key name with an empty part"},
        {"an unclosed section", good + "[HKEY_CURRENT_USER\\Software\\ORBITON\r\n", 5,
         "a section without its closing ]"},
        {"text after a section", good + "[HKEY_CURRENT_USER\\Software\\ORBITON] x\r\n", 5, "text after a section's ]"},
        {"a value before any key", "REGEDIT4\r\n\r\n\"a\"=\"b\"\r\n", 3, "a value before any key"},
        {"an unterminated string", good + "\"a\"=\"b\r\n", 5, "a string without its closing quote"},
        {"an unterminated name", good + "\"a=\"b\"\r\n", 5, "expected = after the value name"},
        {"an escape at the line end", good + "\"a\"=\"b\\\r\n", 5, "a string without its closing quote"},
        {"a bad escape", good + "\"a\"=\"\\n\"\r\n", 5, "a bad escape (only \\\\ and \\\" are known)"},
        {"text after a string", good + "\"a\"=\"b\" c\r\n", 5, "text after a string's closing quote"},
        {"no =", good + "\"a\" \"b\"\r\n", 5, "expected = after the value name"},
        {"an unknown type", good + "\"a\"=qword:1\r\n", 5, "an unknown kind of value"},
        {"a dword too long", good + "\"a\"=dword:123456789\r\n", 5, "a dword of more than 8 digits"},
        {"a dword empty", good + "\"a\"=dword:\r\n", 5, "an invalid dword"},
        {"a dword with text after", good + "\"a\"=dword:1g\r\n", 5, "an invalid dword"},
        {"a hex digit missing", good + "\"a\"=hex:1,02\r\n", 5, "an invalid hex list (two digits a byte)"},
        {"a bad hex digit", good + "\"a\"=hex:0g\r\n", 5, "an invalid hex list (two digits a byte)"},
        {"a hex list ending in a comma", good + "\"a\"=hex:01,\r\n", 5, "an invalid hex list (a comma at its end)"},
        {"hex bytes without a comma", good + "\"a\"=hex:01 02\r\n", 5, "an invalid hex list"},
        {"a bad hex(N)", good + "\"a\"=hex(z):01\r\n", 5, "an invalid hex(N) type"},
        {"a hex(N) without its colon", good + "\"a\"=hex(2)01\r\n", 5, "an invalid hex(N) type"},
        {"a bad continuation line", good + "\"a\"=hex:01,\\\r\n  02,zz\r\n", 6, "an invalid hex list"},
        {"text after a continuation", good + "\"a\"=hex:01,\\ 02\r\n", 5, "text after a continuation \\"},
        {"a continuation past the end", good + "\"a\"=hex:01,\\\r\n", 5, "a hex list continued past the end of the file"},
        {"an empty continuation line", good + "\"a\"=hex:01,\\\r\n\r\n", 6, "an invalid hex list (a comma at its end)"},
        {"an overlong line", good + "\"a\"=\"" + std::string(4092, 'x') + "\"\r\n", 5, "line longer than 4096 bytes"},
        {"a double-byte character cut by the end of the file", good + "\"a\"=\"x\x95", 5,
         "a double-byte character cut by the end of the file"},
        {"a double-byte character cut by the line end", good + "\"a\"=\"x\x95\r\n", 5,
         "a double-byte character cut by the line end"},
        {"a double-byte character eating the quote", good + "\"a\"=\"x\x95\"\r\n", 5, "an invalid double-byte character"},
        {"a key cut by the end of the file", good + "[HKEY_CURRENT_USER\\Software\\ORBITON\\\x95]", 5,
         "a double-byte character cut by the end of the file"},
        {"a NUL in a string", good + std::string("\"a\"=\"\0\"\r\n", 8), 5, "a NUL or CR inside a string"},
        {"a CR in a string", good + "\"a\"=\"\r\"\r\n", 5, "a NUL or CR inside a string"},
        {"a line that is nothing", good + "name=value\r\n", 5, "not a section, a value or a comment"},
        {"a value over 16384 bytes", good + "\"a\"=hex:" + [] {
             std::string s;
             for (int i = 0; i < 16385; ++i) s += i % 1000 == 999 ? "00,\\\r\n" : "00,";
             // Drops the last comma, which would be a fault of its own and could hide the one
             // meant.
             s.pop_back();
             return s;
         }() + "\r\n",
         21, "a value longer than 16384 bytes"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = readText(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.line, c.line);
        EXPECT_STREQ(r.error.message, c.message);
        // The good key and value would have counted as operations, so zero shows that the file is
        // checked to its end before the sink gets anything.
        EXPECT_EQ(r.got.operations, 0u);
    }
    // The longest line is still read.
    const ReadResult longest = readText(good + "\"a\"=\"" + std::string(4090, 'x') + "\"\r\n");
    // The quotes, the name and the = take 6 bytes, so 4090 letters make a line of exactly 4096.
    // The overlong case above has 4092 and so 4098 bytes.
    EXPECT_TRUE(longest.ok) << longest.error.message;
}

// ---- regedit's Unicode export --------------------------------------------------

std::string utf16(const std::u16string& text) {
    // The byte order mark FF FE, by which the reader can tell the file from a REGEDIT4 one; the
    // units follow low byte first.
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

TEST(RegFileTest, ReadsRegeditsUnicodeExportAsCp932) {
    // The string value puts an escape right behind a double-byte character. In CP932 the bytes
    // there are 94 5C 5C 22: the first 5C belongs to the character and the second is the escape
    // for the quote.
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_CURRENT_USER\\Software\\ORBITON\\\u8868]\r\n"
        u"\"\u30BD\"=\"a\\\\\u80FD\\\"\"\r\n"
        u"\"d\"=dword:00000002\r\n"
        u"\"m\"=hex(7):61,00,00,00,00,00\r\n";
    const ReadResult r = readText(utf16(text));
    ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.message;
    // Strings become CP932; hex data stays the bytes it was (UTF-16 here).
    const Tree expected = {{kHyo,
                            {{kSo, {1, sz("a\\" + kNou + "\"")}},
                             {"d", {4, dword(2)}},
                             {"m", {7, std::string("a\0\0\0\0\0", 6)}}}}};
    EXPECT_EQ(r.got.tree, expected);

    // The header must suit the encoding: REGEDIT4 is refused in UTF-16, just as the other header
    // is without its mark. The line limit counts characters here, and the comment line has 4097
    // with its "; " in front. A single byte left over is reported on the line where it stands.
    const std::vector<BadCase> cases = {
        {"a REGEDIT4 header in UTF-16", utf16(u"REGEDIT4\r\n"), 1,
         "not a registry file (no Windows Registry Editor Version 5.00 header)"},
        {"a character with no CP932 form", utf16(u"Windows Registry Editor Version 5.00\r\n\u00E9\r\n"), 2,
         "a character with no CP932 form"},
        {"an odd byte at the end", utf16(u"Windows Registry Editor Version 5.00\r\n") + "x", 2,
         "a Unicode file of an odd number of bytes"},
        {"a key elsewhere", utf16(u"Windows Registry Editor Version 5.00\r\n[HKEY_CLASSES_ROOT\\x]"), 2,
         "a key outside HKEY_CURRENT_USER\\Software\\ORBITON"},
        {"an overlong line",
         utf16(u"Windows Registry Editor Version 5.00\r\n; " + std::u16string(4095, u'x') + u"\r\n"), 2,
         "line longer than 4096 characters"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult bad = readText(c.text);
        EXPECT_FALSE(bad.ok);
        EXPECT_EQ(bad.error.line, c.line);
        EXPECT_STREQ(bad.error.message, c.message);
        EXPECT_EQ(bad.got.operations, 0u);
    }
    // Without a converter a Unicode file is refused, not misread.
    Collected sink;
    Error error;
    const std::string bytes = utf16(text);
    // The same bytes were read without an error above, so the missing converter is the only reason
    // for this refusal.
    EXPECT_FALSE(read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr, nullptr, sink, error));
    EXPECT_EQ(sink.operations, 0u);
}

// ---- the round trip ------------------------------------------------------------

// Random trees of names and data made of the bytes that matter: escapes,
// double-byte characters with 0x5C trail bytes, half-width katakana,
// spaces, and for data also line ends and NULs.
TEST(RegFileTest, ReadingWhatWasWrittenGivesTheSameTreeAndTheSameText) {
    // A fixed seed, and the engine's numbers are laid down by the C++ standard, so a failing round
    // comes back on each run. The remainders below keep that property, which the standard
    // distributions would not promise across libraries.
    std::mt19937 random(19);
    // Whole characters without NULs or line ends, so that the writer accepts any name built from
    // them. The semicolon and the bracket would start a comment or a section if they stood outside
    // the quotes. Letters come in one case each, so no two names differ by case alone.
    const std::vector<std::string> namePieces = {"a", "Z", "\\", "\"", " ", kHyo, kSo, "\x81\x40", "\xB1", "0", ";", "["};
    // The lone 0x95, the NUL and the line ends are here on purpose: they make many strings unfit
    // for quotes and send them through the hex form.
    const std::vector<std::string> dataPieces = {"a", "\\", "\"", kNou, "\xDF", "\r", "\n", std::string(1, '\0'), "\x95", "="};
    // Joins from none up to the given number of pieces, so empty names and empty data occur too.
    auto pick = [&](const std::vector<std::string>& pieces, int most) {
        std::string s;
        const int n = static_cast<int>(random() % (most + 1));
        for (int i = 0; i < n; ++i) s += pieces[random() % pieces.size()];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        Tree tree;
        // From 0 to 3 keys; an empty tree has to survive the trip as well.
        const int keyCount = static_cast<int>(random() % 4);
        for (int k = 0; k < keyCount; ++k) {
            std::string path;
            // A depth of 0 leaves the path empty, which is the root key.
            const int depth = static_cast<int>(random() % 3);
            for (int d = 0; d < depth; ++d) {
                std::string part;
                do {
                    // Drawn again while the part is empty or contains a backslash, as both would
                    // change the path's structure. The search goes by bytes, so parts with kHyo or
                    // kSo are drawn again as well; in this test those characters reach value
                    // names, but not key names.
                    part = pick(namePieces, 3);
                } while (part.empty() || part.find('\\') != std::string::npos);
                path += (d ? "\\" : "") + part;
            }
            // A path drawn twice gives the same entry, so its values are added to those already
            // there.
            auto& values = tree[path];
            const int valueCount = static_cast<int>(random() % 4);
            for (int v = 0; v < valueCount; ++v) {
                // Type 1 fills three of the eight places because it has the most ways of being
                // written; 0x20 stands for types without a form of their own.
                const uint32_t types[] = {1, 1, 1, 3, 4, 7, 0, 0x20};
                const uint32_t type = types[random() % 8];
                std::string data = pick(dataPieces, 40);
                // Three in four strings get their closing NUL and may be quoted if their bytes
                // allow it; the rest mostly have to go out as hex(1). The next line does much the
                // same for dwords, with half of them given exactly four bytes.
                if (type == 1 && random() % 4 != 0) data = sz(data);
                if (type == 4 && random() % 2 == 0) data = dword(random());
                values[pick(namePieces, 4)] = StoredValue{type, data};
            }
        }
        const std::string text = written(tree);
        const ReadResult r = readText(text);
        ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.message << "\n" << text;
        EXPECT_EQ(r.got.tree, tree) << text;
        // The second writing must match byte for byte, so the text depends on the content of the
        // tree alone and saving again what was loaded changes nothing.
        EXPECT_EQ(written(r.got.tree), text);
    }
}

}  // namespace
}  // namespace orbiton::regfile
