// The registry file reader over any bytes, and the writer over what it
// reads.
//
// Read or not, nothing may go wrong in the sanitizers' eyes. A file that is
// refused names a line of the file and a message, and the sink has seen
// nothing. A file that is read gives a tree the writer must write (every
// line at most kMaxLineBytes bytes, CRLF line ends), whose text must read
// back to the same tree and write again to the same bytes.
//
// Unicode files are read through a converter of this target's own: ASCII
// as it is, U+FF61..U+FF9F as the half-width katakana bytes, U+9500..U+95FF
// as the double-byte character 0x95 and the low byte (refused where that is
// no trail byte), anything else refused.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "settings/reg_file.h"
#include "support/reg_file_sinks.h"

using namespace orbiton::regfile;

namespace {

using orbiton::testing::StoredTree;

// Every value within the limit, and after its key.
struct Collected final : orbiton::testing::CollectingSink {
    void value(std::string_view path, const Value& v) override {
        FUZZ_CHECK(v.size <= kMaxValueBytes, "a value of %zu bytes", v.size);
        FUZZ_CHECK(tree.count(std::string(path)) == 1, "a value before its key");
        CollectingSink::value(path, v);
    }
};

size_t oneToCp932(char16_t u, char bytes[2]) {
    if (u < 0x80) {
        bytes[0] = static_cast<char>(u);
        return 1;
    }
    if (u >= 0xFF61 && u <= 0xFF9F) {
        bytes[0] = static_cast<char>(u - 0xFF61 + 0xA1);
        return 1;
    }
    if (u >= 0x9500 && u <= 0x95FF) {
        const unsigned char trail = static_cast<unsigned char>(u & 0xFF);
        if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) return 0;
        bytes[0] = static_cast<char>(0x95);
        bytes[1] = static_cast<char>(trail);
        return 2;
    }
    return 0;
}

size_t toCp932(const char16_t* wide, size_t count, char* out, size_t capacity, void*) {
    return orbiton::testing::convertEach(wide, count, out, capacity, oneToCp932);
}

std::string written(const StoredTree& tree) {
    std::string text;
    FUZZ_CHECK(orbiton::testing::writeTree(tree, text), "a tree that was read is not written");
    return text;
}

void checkLines(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos, "a written text not ending in CRLF");
        FUZZ_CHECK(end - at <= kMaxLineBytes, "a written line of %zu bytes", end - at);
        FUZZ_CHECK(std::memchr(text.data() + at, '\n', end - at) == nullptr, "a bare LF written");
        at = end + 2;
    }
}

Collected readOrAbort(const std::string& text) {
    Collected got;
    Error error;
    const bool ok = read(reinterpret_cast<const uint8_t*>(text.data()), text.size(), toCp932, nullptr, got, error);
    FUZZ_CHECK(ok, "the written text is refused at line %u: %s", error.line, error.message);
    return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Collected got;
    Error error;
    if (!read(data, size, toCp932, nullptr, got, error)) {
        FUZZ_CHECK(got.operations == 0, "a refused file reached the sink %zu times", got.operations);
        FUZZ_CHECK(error.message[0] != '\0', "a refusal without a message");
        FUZZ_CHECK(std::memchr(error.message, '\0', kMessageCapacity) != nullptr, "an unterminated message");
        // Lines: LF-ended, a Unicode file's counted in code units pairs.
        const size_t lines = 1 + static_cast<size_t>(std::count(data, data + size, '\n'));
        FUZZ_CHECK(error.line >= 1 && error.line <= lines, "error line %u of %zu", error.line, lines);
        return 0;
    }
    const std::string text = written(got.tree);
    checkLines(text);
    const Collected again = readOrAbort(text);
    FUZZ_CHECK(again.tree == got.tree, "the written text reads to another tree");
    FUZZ_CHECK(written(again.tree) == text, "the text is not written the same again");
    return 0;
}
