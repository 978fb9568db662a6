/*
 * Turns settings into the text of a registry file and such a text back into settings. Writing
 * checks the whole input before the first byte goes out, then picks keys and values in sorted
 * order and sends them through a small buffer to the sink. Reading runs one parser twice over the
 * same bytes: the first pass has no sink and just looks for faults, the second reports keys and
 * values, so a faulty file reports nothing to the sink. Both sides share the double-byte rules,
 * under which a 0x5C trail byte is part of a character and neither an escape nor a separator.
 */
#include "settings/reg_file.h"

#include <cstring>

#include "text/shift_jis.h"

namespace orbiton::regfile {

namespace {

// Names and key paths (below the root) are at most this many bytes: the
// registry's own limits are smaller, and any line the writer makes of them
// stays within kMaxLineBytes.
constexpr size_t kMaxNameBytes = 1024;
// The column after which the writer wraps a hex list, as regedit does.
constexpr size_t kWrapColumn = 76;

// The reader compares its whole first line with one of these, case included, so a trailing space
// there is refused too. The writer puts out the REGEDIT4 form alone.
constexpr std::string_view kRegedit4 = "REGEDIT4";
constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";

// The trail range holds 0x5C, the backslash, and 0x5D, the closing bracket, but neither the quote
// (0x22) nor LF. This is why scans for a backslash must step over whole characters, while a search
// for LF may go byte by byte.
bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Folds A to Z alone, without the locale, so that bytes of double-byte characters stay as they
// are. Callers must still keep it away from trail bytes, which can have the value of a letter.
unsigned char folded(unsigned char b) { return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b - 'A' + 'a') : b; }

// Whether text is a CP932 text the file can carry inside quotes or a
// section: whole double-byte characters, no NUL, CR or LF.
bool isCarriedText(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == 0 || p[i] == '\r' || p[i] == '\n') return false;
        if (isShiftJisLeadByte(p[i])) {
            // A lead byte left alone at the end would be paired with the closing quote when read
            // back, and the reader would refuse the line.
            if (i + 1 >= n || !isTrailByte(p[i + 1])) return false;
            ++i;
        }
    }
    return true;
}

bool isCarriedText(std::string_view s) { return isCarriedText(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// Case-insensitive order of names (ASCII letters outside double-byte
// characters folded); in keys, the separator sorts before every other byte
// so that a key comes right before its subkeys. Names equal but for case
// are then ordered by their bytes.
int compareNames(std::string_view a, std::string_view b, bool path) {
    // One flag serves both names: the loop returns at the first difference, so up to here both
    // hold the same characters and their trail bytes fall at the same places.
    bool trail = false;
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        const bool inTrail = trail;
        trail = !trail && isShiftJisLeadByte(x);
        if (!inTrail) {
            x = folded(x);
            y = folded(y);
            if (path) {
                // Zero is free for this, as the writer has refused paths with a NUL. Without it
                // "A-B" would come between "A" and "A\B", since '-' (0x2D) is below the backslash
                // (0x5C).
                if (x == '\\') x = 0;
                if (y == '\\') y = 0;
            }
        }
        if (x != y) return x < y ? -1 : 1;
    }
    // With equal beginnings the shorter name is first: a key before its subkeys, and the unnamed
    // value before every named one.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // The test of n keeps memcmp away from the null data() an empty view may have.
    const int raw = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

// Whether element i comes before element j; the index breaks any tie, so
// the order is total.
bool keyBefore(const Key* keys, size_t i, size_t j) {
    const int c = compareNames(keys[i].path, keys[j].path, true);
    return c < 0 || (c == 0 && i < j);
}
bool valueBefore(const Value* values, size_t i, size_t j) {
    const int c = compareNames(values[i].name, values[j].name, false);
    return c < 0 || (c == 0 && i < j);
}

// The next element after previous (none: SIZE_MAX) in the order, or
// SIZE_MAX after the last: a selection that needs no room to sort in.
template <typename Before>
size_t nextInOrder(size_t count, size_t previous, Before before) {
    // One linear scan per element, so a full walk costs about the square of count in comparisons.
    // For names C, A, B the calls return 1, 2, 0 and then SIZE_MAX.
    size_t best = SIZE_MAX;
    for (size_t i = 0; i < count; ++i) {
        // Passes over what was already given out, previous included. The order must have no ties:
        // an element equal to previous would be skipped here and lost, which is why the before
        // functions fall back to the index.
        if (previous != SIZE_MAX && !before(previous, i)) continue;
        if (best == SIZE_MAX || before(i, best)) best = i;
    }
    return best;
}

// ---- writing ----------------------------------------------------------------

struct Out {
    explicit Out(ByteSink& to) : sink(to) {}

    ByteSink& sink;
    // Once a write to the sink fails this stays false, and the later output is dropped. Callers
    // can go on writing and look at it once, at the end.
    bool ok = true;
    // Bytes put out since the last line end; the wrapping of hex lists depends on it.
    size_t column = 0;
    char buffer[512];
    size_t used = 0;

    // Empties the buffer even after a failure, so that byte() has room again and cannot run past
    // its end. What is still buffered reaches the sink through a last call, which write makes.
    void flush() {
        if (ok && used > 0) ok = sink.write(buffer, used);
        used = 0;
    }
    void byte(char c) {
        if (used == sizeof buffer) flush();
        buffer[used++] = c;
        ++column;
    }
    void text(std::string_view s) {
        for (char c : s) byte(c);
    }
    // The reset comes after the two bytes, as byte() counts them into the column as well.
    void lineEnd() {
        byte('\r');
        byte('\n');
        column = 0;
    }
    void hexByte(uint8_t b) {
        static const char kDigits[] = "0123456789abcdef";
        byte(kDigits[b >> 4]);
        byte(kDigits[b & 15]);
    }
    // With allDigits the number has eight digits, as a dword is written; without it leading zeros
    // are left out but the last digit stays, so 0x1A gives "1a" and 0 gives "0".
    void hex32(uint32_t v, bool allDigits) {
        bool started = allDigits;
        for (int shift = 28; shift >= 0; shift -= 4) {
            const unsigned d = (v >> shift) & 15;
            if (d != 0 || shift == 0) started = true;
            if (started) byte("0123456789abcdef"[d]);
        }
    }
    void quoted(const uint8_t* p, size_t n) {
        byte('"');
        for (size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(p[i]);
            if (isShiftJisLeadByte(p[i]) && i + 1 < n) {
                // A double-byte character goes as it is: its trail byte
                // may be 0x5C and is no backslash.
                byte(c);
                byte(static_cast<char>(p[++i]));
                continue;
            }
            if (c == '\\' || c == '"') byte('\\');
            byte(c);
        }
        byte('"');
    }
    void quoted(std::string_view s) { quoted(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
};

// Counts what Out::quoted puts between its quotes, and must follow the same rules as that method:
// a"b counts 4, while a 0x5C trail byte adds nothing. If the two differ, the line limit in
// writableAsString no longer holds.
size_t escapedLength(const uint8_t* p, size_t n) {
    size_t length = n;
    for (size_t i = 0; i < n; ++i) {
        if (isShiftJisLeadByte(p[i]) && i + 1 < n) {
            ++i;
        } else if (p[i] == '\\' || p[i] == '"') {
            ++length;
        }
    }
    return length;
}

// The quoted form can stand for a string only when its one NUL is the last byte, because the
// reader adds exactly that one. Strings without it, with a NUL or line break inside, with broken
// characters or too long for a line go out as hex, which keeps their bytes.
bool writableAsString(const Value& v) {
    if (v.type != kRegSz || v.size == 0 || v.data[v.size - 1] != 0) return false;
    if (!isCarriedText(v.data, v.size - 1)) return false;
    // Two quotes and the name, '=', two quotes and the data: a value ab holding c gives 2 + 2 + 1
    // + 2 + 1 = 8, the length of "ab"="c". The final NUL is not written and not counted.
    const size_t line = 2 + escapedLength(reinterpret_cast<const uint8_t*>(v.name.data()), v.name.size()) + 1 +
                        2 + escapedLength(v.data, v.size - 1);
    return line <= kMaxLineBytes;
}

// Relies on the checks write has made of name, size and data. A form that does not fit the data
// falls through to hex with the type's number, so a dword of other than 4 bytes keeps its type and
// its bytes.
void writeValue(Out& out, const Value& v) {
    if (v.name.empty()) {
        out.byte('@');
    } else {
        out.quoted(v.name);
    }
    out.byte('=');
    if (writableAsString(v)) {
        out.quoted(v.data, v.size - 1);
    } else if (v.type == kRegDword && v.size == 4) {
        // The data holds the lowest byte first: 10 00 00 00 is written as dword:00000010.
        // valueLine splits the number the same way round.
        const uint32_t d = static_cast<uint32_t>(v.data[0]) | static_cast<uint32_t>(v.data[1]) << 8 |
                           static_cast<uint32_t>(v.data[2]) << 16 | static_cast<uint32_t>(v.data[3]) << 24;
        out.text("dword:");
        out.hex32(d, true);
    } else {
        if (v.type == kRegBinary) {
            out.text("hex:");
        } else {
            out.text("hex(");
            out.hex32(v.type, false);
            out.text("):");
        }
        for (size_t i = 0; i < v.size; ++i) {
            out.hexByte(v.data[i]);
            // Leaves before the comma and the wrap, since the reader refuses a list that ends in a
            // comma.
            if (i + 1 == v.size) break;
            out.byte(',');
            // The break comes after a comma, the one place where the reader takes a continuation.
            // A continued line starts with 2 spaces and holds 25 bytes: 2 + 25 * 3 = 77 is the
            // first column past 76.
            if (out.column > kWrapColumn) {
                out.byte('\\');
                out.lineEnd();
                out.text("  ");
            }
        }
    }
    out.lineEnd();
}

// Accepts the paths that section() can read back; the empty one is the root key itself.
bool isWritablePath(std::string_view path) {
    if (path.size() > kMaxNameBytes || !isCarriedText(path)) return false;
    if (path.empty()) return true;
    // No empty component: no separator first, last or twice in a row
    // (a 0x5C trail byte is no separator).
    bool atStart = true;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (isShiftJisLeadByte(c)) {
            // The trail byte is known to exist, because isCarriedText has already refused a path
            // with a cut character.
            ++i;
            atStart = false;
        } else if (c == '\\') {
            if (atStart) return false;
            atStart = true;
        } else {
            atStart = false;
        }
    }
    // Still true here when the path ended with a separator, as in "A\", whose last component is
    // empty.
    return !atStart;
}

}  // namespace

// Input that is refused answers false with nothing sent. A sink that fails also gives false, but
// by then a part of the text may have gone out, so the caller must not take the output as whole.
// Keys of the same path are not merged: each gets its own section, in the order of the array.
bool write(const Key* keys, size_t keyCount, ByteSink& sink) {
    // Everything is checked before the first byte goes out.
    for (size_t k = 0; k < keyCount; ++k) {
        if (!isWritablePath(keys[k].path)) return false;
        for (size_t v = 0; v < keys[k].valueCount; ++v) {
            const Value& value = keys[k].values[v];
            if (value.name.size() > kMaxNameBytes || !isCarriedText(value.name)) return false;
            // Null data is accepted for a size of 0; such a value is written as a hex list with
            // nothing in it, which hexList reads back as empty.
            if (value.size > kMaxValueBytes || (value.size > 0 && value.data == nullptr)) return false;
        }
    }
    Out out(sink);
    out.text(kRegedit4);
    out.lineEnd();
    size_t k = SIZE_MAX;
    while ((k = nextInOrder(keyCount, k, [keys](size_t i, size_t j) { return keyBefore(keys, i, j); })) != SIZE_MAX) {
        const Key& key = keys[k];
        out.lineEnd();
        out.byte('[');
        out.text(kRootKey);
        if (!key.path.empty()) {
            out.byte('\\');
            out.text(key.path);
        }
        out.byte(']');
        out.lineEnd();
        size_t v = SIZE_MAX;
        while ((v = nextInOrder(key.valueCount, v,
                                [&key](size_t i, size_t j) { return valueBefore(key.values, i, j); })) != SIZE_MAX) {
            writeValue(out, key.values[v]);
        }
    }
    // Must come before ok is read: the rest of the buffer goes out here, and this write can fail
    // like the others.
    out.flush();
    return out.ok;
}

// ---- reading ----------------------------------------------------------------

namespace {

// A line's bytes, read from the front. Views are cut by hand, never with
// substr: its range check would bring the exception machinery along.
struct Cursor {
    std::string_view s;
    size_t i = 0;

    bool done() const { return i >= s.size(); }
    // Gives 0 at the end, the same as for a NUL byte in the line. Where the two must be told
    // apart, done() is asked first.
    unsigned char peek() const { return done() ? 0 : static_cast<unsigned char>(s[i]); }
    bool take(char c) {
        if (done() || s[i] != c) return false;
        ++i;
        return true;
    }
    // Ignores the case of ASCII letters and moves the cursor only on a full match, so valueLine
    // can try one prefix after another from the same place.
    bool word(std::string_view w) {
        if (s.size() - i < w.size()) return false;
        for (size_t k = 0; k < w.size(); ++k) {
            if (folded(static_cast<unsigned char>(s[i + k])) != folded(static_cast<unsigned char>(w[k]))) return false;
        }
        i += w.size();
        return true;
    }
    void skipBlanks() {
        while (!done() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool restBlank() {
        skipBlanks();
        return done();
    }
};

// The 0 that peek() gives at the end of a line is no digit either, so the digit loops stop there
// without a test of their own.
int hexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = folded(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Holds the state of one pass and the buffers for one line, key and value. The input bytes are
// borrowed and must outlive it. What sink->key and sink->value receive points into these buffers,
// and later lines overwrite them.
struct Parser {
    Parser(const uint8_t* b, size_t n, WideToCp932 convert, void* convertContext, Error& e)
        : bytes(b), size(n), toCp932(convert), context(convertContext), error(e) {}

    const uint8_t* bytes;
    size_t size;
    WideToCp932 toCp932;
    void* context;
    OperationSink* sink = nullptr;  // null while checking
    Error& error;

    bool unicode = false;
    size_t offset = 0;  // where the next line starts
    uint32_t lineNumber = 0;
    bool lastLine = false;  // the line read last ended with the file, not a line end
    // Points into the file's bytes, or into converted for a Unicode file, where the next call of
    // nextLine overwrites it. Whatever must outlast the line is therefore copied into path, name
    // or data first.
    std::string_view line;

    // One place more than the limit, for the CR of a line that has the full length without it.
    char16_t wide[kMaxLineBytes + 1];
    char converted[2 * kMaxLineBytes];

    // Kept apart from pathLength, because a length of 0 is also the root key, under which values
    // are allowed.
    bool haveKey = false;
    char path[kMaxNameBytes];
    size_t pathLength = 0;
    char name[kMaxNameBytes];
    size_t nameLength = 0;
    uint8_t data[kMaxValueBytes];
    size_t dataLength = 0;

    // Puts back what run() starts from; with the old offset the second pass would find no line at
    // all. The name and data lengths are left, since each value line sets them anew.
    void restart(OperationSink* to) {
        sink = to;
        unicode = false;
        offset = 0;
        lineNumber = 0;
        lastLine = false;
        haveKey = false;
        pathLength = 0;
    }

    // Returns false so that a check can report and leave in one statement. The line is the
    // physical one last read, which in a continued hex list is the continuation. A message too
    // long for the error is cut, with room kept for its NUL.
    bool fail(const char* message) {
        error.line = lineNumber;
        const size_t n = std::strlen(message);
        const size_t kept = n < kMessageCapacity - 1 ? n : kMessageCapacity - 1;
        std::memcpy(error.message, message, kept);
        error.message[kept] = '\0';
        return false;
    }

    // The next physical line, without its line end; false at the end of the
    // file (more set) or on a fault (error set).
    bool nextLine(bool& more) {
        // After a false return this tells the two cases apart: more is false at the plain end of
        // the file and true when a fault was reported.
        more = offset < size;
        if (!more) return false;
        ++lineNumber;
        if (!unicode) {
            const void* lf = std::memchr(bytes + offset, '\n', size - offset);
            const size_t end = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes) : size;
            size_t length = end - offset;
            // Drops a single CR, so files with LF alone and with CR LF both work; a second CR
            // stays in the line.
            if (length > 0 && bytes[offset + length - 1] == '\r') --length;
            if (length > kMaxLineBytes) return fail("line longer than 4096 bytes");
            line = std::string_view(reinterpret_cast<const char*>(bytes + offset), length);
            lastLine = lf == nullptr;
            offset = lf ? end + 1 : size;
            return true;
        }
        size_t units = 0;
        bool sawLineEnd = false;
        while (offset + 1 < size) {
            const char16_t u = static_cast<char16_t>(bytes[offset] | bytes[offset + 1] << 8);
            offset += 2;
            if (u == u'\n') {
                sawLineEnd = true;
                break;
            }
            // Stops before wide overflows, yet lets 4096 characters and a CR through. A line of
            // 4097 characters without a CR passes here and is refused once the CR has been looked
            // for.
            if (units == kMaxLineBytes + 1) return fail("line longer than 4096 characters");
            wide[units++] = u;
        }
        // The loop takes two bytes at a time, so a byte left over without a line end is half a
        // character.
        if (!sawLineEnd && offset < size) return fail("a Unicode file of an odd number of bytes");
        if (units > 0 && wide[units - 1] == u'\r') --units;
        if (units > kMaxLineBytes) return fail("line longer than 4096 characters");
        lastLine = !sawLineEnd;
        size_t n = 0;
        if (units > 0) {
            n = toCp932(wide, units, converted, sizeof converted, context);
            if (n == SIZE_MAX || n > sizeof converted) return fail("a character with no CP932 form");
        }
        line = std::string_view(converted, n);
        return true;
    }

    // A quoted text at the cursor, its escapes undone, into out (capacity
    // bytes); the cursor ends after the closing quote.
    bool quoted(Cursor& c, char* out, size_t capacity, size_t& length, const char* what) {
        length = 0;
        if (!c.take('"')) return fail("expected a quote");
        for (;;) {
            if (c.done()) return fail("a string without its closing quote");
            const unsigned char b = c.peek();
            ++c.i;
            if (b == '"') return true;
            // The same bytes the writer keeps out of quotes. LF needs no test, as nextLine has
            // already cut the lines at it.
            if (b == 0 || b == '\r') return fail("a NUL or CR inside a string");
            char pair[2] = {static_cast<char>(b), 0};
            size_t width = 1;
            // Tested before the backslash, so the pair 0x83 0x5C is copied as one character
            // instead of starting an escape.
            if (isShiftJisLeadByte(b)) {
                if (c.done()) {
                    return fail(lastLine ? "a double-byte character cut by the end of the file"
                                         : "a double-byte character cut by the line end");
                }
                if (!isTrailByte(c.peek())) return fail("an invalid double-byte character");
                pair[1] = static_cast<char>(c.peek());
                ++c.i;
                width = 2;
            } else if (b == '\\') {
                if (c.done()) return fail("a string without its closing quote");
                const unsigned char e = c.peek();
                if (e != '\\' && e != '"') return fail("a bad escape (only \\\\ and \\\" are known)");
                pair[0] = static_cast<char>(e);
                ++c.i;
            }
            // Checks the whole character at once, so that no half of a double-byte one is stored
            // at the edge of the buffer.
            if (length + width > capacity) return fail(what);
            std::memcpy(out + length, pair, width);
            length += width;
        }
    }

    bool section() {
        Cursor c{line};
        c.take('[');
        if (c.take('-')) return fail("a deletion of a key");
        // The last bracket closes the section, so a key name may itself hold one: a name a]b is
        // read whole.
        const size_t close = line.rfind(']');
        if (close == std::string_view::npos || close < c.i) return fail("a section without its closing ]");
        Cursor after{line, close + 1};
        if (!after.restBlank()) return fail("text after a section's ]");
        std::string_view full(line.data() + c.i, close - c.i);
        Cursor k{full};
        if (!k.word(kRootKey)) return fail("a key outside HKEY_CURRENT_USER\\Software\\ORBITON");
        std::string_view rest;
        // After the root's name must come the end or a separator; otherwise a key whose name
        // merely begins with ORBITON would be taken for the root.
        if (!k.done()) {
            if (!k.take('\\')) return fail("a key outside HKEY_CURRENT_USER\\Software\\ORBITON");
            rest = std::string_view(full.data() + k.i, full.size() - k.i);
            if (rest.empty() || rest[0] == '\\') return fail("a key name with an empty part");
        }
        if (rest.size() > kMaxNameBytes) return fail("a key name longer than 1024 bytes");
        for (size_t i = 0; i < rest.size(); ++i) {
            const unsigned char b = static_cast<unsigned char>(rest[i]);
            if (b == 0 || b == '\r') return fail("a NUL or CR inside a key name");
            if (isShiftJisLeadByte(b)) {
                if (i + 1 >= rest.size()) {
                    return fail(lastLine && close + 1 == line.size()
                                    ? "a double-byte character cut by the end of the file"
                                    : "a double-byte character cut in a key name");
                }
                if (!isTrailByte(static_cast<unsigned char>(rest[i + 1]))) return fail("an invalid double-byte character");
                // Steps over the trail byte, so that a 0x5C in it is not taken for a separator by
                // the next test.
                ++i;
            } else if (b == '\\' && (i + 1 == rest.size() || rest[i + 1] == '\\')) {
                return fail("a key name with an empty part");
            }
        }
        // The root's empty view may have a null data(), which memcpy must
        // never see.
        if (!rest.empty()) std::memcpy(path, rest.data(), rest.size());
        pathLength = rest.size();
        haveKey = true;
        // Reported before any value, so a section without values reaches the sink as well.
        if (sink) sink->key(std::string_view(path, pathLength));
        return true;
    }

    // The bytes of a hex list from the cursor on, over continuation lines.
    bool hexList(Cursor c) {
        dataLength = 0;
        c.skipBlanks();
        if (c.done()) return true;  // an empty list
        for (;;) {
            const int high = hexDigit(c.peek());
            if (high < 0) return fail("an invalid hex list");
            ++c.i;
            const int low = hexDigit(c.peek());
            if (low < 0) return fail("an invalid hex list (two digits a byte)");
            ++c.i;
            if (dataLength == kMaxValueBytes) return fail("a value longer than 16384 bytes");
            data[dataLength++] = static_cast<uint8_t>(high << 4 | low);
            c.skipBlanks();
            if (c.done()) return true;
            if (!c.take(',')) return fail("an invalid hex list");
            c.skipBlanks();
            // A continuation counts only after a comma: "01,\" goes on to the next line, "01\" is
            // refused.
            if (c.take('\\')) {
                if (!c.restBlank()) return fail("text after a continuation \\");
                bool more = false;
                if (!nextLine(more)) {
                    // When nextLine itself found the fault, its message and line are kept; a
                    // message is set here only for the end of the file.
                    return more ? false : fail("a hex list continued past the end of the file");
                }
                c = Cursor{line};
                c.skipBlanks();
            }
            // Reached with nothing after a comma, on the same line or on a blank continuation
            // line. Blank lines inside a list are thus refused, not skipped.
            if (c.done()) return fail("an invalid hex list (a comma at its end)");
        }
    }

    bool valueLine() {
        if (!haveKey) return fail("a value before any key");
        Cursor c{line};
        if (c.take('@')) {
            // The unnamed value is the empty name; a quoted name with nothing in it reads the
            // same.
            nameLength = 0;
        } else if (!quoted(c, name, sizeof name, nameLength, "a value name longer than 1024 bytes")) {
            return false;
        }
        c.skipBlanks();
        if (!c.take('=')) return fail("expected = after the value name");
        c.skipBlanks();
        uint32_t type = kRegSz;
        if (c.take('-')) return fail("a deletion of a value");
        if (c.peek() == '"') {
            char* text = reinterpret_cast<char*>(data);
            size_t n = 0;
            // The capacity is one less than data, to leave room for the NUL added below.
            if (!quoted(c, text, sizeof data - 1, n, "a value longer than 16384 bytes")) return false;
            if (!c.restBlank()) return fail("text after a string's closing quote");
            data[n] = 0;
            // The NUL counts into the size, as writableAsString expects it: an empty string has 1
            // byte of data.
            dataLength = n + 1;
        } else if (c.word("dword:")) {
            uint32_t d = 0;
            int digits = 0;
            while (hexDigit(c.peek()) >= 0) {
                if (++digits > 8) return fail("a dword of more than 8 digits");
                d = d << 4 | static_cast<uint32_t>(hexDigit(c.peek()));
                ++c.i;
            }
            if (digits == 0 || !c.restBlank()) return fail("an invalid dword");
            type = kRegDword;
            // Fewer than eight digits are accepted: dword:1f is 31 and gives the bytes 1f 00 00
            // 00.
            for (int k = 0; k < 4; ++k) data[k] = static_cast<uint8_t>(d >> (8 * k));
            dataLength = 4;
        } else if (c.word("hex:")) {
            type = kRegBinary;
            if (!hexList(c)) return false;
        } else if (c.word("hex(")) {
            uint32_t t = 0;
            int digits = 0;
            while (hexDigit(c.peek()) >= 0) {
                if (++digits > 8) return fail("an invalid hex(N) type");
                t = t << 4 | static_cast<uint32_t>(hexDigit(c.peek()));
                ++c.i;
            }
            if (digits == 0 || !c.take(')') || !c.take(':')) return fail("an invalid hex(N) type");
            // The number is taken as the type without comparing it with the data, so a string or
            // dword in this form keeps whatever length its list has.
            type = t;
            if (!hexList(c)) return false;
        } else {
            return fail("an unknown kind of value");
        }
        if (sink) {
            Value v;
            v.name = std::string_view(name, nameLength);
            v.type = type;
            v.data = data;
            v.size = dataLength;
            sink->value(std::string_view(path, pathLength), v);
        }
        return true;
    }

    // Expects the state of a new parser or of restart(). The kind of file is found anew on each
    // pass, from the mark FF FE of little-endian UTF-16.
    bool run() {
        if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            if (toCp932 == nullptr) return fail("a Unicode registry file, which is not read here");
            unicode = true;
            offset = 2;
        }
        bool more = false;
        if (!nextLine(more)) {
            if (more) return false;
            lineNumber = 1;
            return fail("not a registry file (empty)");
        }
        if (line != (unicode ? kUnicodeHeader : kRegedit4)) {
            return fail(unicode ? "not a registry file (no Windows Registry Editor Version 5.00 header)"
                                : "not a registry file (no REGEDIT4 header)");
        }
        for (;;) {
            // The end of the file is the one way to succeed: more is false there, and true after a
            // fault.
            if (!nextLine(more)) return !more;
            Cursor c{line};
            c.skipBlanks();
            if (c.done() || c.peek() == ';') continue;
            // Cuts the leading blanks, so that section() and valueLine() find their first
            // character at the start of the line.
            line = std::string_view(line.data() + c.i, line.size() - c.i);
            bool ok;
            if (c.peek() == '[') {
                ok = section();
            } else if (c.peek() == '"' || c.peek() == '@') {
                ok = valueLine();
            } else {
                ok = fail("not a section, a value or a comment");
            }
            if (!ok) return false;
        }
    }
};

}  // namespace

// The sink is called in the second pass only, in file order, and a key or value that appears twice
// is reported twice.
bool read(const uint8_t* bytes, size_t size, WideToCp932 toCp932, void* context, OperationSink& sink,
          Error& error) {
    error = Error{};
    if (size > 0 && bytes == nullptr) return false;
    // The parser is large (a line and a value): one serves both passes.
    static_assert(sizeof(Parser) < 64 * 1024, "the parser must fit a thread's stack");
    Parser parser(bytes, size, toCp932, context, error);
    // With no sink set, this pass goes through every check and reports nothing, so a fault in the
    // last line still leaves the sink untouched.
    if (!parser.run()) return false;
    parser.restart(&sink);
    // Repeats the checks as well, so the bytes must not change between the passes, and the
    // converter must answer the same both times; otherwise a fault could come after some
    // operations were reported.
    return parser.run();
}

}  // namespace orbiton::regfile
