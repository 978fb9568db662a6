#include "settings/ini_registry.h"

#include <cstdlib>
#include <cstring>

#include "text/shift_jis.h"

namespace orbiton {

namespace {

constexpr const char* kSoftwareName = "Software";
constexpr const char* kProductName = "ORBITON";

struct Span {
    const char* p = nullptr;
    size_t n = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Equal without regard to the case of single-byte letters; the bytes of a
// double-byte character must be the same (its trail byte may look like a
// letter).
bool equalFolded(Span a, Span b) {
    if (a.n != b.n) return false;
    for (size_t i = 0; i < a.n; ++i) {
        if (isShiftJisLeadByte(static_cast<unsigned char>(a.p[i]))) {
            if (a.p[i] != b.p[i]) return false;
            if (++i < a.n && a.p[i] != b.p[i]) return false;
        } else if (folded(a.p[i]) != folded(b.p[i])) {
            return false;
        }
    }
    return true;
}

Span spanOf(const char* text) { return {text, std::strlen(text)}; }

// Whether the text holds c as a character of its own (not as the trail
// byte of a double-byte one).
bool holdsSingle(Span s, char c) {
    for (size_t i = 0; i < s.n; ++i) {
        if (isShiftJisLeadByte(static_cast<unsigned char>(s.p[i]))) ++i;
        else if (s.p[i] == c) return true;
    }
    return false;
}

// Whether the last character of a non-empty text is the single byte c.
bool endsWithSingle(Span s, char c) {
    size_t last = 0;
    for (size_t i = 0; i < s.n; ++i) {
        last = i;
        if (isShiftJisLeadByte(static_cast<unsigned char>(s.p[i]))) ++i;
    }
    return s.n > 0 && last == s.n - 1 && s.p[last] == c;
}

Span trimmed(Span s) {
    while (s.n > 0 && isBlank(s.p[0])) ++s.p, --s.n;
    while (s.n > 0 && isBlank(s.p[s.n - 1])) --s.n;
    return s;
}

// One line of the file: its bytes without the line end, and where the next begins.
struct Line {
    size_t start = 0;
    size_t end = 0;   // the content's end: before "\r\n" or "\n"
    size_t next = 0;  // after the line end
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkBytes = sizeof kByteOrderMark - 1;

// Where the file's lines begin: after a UTF-8 byte order mark.
size_t bodyStart(const char* p, size_t n) {
    return n >= kByteOrderMarkBytes && std::memcmp(p, kByteOrderMark, kByteOrderMarkBytes) == 0 ? kByteOrderMarkBytes
                                                                                                 : 0;
}

// The lines of the held bytes (or of the first n of them), one after the other.
struct Lines {
    Lines(const char* p, size_t n) : p(p), n(n), at(bodyStart(p, n)) {}
    const char* p;
    size_t n;
    size_t at;

    bool read(Line& line) {
        if (at >= n) return false;
        line.start = at;
        const void* lf = std::memchr(p + at, '\n', n - at);
        if (lf == nullptr) {
            line.end = line.next = n;
        } else {
            const size_t i = static_cast<size_t>(static_cast<const char*>(lf) - p);
            line.next = i + 1;
            line.end = i > at && p[i - 1] == '\r' ? i - 1 : i;
        }
        at = line.next;
        return true;
    }
};

// "[name]", blanks around it allowed: the section's name.
bool sectionHeader(Span content, Span& name) {
    const Span t = trimmed(content);
    if (t.n < 2 || t.p[0] != '[' || !endsWithSingle(t, ']')) return false;
    name = {t.p + 1, t.n - 2};
    return true;
}

// "name=text": the name without the blanks around it, the text exactly as
// it is up to the line's end. A comment (';' or '#' first) is no value.
bool valueLine(Span content, Span& name, Span& text) {
    Span s = content;
    while (s.n > 0 && isBlank(s.p[0])) ++s.p, --s.n;
    if (s.n == 0 || s.p[0] == ';' || s.p[0] == '#' || s.p[0] == '[') return false;
    // '=' is never the trail byte of a double-byte character.
    const void* eq = std::memchr(s.p, '=', s.n);
    if (eq == nullptr) return false;
    const size_t at = static_cast<size_t>(static_cast<const char*>(eq) - s.p);
    name = trimmed({s.p, at});
    text = {s.p + at + 1, s.n - at - 1};
    return name.n > 0;
}

// Names that a line gives back as the same name.
bool validValueName(Span name) {
    if (name.n == 0 || holdsSingle(name, '=') || holdsSingle(name, '\r') || holdsSingle(name, '\n')) return false;
    const char first = name.p[0];
    if (isBlank(first) || first == ';' || first == '#' || first == '[') return false;
    return !isBlank(name.p[name.n - 1]);
}

bool validSectionName(Span name) {
    if (name.n == 0 || name.n > IniRegistry::kMaxSectionBytes) return false;
    if (holdsSingle(name, '[') || holdsSingle(name, ']') || holdsSingle(name, '\r') || holdsSingle(name, '\n'))
        return false;
    return !isBlank(name.p[0]) && !isBlank(name.p[name.n - 1]);
}

// Where a value is in the held bytes, and where a new one of its section goes.
struct Place {
    bool section = false;
    size_t insertAt = 0;  // after the last value of the section's first header
    bool value = false;
    size_t textStart = 0;
    size_t textEnd = 0;
};

Place locate(const ByteBuffer& bytes, Span section, Span valueName) {
    Place place;
    Lines lines{bytes.data(), bytes.size()};
    Line line;
    bool inSection = false;  // under a header of this name
    bool inFirst = false;    // under its first header
    while (lines.read(line)) {
        const Span content{bytes.data() + line.start, line.end - line.start};
        Span name, text;
        if (sectionHeader(content, name)) {
            inSection = equalFolded(name, section);
            inFirst = inSection && !place.section;
            if (inFirst) {
                place.section = true;
                place.insertAt = line.next;
            }
        } else if (inSection && valueLine(content, name, text)) {
            if (inFirst) place.insertAt = line.next;
            if (!place.value && valueName.n > 0 && equalFolded(name, valueName)) {
                place.value = true;
                place.textStart = static_cast<size_t>(text.p - bytes.data());
                place.textEnd = place.textStart + text.n;
            }
        }
    }
    return place;
}

// The line end new lines take: the file's first one, "\r\n" when it has none.
const char* lineEndOf(const ByteBuffer& bytes) {
    if (bytes.size() == 0) return "\r\n";
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    if (lf == nullptr) return "\r\n";
    const char* at = static_cast<const char*>(lf);
    return at > bytes.data() && at[-1] == '\r' ? "\r\n" : "\n";
}

// The components of a subkey path, split at single-byte backslashes; empty
// ones are passed over.
struct PathParts {
    const char* p;
    bool next(Span& part) {
        while (*p == '\\') ++p;
        if (*p == '\0') return false;
        const char* start = p;
        while (*p != '\0' && *p != '\\') {
            if (isShiftJisLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') ++p;
            ++p;
        }
        part = {start, static_cast<size_t>(p - start)};
        return true;
    }
};

}  // namespace

// ---- IniRegistry -----------------------------------------------------------

IniRegistry::~IniRegistry() = default;

bool IniRegistry::open(const char* filePath) {
    text.clear();
    readable = false;
    path[0] = temporary[0] = '\0';
    const size_t length = std::strlen(filePath);
    if (length >= kPathCapacity) return false;
    std::memcpy(path, filePath, length + 1);
    std::memcpy(temporary, filePath, length);
    std::memcpy(temporary + length, kTemporarySuffix, std::strlen(kTemporarySuffix) + 1);
    held = Held::Nothing;
    refresh(true);
    return held != Held::Nothing;
}

void IniRegistry::refresh(bool atOpen) {
    if (path[0] == '\0') return;
    ByteBuffer read;
    switch (files.readWhole(path, read)) {
    case IniFiles::ReadResult::Read:
        text.swap(read);
        held = Held::File;
        readable = true;
        return;
    case IniFiles::ReadResult::Missing:
        // Missing at open: an empty tree, which its first write makes.
        // Gone since it was read, or still not read: what is held stays.
        if (atOpen) held = Held::NoFile;
        readable = held == Held::NoFile;
        return;
    case IniFiles::ReadResult::Failed: break;
    }
    readable = false;
}

bool IniRegistry::sectionOpen() const {
    for (const OpenKey& k : keys)
        if (k.handle != 0 && k.level == kSection) return true;
    return false;
}

int IniRegistry::openKeys() const {
    int count = 0;
    for (const OpenKey& k : keys) count += k.handle != 0;
    return count;
}

const IniRegistry::OpenKey* IniRegistry::find(Hkey key) const {
    if (!key) return nullptr;
    for (const OpenKey& k : keys)
        if (k.handle == key.value) return &k;
    return nullptr;
}

long IniRegistry::walk(Hkey key, const char* subKey, bool create, Hkey* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER_;
    Level level = kRoot;
    char section[kMaxSectionBytes + 1] = {};
    if (key != HKEY_CURRENT_USER_) {
        const OpenKey* from = find(key);
        if (from == nullptr) return ERROR_INVALID_HANDLE_;
        level = from->level;
        std::memcpy(section, from->section, sizeof section);
    }
    // A key that is not in the file's tree: not there to open, and not one
    // the file can hold.
    const long outside = create ? ERROR_ACCESS_DENIED_ : ERROR_FILE_NOT_FOUND_;
    PathParts parts{subKey ? subKey : ""};
    Span part;
    while (parts.next(part)) {
        switch (level) {
        case kRoot:
            if (!equalFolded(part, spanOf(kSoftwareName))) return outside;
            level = kSoftware;
            break;
        case kSoftware:
            if (!equalFolded(part, spanOf(kProductName))) return outside;
            level = kProduct;
            break;
        case kProduct:
            if (!validSectionName(part)) return create ? ERROR_INVALID_PARAMETER_ : ERROR_FILE_NOT_FOUND_;
            // A section session begins: the file as it is now.
            if (!sectionOpen()) refresh(false);
            // Nothing could be read: the sections are there, but refused.
            if (held == Held::Nothing) return ERROR_ACCESS_DENIED_;
            if (!create && !locate(text, part, {}).section) return ERROR_FILE_NOT_FOUND_;
            std::memcpy(section, part.p, part.n);
            section[part.n] = '\0';
            level = kSection;
            break;
        case kSection: return outside;
        }
    }
    for (OpenKey& k : keys) {
        if (k.handle != 0) continue;
        k.handle = nextHandle++;
        k.level = level;
        std::memcpy(k.section, section, sizeof section);
        *result = Hkey{k.handle};
        return ERROR_SUCCESS_;
    }
    return ERROR_NOT_ENOUGH_MEMORY_;
}

long IniRegistry::regOpenKeyEx(Hkey key, const char* subKey, uint32_t, Hkey* result) {
    return walk(key, subKey, false, result);
}

long IniRegistry::regCreateKeyEx(Hkey key, const char* subKey, const char*, uint32_t, uint32_t, Hkey* result) {
    return walk(key, subKey, true, result);
}

long IniRegistry::regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    const OpenKey* k = find(key);
    if (k == nullptr) return ERROR_INVALID_HANDLE_;
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER_;
    if (k->level != kSection || name == nullptr || name[0] == '\0') return ERROR_FILE_NOT_FOUND_;
    const Place place = locate(text, spanOf(k->section), spanOf(name));
    if (!place.value) return ERROR_FILE_NOT_FOUND_;
    const size_t length = place.textEnd - place.textStart;
    if (length >= UINT32_MAX) return ERROR_NOT_ENOUGH_MEMORY_;
    const uint32_t needed = static_cast<uint32_t>(length + 1);
    if (type != nullptr) *type = REG_SZ_;
    if (size == nullptr) return ERROR_SUCCESS_;
    if (data == nullptr) {
        *size = needed;
        return ERROR_SUCCESS_;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA_;
    }
    std::memcpy(data, text.data() + place.textStart, length);
    data[length] = 0;
    *size = needed;
    return ERROR_SUCCESS_;
}

long IniRegistry::regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    const OpenKey* k = find(key);
    if (k == nullptr) return ERROR_INVALID_HANDLE_;
    // The file holds values only in its sections.
    if (k->level != kSection) return ERROR_ACCESS_DENIED_;
    if (type != REG_SZ_ || (data == nullptr && size != 0) || name == nullptr) return ERROR_INVALID_PARAMETER_;
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = size ? std::memchr(bytes, '\0', size) : nullptr;
    const Span value{size ? bytes : "", nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size};
    const Span valueName = spanOf(name);
    if (!validValueName(valueName) || std::memchr(value.p, '\r', value.n) != nullptr ||
        std::memchr(value.p, '\n', value.n) != nullptr)
        return ERROR_INVALID_PARAMETER_;
    if (!readable) return ERROR_ACCESS_DENIED_;

    const Span section = spanOf(k->section);
    const Place place = locate(text, section, valueName);
    if (place.value && place.textEnd - place.textStart == value.n &&
        std::memcmp(text.data() + place.textStart, value.p, value.n) == 0)
        return ERROR_SUCCESS_;

    // The new file: the old one's bytes up to cut, the new text (on a line
    // of its own, under a new header when the section is new), the old
    // one's bytes from resume on.
    size_t cut = text.size();
    if (place.value) cut = place.textStart;
    else if (place.section) cut = place.insertAt;
    const size_t resume = place.value ? place.textEnd : cut;
    const char* eol = lineEndOf(text);
    const bool empty = cut == bodyStart(text.data(), text.size());
    ByteBuffer next;
    bool ok = next.append(text.data(), cut);
    if (!place.value) {
        if (!empty && text.data()[cut - 1] != '\n') ok = ok && next.appendText(eol);
        if (!place.section)
            ok = ok && (empty || next.appendText(eol)) && next.append("[", 1) && next.append(section.p, section.n) &&
                 next.append("]", 1) && next.appendText(eol);
        ok = ok && next.append(valueName.p, valueName.n) && next.append("=", 1);
    }
    ok = ok && next.append(value.p, value.n) && (place.value || next.appendText(eol)) &&
         next.append(text.data() + resume, text.size() - resume);
    if (!ok) return ERROR_NOT_ENOUGH_MEMORY_;
    return store(next) ? ERROR_SUCCESS_ : ERROR_ACCESS_DENIED_;
}

bool IniRegistry::store(ByteBuffer& next) {
    if (!files.writeWhole(temporary, next.data(), next.size()) || !files.replace(temporary, path)) {
        // The old file is whole; what is left of the new one goes.
        files.remove(temporary);
        return false;
    }
    text.swap(next);
    held = Held::File;
    return true;
}

namespace {

// A name handed out as the registry does: its length without the NUL, or
// the size it needs with it.
long giveName(Span found, char* name, uint32_t* nameSize) {
    if (found.n + 1 > *nameSize) {
        *nameSize = found.n + 1 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(found.n + 1);
        return ERROR_MORE_DATA_;
    }
    if (found.n) std::memcpy(name, found.p, found.n);
    name[found.n] = '\0';
    *nameSize = static_cast<uint32_t>(found.n);
    return ERROR_SUCCESS_;
}

// The names of the held bytes up to offset end, in file order: of the
// sections (values false; a header that names no valid section is passed
// over) or of the values under headers of section.
struct Names {
    Names(const ByteBuffer& bytes, size_t end, Span section, bool values)
        : lines(bytes.data(), end), section(section), values(values) {}
    Lines lines;
    Span section;
    bool values;
    bool inSection = false;

    bool next(Span& name, size_t& start) {
        Line line;
        while (lines.read(line)) {
            const Span content{lines.p + line.start, line.end - line.start};
            Span text;
            start = line.start;
            if (sectionHeader(content, name)) {
                if (!values && validSectionName(name)) return true;
                inSection = values && equalFolded(name, section);
            } else if (inSection && valueLine(content, name, text)) {
                return true;
            }
        }
        return false;
    }
};

// The index-th name of a kind, each once (whatever its case), as the first
// line that holds it.
bool nthName(const ByteBuffer& bytes, Span section, bool values, uint32_t index, Span& found) {
    Names names(bytes, bytes.size(), section, values);
    size_t start;
    uint32_t at = 0;
    while (names.next(found, start)) {
        Names before(bytes, start, section, values);
        Span earlier;
        size_t unused;
        bool seen = false;
        while (!seen && before.next(earlier, unused)) seen = equalFolded(earlier, found);
        if (!seen && at++ == index) return true;
    }
    return false;
}

}  // namespace

long IniRegistry::regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER_;
    Level level = kRoot;
    if (key != HKEY_CURRENT_USER_) {
        const OpenKey* k = find(key);
        if (k == nullptr) return ERROR_INVALID_HANDLE_;
        level = k->level;
    }
    if (level == kRoot || level == kSoftware)
        return index == 0 ? giveName(spanOf(level == kRoot ? kSoftwareName : kProductName), name, nameSize)
                          : ERROR_NO_MORE_ITEMS_;
    Span found;
    if (level != kProduct || !nthName(text, {}, false, index, found)) return ERROR_NO_MORE_ITEMS_;
    return giveName(found, name, nameSize);
}

long IniRegistry::regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER_;
    const OpenKey* k = find(key);
    if (k == nullptr) return ERROR_INVALID_HANDLE_;
    Span found;
    if (k->level != kSection || !nthName(text, spanOf(k->section), true, index, found)) return ERROR_NO_MORE_ITEMS_;
    const long rc = giveName(found, name, nameSize);
    if (rc == ERROR_SUCCESS_ && type != nullptr) *type = REG_SZ_;
    return rc;
}

long IniRegistry::regCloseKey(Hkey key) {
    if (key == HKEY_CURRENT_USER_) return ERROR_SUCCESS_;
    for (OpenKey& k : keys) {
        if (k.handle == 0 || k.handle != key.value) continue;
        k = OpenKey{};
        return ERROR_SUCCESS_;
    }
    return ERROR_INVALID_HANDLE_;
}

}  // namespace orbiton
