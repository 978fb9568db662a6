#include "orbictl/settings_file.h"

#include <cstring>
#include <string_view>

#include "host/scoped.h"
#include "text/shift_jis.h"
#include "text/text_builder.h"

namespace orbiton::orbictl {

namespace {

constexpr const char* kProductPath = "Software\\ORBITON";
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegMultiSz = 7;
// A key's path below the root, and a value's name: the most the registry
// file carries.
constexpr size_t kMaxPathBytes = 1024;
constexpr size_t kMaxNameBytes = 1024;

// Appends a problem's pieces to its text.
struct ProblemText {
    TextBuilder text;
    explicit ProblemText(SettingsProblem& p) : text(p.text, sizeof p.text) {}
    ProblemText& key(std::string_view path) {
        text.add(regfile::kRootKey);
        if (!path.empty()) text.add("\\").add(path);
        return *this;
    }
    ProblemText& add(std::string_view s) {
        text.add(s);
        return *this;
    }
    ProblemText& number(int64_t n) {
        text.addDecimal(n);
        return *this;
    }
};

// Whether a path below the root names one key: no separator outside a
// double-byte character (whose trail byte may be 0x5C).
bool isOneLevel(std::string_view path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (isShiftJisLeadByte(b))
            ++i;
        else if (b == '\\')
            return false;
    }
    return true;
}

// ---- export ---------------------------------------------------------------

// Where a key's or value's bytes are in the gathered bytes (which move as
// they grow, so offsets are kept until the walk is over).
struct KeyAt {
    size_t path, pathSize, firstValue, valueCount;
};
struct ValueAt {
    size_t name, nameSize, data, dataSize;
    uint32_t type;
};

// Records of one kind, held as bytes.
template <typename T>
struct Records {
    ByteBuffer bytes;
    bool push(const T& item) { return bytes.append(&item, sizeof item); }
    size_t size() const { return bytes.size() / sizeof(T); }
    T at(size_t i) const {
        T item;
        std::memcpy(&item, bytes.data() + i * sizeof(T), sizeof item);
        return item;
    }
};

// The walk over the tree, key before its subkeys, each key's values before
// them; the path below the root grows and shrinks as it goes.
struct Walker {
    Registry& registry;
    SettingsProblem& problem;
    ByteBuffer bytes;
    Records<KeyAt> keys;
    Records<ValueAt> values;
    char path[kMaxPathBytes + 1] = {};
    size_t pathLength = 0;
    char name[kMaxNameBytes + 1] = {};
    uint8_t data[regfile::kMaxValueBytes] = {};

    Walker(Registry& r, SettingsProblem& p) : registry(r), problem(p) {}

    bool fault(const char* what, const char* valueName = nullptr) {
        ProblemText text(problem);
        text.key(std::string_view(path, pathLength));
        if (valueName) text.add(": value \"").add(valueName).add("\"");
        text.add(": ").add(what);
        return false;
    }
    bool noMemory() { return fault("no memory to hold the settings"); }

    // Names' faults as the registry role answers them.
    bool nameFault(long rc, const char* what) {
        if (rc == ERROR_MORE_DATA_) return fault("a name longer than 1024 bytes, which a registry file cannot carry");
        if (rc == ERROR_NO_UNICODE_TRANSLATION_) return fault("a name that code page 932 cannot hold");
        return fault(what);
    }

    bool walk(Hkey key) {
        const KeyAt self{bytes.size(), pathLength, values.size(), 0};
        if (!bytes.append(path, pathLength)) return noMemory();
        size_t count = 0;
        for (uint32_t i = 0;; ++i) {
            uint32_t nameSize = sizeof name;
            uint32_t type = 0;
            long rc = registry.regEnumValue(key, i, name, &nameSize, &type);
            if (rc == ERROR_NO_MORE_ITEMS_) break;
            if (rc != ERROR_SUCCESS_) return nameFault(rc, "its values cannot be listed");
            if (nameSize >= sizeof name) return nameFault(ERROR_MORE_DATA_, nullptr);
            name[nameSize] = '\0';
            uint32_t size = sizeof data;
            rc = registry.regQueryValueEx(key, name, &type, data, &size);
            if (rc == ERROR_MORE_DATA_ || (rc == ERROR_SUCCESS_ && size > sizeof data))
                return fault("larger than 16384 bytes, which a registry file cannot carry", name);
            if (rc != ERROR_SUCCESS_) return fault("cannot be read", name);
            if (!values.push(ValueAt{bytes.size(), nameSize, bytes.size() + nameSize, size, type}) ||
                !bytes.append(name, nameSize) || !bytes.append(data, size))
                return noMemory();
            ++count;
        }
        if (!keys.push(KeyAt{self.path, self.pathSize, self.firstValue, count})) return noMemory();
        for (uint32_t i = 0;; ++i) {
            uint32_t nameSize = sizeof name;
            const long rc = registry.regEnumKeyEx(key, i, name, &nameSize);
            if (rc == ERROR_NO_MORE_ITEMS_) break;
            if (rc != ERROR_SUCCESS_) return nameFault(rc, "its subkeys cannot be listed");
            if (nameSize >= sizeof name) return nameFault(ERROR_MORE_DATA_, nullptr);
            const size_t before = pathLength;
            const size_t grown = before + (before ? 1 : 0) + nameSize;
            if (grown > kMaxPathBytes) return fault("a subkey's path longer than 1024 bytes");
            if (before) path[pathLength++] = '\\';
            std::memcpy(path + pathLength, name, nameSize);
            pathLength = grown;
            Hkey sub;
            const long opened = registry.regOpenKeyEx(key, name, KEY_READ_, &sub);
            if (opened != ERROR_SUCCESS_) return fault("cannot be opened for reading");
            const bool walked = walk(sub);
            registry.regCloseKey(sub);
            if (!walked) return false;
            pathLength = before;
        }
        return true;
    }
};

// The writer's bytes into a buffer.
struct BufferSink final : regfile::ByteSink {
    ByteBuffer& out;
    explicit BufferSink(ByteBuffer& b) : out(b) {}
    bool write(const char* bytes, size_t size) override { return out.append(bytes, size); }
};

// ---- import ---------------------------------------------------------------

// The line of the index-th key or value (from 0) of a file the reader
// took: each one is a line whose first character other than a blank is a
// '[', a quote or an '@', one such line each, in the file's order (a
// continued hex list's lines begin with its digits, a comment with ';').
uint32_t lineOf(const uint8_t* bytes, size_t size, uint32_t index) {
    const bool unicode = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const size_t step = unicode ? 2 : 1;
    uint32_t line = 1;
    bool atStart = true;
    for (size_t i = unicode ? 2 : 0; i + step <= size; i += step) {
        const unsigned c = unicode ? (bytes[i] | bytes[i + 1] << 8) : bytes[i];
        if (c == '\n') {
            ++line;
            atStart = true;
            continue;
        }
        if (!atStart || c == ' ' || c == '\t') continue;
        atStart = false;
        if ((c == '[' || c == '"' || c == '@') && index-- == 0) return line;
    }
    return 0;
}

// What the reader hands over, checked and (when writing) written in order.
// The first fault ends it: what comes after is neither checked nor written.
struct Importer final : regfile::OperationSink {
    Registry& target;
    const Converter converter;
    const bool unicode;
    const bool textsOnly;  // the target is an ini file
    const bool writing;
    bool probing = false;  // while not writing: whether the keys there take writes
    SettingsProblem& problem;
    ImportCounts counts;

    uint32_t operation = 0;  // the next key or value, from 0
    bool faulted = false;
    bool writeFault = false;
    uint32_t faultAt = 0;
    Hkey current;
    bool open = false;
    char name[kMaxNameBytes + 1] = {};
    // A value's data as it goes to the target, and a byte after it.
    uint8_t data[regfile::kMaxValueBytes + 1] = {};

    Importer(Registry& r, const Converter& c, bool u, bool texts, bool write, SettingsProblem& p)
        : target(r), converter(c), unicode(u), textsOnly(texts), writing(write), problem(p) {}
    ~Importer() { close(); }
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    void close() {
        if (open) target.regCloseKey(current);
        open = false;
    }

    ProblemText fault(uint32_t at, bool write = false) {
        faulted = true;
        writeFault = write;
        faultAt = at;
        problem = SettingsProblem{};
        return ProblemText(problem);
    }

    void key(std::string_view path) override {
        const uint32_t at = operation++;
        if (faulted) return;
        ++counts.keys;
        if (textsOnly && !isOneLevel(path)) {
            fault(at).add("a key below a section: the ini file holds its sections alone");
            return;
        }
        if (!writing) {
            if (probing) probe(at, path);
            return;
        }
        close();
        // One level at a time, as the program makes its keys: the role
        // promises no more than one new key a call.
        ScopedKey software(target, HKEY_CURRENT_USER_, "Software", ScopedKey::Open);
        Hkey key;
        long rc = software.result();
        if (software.isOpen())
            rc = target.regCreateKeyEx(software.get(), "ORBITON", "", REG_OPTION_NON_VOLATILE_, KEY_ALL_ACCESS_, &key);
        for (size_t start = 0, i = 0; rc == ERROR_SUCCESS_ && start < path.size(); start = ++i) {
            while (i < path.size() && path[i] != '\\')
                i += isShiftJisLeadByte(static_cast<unsigned char>(path[i])) ? 2 : 1;
            if (i > path.size()) i = path.size();
            char part[kMaxPathBytes + 1];
            std::memcpy(part, path.data() + start, i - start);
            part[i - start] = '\0';
            Hkey sub;
            rc = target.regCreateKeyEx(key, part, "", REG_OPTION_NON_VOLATILE_, KEY_ALL_ACCESS_, &sub);
            target.regCloseKey(key);
            key = sub;
        }
        if (rc != ERROR_SUCCESS_) {
            fault(at, true).add("could not create ").key(path).add(" (error ").number(rc).add(")");
            return;
        }
        current = key;
        open = true;
    }

    // A key that is there already must take writes: one that does not
    // would fail the import half way. A key still to be made is no concern
    // here (the registry lets its user make keys under the product key).
    void probe(uint32_t at, std::string_view path) {
        char full[kMaxPathBytes + 32];
        TextBuilder text(full, sizeof full);
        text.add(kProductPath);
        if (!path.empty()) text.add("\\").add(path);
        Hkey key;
        const long rc = target.regOpenKeyEx(HKEY_CURRENT_USER_, full, KEY_ALL_ACCESS_, &key);
        if (rc == ERROR_SUCCESS_) {
            target.regCloseKey(key);
            return;
        }
        if (rc == ERROR_FILE_NOT_FOUND_) return;
        fault(at, true).add("cannot write in ").key(path).add(" (error ").number(rc).add(")");
    }

    void value(std::string_view path, const regfile::Value& v) override {
        const uint32_t at = operation++;
        if (faulted) return;
        ++counts.values;
        size_t size = v.size;
        if (size > 0) std::memcpy(data, v.data, size);
        if (unicode && (v.type == kRegExpandSz || v.type == kRegMultiSz) && size > 0) {
            if (size % 2 != 0) {
                fault(at).add("hex(").number(v.type).add(") of an odd number of bytes, in a file of UTF-16 texts");
                return;
            }
            char16_t wide[regfile::kMaxValueBytes / 2];
            for (size_t i = 0; i < size / 2; ++i)
                wide[i] = static_cast<char16_t>(v.data[2 * i] | v.data[2 * i + 1] << 8);
            const size_t n = converter.toCp932(wide, size / 2, reinterpret_cast<char*>(data), regfile::kMaxValueBytes,
                                               converter.context);
            if (n == SIZE_MAX || n > regfile::kMaxValueBytes) {
                fault(at).add("a character with no CP932 form in a hex(").number(v.type).add(") value");
                return;
            }
            size = n;
        }
        if (textsOnly) {
            if (path.empty()) {
                fault(at).add("a value of ").key(path).add(" itself: the ini file holds values in its sections alone");
                return;
            }
            if (v.type != regfile::kRegSz) {
                fault(at).add("a value of type ").number(v.type).add(": the ini file holds texts alone");
                return;
            }
            const void* nul = std::memchr(data, 0, size);
            if (size == 0 || nul != data + size - 1 || std::memchr(data, '\r', size) || std::memchr(data, '\n', size)) {
                fault(at).add("a text the ini file cannot hold: one line, ending with its one NUL");
                return;
            }
        }
        if (!writing) return;
        // The system's host stores a text with a NUL that follows its data
        // (as the plain call does): none follows here, so exactly the
        // file's bytes are stored.
        data[size] = 0xFF;
        std::memcpy(name, v.name.data(), v.name.size());
        name[v.name.size()] = '\0';
        const long rc = target.regSetValueEx(current, name, v.type, data, static_cast<uint32_t>(size));
        if (rc != ERROR_SUCCESS_) {
            ProblemText text = fault(at, true);
            text.add("could not write ");
            if (v.name.empty())
                text.add("the default value");
            else
                text.add("\"").add(v.name).add("\"");
            text.add(" in ").key(path).add(" (error ").number(rc).add(")");
            return;
        }
        ++counts.written;
    }
};

bool isUnicode(const uint8_t* file, size_t size) { return size >= 2 && file[0] == 0xFF && file[1] == 0xFE; }

// One pass of the reader into an importer; false on a fault (problem set,
// its line found).
bool pass(Importer& importer, const uint8_t* file, size_t size, SettingsProblem& problem) {
    regfile::Error error;
    if (!regfile::read(file, size, importer.converter.toCp932, importer.converter.context, importer, error)) {
        problem = SettingsProblem{};
        problem.line = error.line;
        TextBuilder(problem.text, sizeof problem.text).add(error.message);
        return false;
    }
    importer.close();
    if (!importer.faulted) return true;
    problem.line = lineOf(file, size, importer.faultAt);
    return false;
}

// The ini file's bytes held in memory: the import is made there first.
struct HeldFile final : IniFiles {
    ByteBuffer held;
    ByteBuffer pending;
    ReadResult readWhole(const char*, ByteBuffer& out) override {
        out.clear();
        return out.append(held.data(), held.size()) ? ReadResult::Read : ReadResult::Failed;
    }
    bool writeWhole(const char*, const char* bytes, size_t count) override {
        pending.clear();
        return pending.append(bytes, count);
    }
    bool replace(const char*, const char*) override {
        held.swap(pending);
        return true;
    }
    bool remove(const char*) override { return true; }
};

}  // namespace

ExportResult exportSettings(Registry& registry, ByteBuffer& out, SettingsProblem& problem) {
    out.clear();
    problem = SettingsProblem{};
    Walker walker(registry, problem);
    Hkey product;
    const long rc = registry.regOpenKeyEx(HKEY_CURRENT_USER_, kProductPath, KEY_READ_, &product);
    const bool missing = rc == ERROR_FILE_NOT_FOUND_;
    if (missing) {
        if (!walker.keys.push(KeyAt{0, 0, 0, 0})) {
            walker.noMemory();
            return ExportResult::Unreadable;
        }
    } else if (rc != ERROR_SUCCESS_) {
        walker.fault("cannot be opened for reading");
        return ExportResult::Unreadable;
    } else {
        const bool walked = walker.walk(product);
        registry.regCloseKey(product);
        if (!walked) return ExportResult::Unreadable;
    }
    // The views into the gathered bytes, now that they no longer move.
    Records<regfile::Key> keys;
    Records<regfile::Value> values;
    const char* base = walker.bytes.data();
    for (size_t i = 0; i < walker.values.size(); ++i) {
        const ValueAt v = walker.values.at(i);
        regfile::Value value;
        value.name = std::string_view(base + v.name, v.nameSize);
        value.type = v.type;
        value.data = reinterpret_cast<const uint8_t*>(base + v.data);
        value.size = v.dataSize;
        if (!values.push(value)) {
            walker.noMemory();
            return ExportResult::Unreadable;
        }
    }
    const auto* valueArray = reinterpret_cast<const regfile::Value*>(values.bytes.data());
    for (size_t i = 0; i < walker.keys.size(); ++i) {
        const KeyAt k = walker.keys.at(i);
        regfile::Key key;
        key.path = std::string_view(k.pathSize ? base + k.path : "", k.pathSize);
        key.values = k.valueCount ? valueArray + k.firstValue : nullptr;
        key.valueCount = k.valueCount;
        if (!keys.push(key)) {
            walker.noMemory();
            return ExportResult::Unreadable;
        }
    }
    BufferSink sink(out);
    if (!regfile::write(reinterpret_cast<const regfile::Key*>(keys.bytes.data()), keys.size(), sink)) {
        out.clear();
        walker.pathLength = 0;
        walker.fault(
            "a key or value name, or a value, that a registry file cannot carry (a line end in a name, or no memory)");
        return ExportResult::Unreadable;
    }
    return missing ? ExportResult::NoProductKey : ExportResult::Written;
}

ImportResult importSettings(Registry& registry, const uint8_t* file, size_t size, const Converter& converter,
                            ImportCounts& counts, SettingsProblem& problem) {
    problem = SettingsProblem{};
    const bool unicode = isUnicode(file, size);
    {
        Importer check(registry, converter, unicode, false, false, problem);
        check.probing = true;
        if (!pass(check, file, size, problem))
            return check.writeFault ? ImportResult::NotWritable : ImportResult::BadFile;
    }
    Importer importer(registry, converter, unicode, false, true, problem);
    const bool done = pass(importer, file, size, problem);
    counts = importer.counts;
    return done ? ImportResult::Imported : ImportResult::WriteFailed;
}

ImportResult importSettingsToIni(IniFiles& files, const char* path, const IniRegistry& ini, const uint8_t* file,
                                 size_t size, const Converter& converter, ImportCounts& counts,
                                 SettingsProblem& problem) {
    problem = SettingsProblem{};
    HeldFile held;
    if (!held.held.append(ini.contents().data(), ini.contents().size())) {
        TextBuilder(problem.text, sizeof problem.text).add("no memory to hold the ini file");
        return ImportResult::IniNotWritten;
    }
    IniRegistry copy(held);
    copy.open("held");
    {
        Importer importer(copy, converter, isUnicode(file, size), true, true, problem);
        if (!pass(importer, file, size, problem)) {
            // A write the copy refused is one the file cannot hold; nothing
            // reached the file.
            if (importer.writeFault) {
                const uint32_t line = problem.line;
                char what[sizeof problem.text];
                std::memcpy(what, problem.text, sizeof what);
                problem = SettingsProblem{};
                problem.line = line;
                TextBuilder(problem.text, sizeof problem.text).add("the ini file cannot hold it: ").add(what);
            }
            return ImportResult::BadFile;
        }
        counts = importer.counts;
    }
    const ByteBuffer& next = copy.contents();
    const ByteBuffer& old = ini.contents();
    if (next.size() == old.size() && (next.size() == 0 || std::memcmp(next.data(), old.data(), next.size()) == 0))
        return ImportResult::Imported;
    if (!ini.writable() || !replaceFile(files, path, next.data(), next.size())) {
        TextBuilder(problem.text, sizeof problem.text).add("could not be written; it is as it was");
        return ImportResult::IniNotWritten;
    }
    return ImportResult::Imported;
}

bool replaceFile(IniFiles& files, const char* path, const char* bytes, size_t size) {
    char temporary[IniRegistry::kPathCapacity + 8];
    const size_t length = std::strlen(path);
    const size_t suffix = std::strlen(IniRegistry::kTemporarySuffix);
    if (length + suffix >= sizeof temporary) return false;
    std::memcpy(temporary, path, length);
    std::memcpy(temporary + length, IniRegistry::kTemporarySuffix, suffix + 1);
    if (files.writeWhole(temporary, bytes, size) && files.replace(temporary, path)) return true;
    files.remove(temporary);
    return false;
}

}  // namespace orbiton::orbictl
