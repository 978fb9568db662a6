// The settings load over a registry built from the input: keys present or
// missing (or refusing access), values of every type and of sizes around the
// readers' buffers (143/144 bytes for the wave path, 200 for the others),
// texts with and without their NUL, double-byte characters across the cuts.
//
// The registry here is the target's own: it fills every buffer it is given up
// to the size the caller claims (so AddressSanitizer sees a claim larger than
// the buffer), writes non-NUL bytes where the data ends or where a query
// fails, and refuses handles that are not open. The expected model is worked
// out from the registry by a reading of the load rules written here, and
// compared with what SettingsStore::load filled in, field by field; the
// first-run presets must be written exactly when "iniset" reads as 0 and no
// key on the way to it is there but refuses access.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "settings/config_model.h"
#include "settings/settings_store.h"

using namespace orbiton;

namespace {

constexpr long kAccessDenied = 5;

char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string s) {
    for (char& c : s) c = lowerChar(c);
    return s;
}

// Registry names compare without regard to case: every name is kept in
// lower case, and a lookup lowers its name into a buffer first, so that a
// read allocates nothing (a run is thousands of reads).
struct Lowered {
    char buffer[256];
    std::string_view view;
    explicit Lowered(std::string_view s) {
        const size_t n = std::min(s.size(), sizeof buffer);
        for (size_t i = 0; i < n; ++i) buffer[i] = lowerChar(s[i]);
        view = std::string_view(buffer, n);
    }
};
using NameLess = std::less<>;

struct Value {
    std::string name;  // as written
    uint32_t type = REG_SZ_;
    std::string data;
};

// Keys by lower-case path below HKEY_CURRENT_USER ("software\orbiton\d0r").
struct Tree {
    struct Key {
        bool denied = false;  // every open and create of it fails
        std::map<std::string, Value, NameLess> values;  // by lower-case name
    };
    std::map<std::string, Key, NameLess> keys;

    const Key* find(std::string_view path) const {
        auto it = keys.find(Lowered(path).view);
        return it == keys.end() ? nullptr : &it->second;
    }
};

// One change the program made to the registry: a key created (name empty)
// or a value set.
struct Change {
    std::string path, name, data;
    bool operator==(const Change& o) const { return path == o.path && name == o.name && data == o.data; }
};

struct FuzzRegistry : Registry {
    Tree tree;
    bool setFails = false;
    std::vector<Change> changes;
    using KeyRef = std::map<std::string, Tree::Key, NameLess>::iterator;
    std::vector<std::pair<uintptr_t, KeyRef>> open;  // the handles open now, and their keys
    uintptr_t next = 0x7000;
    std::string scratch;  // the path being looked up

    std::vector<std::pair<uintptr_t, KeyRef>>::iterator handle(Hkey key) {
        return std::find_if(open.begin(), open.end(), [&](const auto& h) { return h.first == key.value; });
    }
    KeyRef keyOf(Hkey key, const char* what) {
        auto h = handle(key);
        FUZZ_CHECK(h != open.end(), "%s through a key handle %#zx that is not open", what,
                   static_cast<size_t>(key.value));
        return h->second;
    }
    const std::string& pathOf(Hkey key, const char* subKey) {
        FUZZ_CHECK(subKey != nullptr, "a null subkey name");
        scratch.clear();
        if (key != HKEY_CURRENT_USER_) scratch = keyOf(key, "a subkey opened")->first;
        if (!scratch.empty() && *subKey) scratch += '\\';
        for (const char* c = subKey; *c; ++c) scratch += lowerChar(*c);
        return scratch;
    }
    Hkey handleFor(KeyRef k) {
        const Hkey h{next++};
        open.push_back({h.value, k});
        return h;
    }

    long regOpenKeyEx(Hkey key, const char* subKey, uint32_t, Hkey* result) override {
        auto it = tree.keys.find(std::string_view(pathOf(key, subKey)));
        if (it == tree.keys.end()) return ERROR_FILE_NOT_FOUND_;
        if (it->second.denied) return kAccessDenied;
        *result = handleFor(it);
        return ERROR_SUCCESS_;
    }
    long regCreateKeyEx(Hkey key, const char* subKey, const char*, uint32_t, uint32_t, Hkey* result) override {
        const std::string& path = pathOf(key, subKey);
        auto it = tree.keys.find(std::string_view(path));
        if (it != tree.keys.end() && it->second.denied) return kAccessDenied;
        if (it == tree.keys.end()) {
            it = tree.keys.emplace(path, Tree::Key{}).first;
            changes.push_back({path, "", ""});
        }
        *result = handleFor(it);
        return ERROR_SUCCESS_;
    }
    long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) override {
        const KeyRef k = keyOf(key, "a value read");
        FUZZ_CHECK(name != nullptr, "a null value name");
        auto found = k->second.values.find(Lowered(name).view);
        if (found == k->second.values.end()) return ERROR_FILE_NOT_FOUND_;
        const Value* v = &found->second;
        FUZZ_CHECK(size != nullptr, "a query without a size");
        const uint32_t needed = static_cast<uint32_t>(v->data.size());
        if (type) *type = v->type;
        if (data == nullptr) {
            *size = needed;
            return ERROR_SUCCESS_;
        }
        if (*size < needed) {
            // The buffer's contents are undefined after this answer.
            std::memset(data, 'M', *size);
            *size = needed;
            return ERROR_MORE_DATA_;
        }
        std::memcpy(data, v->data.data(), needed);
        // Nothing promises what follows the data: no reader may count on a NUL.
        std::memset(data + needed, 'T', *size - needed);
        *size = needed;
        return ERROR_SUCCESS_;
    }
    long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) override {
        const KeyRef k = keyOf(key, "a value written");
        FUZZ_CHECK(name != nullptr && (data != nullptr || size == 0), "a write without a name or data");
        std::string bytes(reinterpret_cast<const char*>(data), size);
        if (setFails) return kAccessDenied;
        FUZZ_CHECK(type == REG_SZ_, "a value of type %u written", type);
        k->second.values[lower(name)] = Value{name, type, bytes};
        changes.push_back({k->first, name, bytes});
        return ERROR_SUCCESS_;
    }
    // The store reads and writes values by name; it never walks a tree.
    long regEnumKeyEx(Hkey, uint32_t, char*, uint32_t*) override {
        FUZZ_CHECK(false, "the store enumerated subkeys");
        return ERROR_NO_MORE_ITEMS_;
    }
    long regEnumValue(Hkey, uint32_t, char*, uint32_t*, uint32_t*) override {
        FUZZ_CHECK(false, "the store enumerated values");
        return ERROR_NO_MORE_ITEMS_;
    }
    long regCloseKey(Hkey key) override {
        auto h = handle(key);
        FUZZ_CHECK(h != open.end(), "a key handle closed that is not open");
        open.erase(h);
        return ERROR_SUCCESS_;
    }
};

// ---- The load rules, read from the registry ------------------------------

const char* const kGestureNames[kGestureKindCount] = {"D0R", "D0L", "D1R", "D1L", "D2R", "D2L"};
const char* const kZoneValueNames[kZoneCount] = {"D0", "D1", "D2", "D3", "D4"};

struct Preset {
    const char* split;
    const char* slots[kZoneCount];
};
// "4," and the title of the program manager, in Shift-JIS.
const Preset kPresets[kGestureKindCount] = {
    {"False", {"1,notepad.exe", "0", "0", "0", "0"}},
    {"False", {"20", "0", "0", "0", "0"}},
    {"True", {"0", "80", "81", "82", "83"}},
    {"False", {"31", "0", "0", "0", "0"}},
    {"False",
     {"4,\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80 \x83\x7D\x83\x6C\x81\x5B\x83\x57\x83\x83", "0", "0", "0", "0"}},
    {"False", {"11", "0", "0", "0", "0"}},
};

bool reachable(const Tree& t, std::string_view path) {
    const Tree::Key* k = t.find(path);
    return k != nullptr && !k->denied;
}

// The text a reader with a buffer of capacity bytes gets, or nothing (the
// reader's default): a missing key or value, data larger than the buffer, or
// a text that leaves no room for its NUL.
// The subkey of the product key a reader opens, or nothing when it (or the
// way to it) is missing or refuses access.
const Tree::Key* subkey(const Tree& t, const char* name) {
    if (!reachable(t, "software") || !reachable(t, "software\\orbiton")) return nullptr;
    char path[64];
    std::snprintf(path, sizeof path, "software\\orbiton\\%s", name);
    const Tree::Key* k = t.find(path);
    return k != nullptr && !k->denied ? k : nullptr;
}

std::optional<std::string_view> rawText(const Tree::Key* k, const char* name, size_t capacity) {
    if (k == nullptr) return std::nullopt;
    auto v = k->values.find(Lowered(name).view);
    if (v == k->values.end()) return std::nullopt;
    const std::string_view d = v->second.data;
    if (d.size() > capacity) return std::nullopt;
    const std::string_view text = d.substr(0, d.find('\0'));
    if (text.size() >= capacity) return std::nullopt;
    return text;
}

// atoi, saturated to 32 bits where atoi would overflow.
int32_t atoiSaturated(std::string_view text) {
    char copy[256];
    const size_t n = std::min(text.size(), sizeof copy - 1);
    std::memcpy(copy, text.data(), n);
    copy[n] = '\0';
    const long long v = std::strtoll(copy, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::string_view readText(const Tree::Key* k, const char* name, const char* fallback, size_t capacity) {
    return rawText(k, name, capacity).value_or(fallback);
}
int32_t readNumber(const Tree::Key* k, const char* name, int32_t fallback) {
    const std::optional<std::string_view> text = rawText(k, name, 200);
    return text && !text->empty() ? atoiSaturated(*text) : fallback;
}

// Whether a load takes t for a first run: "iniset" reads as 0, and no key on
// the way to it is there but refuses access (which tells nothing of it).
bool firstRunDue(const Tree& t) {
    for (const char* path : {"software", "software\\orbiton", "software\\orbiton\\orbiton"}) {
        const Tree::Key* k = t.find(path);
        if (k == nullptr) break;  // the way ends at a missing key: "iniset" is missing
        if (k->denied) return false;
    }
    return readNumber(subkey(t, "ORBITON"), "iniset", 0) == 0;
}

// What writing the first-run presets changes in the registry t, in order.
std::vector<Change> presetChanges(const Tree& t, bool setFails) {
    std::vector<Change> out;
    std::set<std::string> created;
    auto create = [&](const std::string& path) {
        const Tree::Key* k = t.find(path);
        if (k != nullptr) return !k->denied;
        if (created.insert(path).second) out.push_back({path, "", ""});
        return true;
    };
    auto set = [&](const std::string& path, const char* name, const char* text) {
        if (!setFails) out.push_back({path, name, std::string(text, std::strlen(text) + 1)});
    };
    if (!reachable(t, "software")) return out;
    if (!create("software\\orbiton")) return out;
    if (create("software\\orbiton\\orbiton")) set("software\\orbiton\\orbiton", "iniset", "1");
    for (int kind = 0; kind < kGestureKindCount; ++kind) {
        const std::string path = "software\\orbiton\\" + lower(kGestureNames[kind]);
        if (!create(path)) continue;
        set(path, "D4Flag", kPresets[kind].split);
        for (int zone = 0; zone < kZoneCount; ++zone) set(path, kZoneValueNames[zone], kPresets[kind].slots[zone]);
    }
    return out;
}

void checkChanges(const char* which, const std::vector<Change>& got, const std::vector<Change>& expected,
                  bool presetsDue) {
    if (got == expected) return;
    auto show = [](const char* title, const std::vector<Change>& list) {
        std::fprintf(stderr, "%s:\n", title);
        for (const Change& c : list) {
            std::fprintf(stderr, "  [%s] %s ", c.path.c_str(), c.name.empty() ? "(created)" : c.name.c_str());
            fuzz::printBytes(stderr, c.data);
            std::fputc('\n', stderr);
        }
    };
    show("changes made", got);
    show("changes expected", expected);
    FUZZ_CHECK(false, "the %s changed the registry otherwise than by the first-run presets (due: %d)", which,
               presetsDue);
}

// ---- Comparing the model ----------------------------------------------------

void checkText(const char* what, const char* field, std::string_view source, bool cut) {
    const void* nul = std::memchr(field, '\0', kMaxTextBytes + 1);
    FUZZ_CHECK(nul != nullptr, "%s is not terminated within its %d bytes", what, kMaxTextBytes + 1);
    const std::string_view got(field);
    FUZZ_CHECK(got.size() <= static_cast<size_t>(kMaxTextBytes), "%s has %zu bytes", what, got.size());
    FUZZ_CHECK(source.compare(0, got.size(), got) == 0, "%s is not a prefix of the stored text", what);
    FUZZ_CHECK(fuzz::isCharacterBoundary(source, got.size()),
               "%s is cut inside a double-byte character, after %zu of %zu bytes", what, got.size(), source.size());
    const size_t expected = cut ? fuzz::longestFittingPrefix(source, kMaxTextBytes) : source.size();
    FUZZ_CHECK(got.size() == expected, "%s keeps %zu bytes of %zu, expected %zu", what, got.size(), source.size(),
               expected);
}

void checkModel(const ConfigModel& m, const Tree& t) {
    const AppSettings& s = m.settings;
    const Tree::Key* general = subkey(t, "ORBITON");
    const int32_t timer = readNumber(general, "timer", 50);
    FUZZ_CHECK(s.tickMs >= 1, "tickMs %d below 1 (stored timer %d)", s.tickMs, timer);
    if (timer >= 1) FUZZ_CHECK(s.tickMs == timer, "tickMs %d for a stored timer of %d", s.tickMs, timer);
    const int32_t timeoutMs = readNumber(general, "timeout", 1000);
    const int32_t quotient = timeoutMs / s.tickMs;
    const int32_t ticks = quotient < 4 ? 6 : quotient;
    FUZZ_CHECK(s.timeoutTicks == ticks && s.timeoutTicks >= 4, "timeoutTicks %d for %d ms at %d ms, expected %d",
               s.timeoutTicks, timeoutMs, s.tickMs, ticks);
    FUZZ_CHECK(s.minRadius == readNumber(general, "MinRadius", 30), "minRadius %d", s.minRadius);
    FUZZ_CHECK(s.stopMode == readNumber(general, "stopmode", 1), "stopMode %d", s.stopMode);
    FUZZ_CHECK(s.beep == (readText(general, "beep", "False", 200) == "True"), "beep %d", s.beep);
    FUZZ_CHECK(s.confirm == (readText(general, "kakunin", "False", 200) == "True"), "confirm %d", s.confirm);
    checkText("waveFile", s.waveFile, readText(general, "wave", "", kMaxTextBytes + 1), false);
    const bool english = readText(general, "Language", "", kMaxTextBytes + 1) == "en";
    FUZZ_CHECK((s.language == Language::English) == english, "language %d", static_cast<int>(s.language));

    for (int kind = 0; kind < kGestureKindCount; ++kind) {
        const char* name = kGestureNames[kind];
        const GestureConfig& g = m.gestures[kind];
        const Tree::Key* gesture = subkey(t, name);
        FUZZ_CHECK(g.split == (readText(gesture, "D4Flag", "False", 200) == "True"), "%s split %d", name, g.split);
        const int32_t level = readNumber(gesture, "orbiorbi", 1);
        FUZZ_CHECK(g.turnLevel == level, "%s turnLevel %d, expected %d", name, g.turnLevel, level);
        for (int zone = 0; zone < kZoneCount; ++zone) {
            const std::string_view text = readText(gesture, kZoneValueNames[zone], "0", 200);
            const size_t comma = text.find(',');
            const std::string_view code = text.substr(0, comma);
            const std::string_view param = comma == std::string_view::npos ? "" : text.substr(comma + 1);
            const ActionSlot& slot = g.slots[zone];
            FUZZ_CHECK(slot.code == atoiSaturated(code), "%s zone %d: code %d from %zu bytes", name, zone, slot.code,
                       code.size());
            char what[32];
            std::snprintf(what, sizeof what, "%s zone %d param", name, zone);
            checkText(what, slot.param, param, true);
        }
    }
}

// Every field off its default and every text unterminated, so that a field
// the load leaves alone shows.
void scramble(ConfigModel& m) {
    std::memset(&m, 0xA5, sizeof m);
    m.settings.beep = true;
    m.settings.confirm = false;
    for (GestureConfig& g : m.gestures) g.split = true;
}

// ---- Building the registry from the input ----------------------------------

// Lengths where the readers' buffers end, and some others.
const size_t kLengths[] = {0, 1, 2, 3, 4, 10, 141, 142, 143, 144, 145, 146, 198, 199, 200, 201, 202, 255, 300};

std::string makeData(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:  // bytes as they come
        return in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 24));
    case 1: {  // a text of a chosen length, ending in a pattern (a double-byte character, digits)
        std::string head = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 12));
        const std::string pattern = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 3));
        size_t length = in.PickValueInArray(kLengths);
        length += in.ConsumeIntegralInRange<size_t>(0, 2);
        std::string text = head;
        while (!pattern.empty() && text.size() < length) text += pattern;
        if (text.size() > length) text.resize(length);
        const int nuls = in.ConsumeIntegralInRange<int>(0, 2);
        text.append(static_cast<size_t>(nuls), '\0');
        return text + in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 4));
    }
    case 2: {  // a slot text: a number, a comma and a long parameter
        std::string text = std::to_string(in.ConsumeIntegral<int32_t>()) + ",";
        const unsigned char lead = in.ConsumeBool() ? 0x82 : in.ConsumeIntegral<unsigned char>();
        const size_t length = in.PickValueInArray(kLengths);
        while (text.size() < length) text += in.ConsumeBool() ? 'a' : static_cast<char>(lead);
        return text + std::string(1, '\0');
    }
    default:  // a DWORD
        return in.ConsumeBytesAsString(4);
    }
}

const char* const kGeneralNames[] = {"iniset", "timer", "MinRadius", "wave", "beep",
                                     "kakunin", "timeout", "stopmode", "Language", "other"};
const char* const kGestureValueNames[] = {"D4Flag", "orbiorbi", "D0", "D1", "D2", "D3", "D4", "d0", "D5"};
const uint32_t kTypes[] = {REG_SZ_, REG_SZ_, 0 /*NONE*/, 2 /*EXPAND_SZ*/, 3 /*BINARY*/, 4 /*DWORD*/, 7 /*MULTI_SZ*/, 11};

void build(FuzzedDataProvider& in, FuzzRegistry& reg) {
    // Which keys exist: Software, the product key, the general subkey, the six gestures.
    std::vector<std::string> paths = {"software", "software\\orbiton", "software\\orbiton\\orbiton"};
    for (const char* g : kGestureNames) paths.push_back("software\\orbiton\\" + lower(g));
    const uint16_t present = in.ConsumeIntegral<uint16_t>();
    for (size_t i = 0; i < paths.size(); ++i)
        if (present & (1u << i)) reg.tree.keys[paths[i]];
    const uint8_t failures = in.ConsumeIntegral<uint8_t>();
    if ((failures & 0xF0) == 0xF0) reg.tree.keys[paths[failures % paths.size()]].denied = true;
    reg.setFails = (failures & 0x0F) == 0x0F;

    while (in.remaining_bytes() > 0) {
        const size_t keyIndex = in.ConsumeIntegralInRange<size_t>(1, paths.size() - 1);
        const std::string& path = paths[keyIndex];
        auto key = reg.tree.keys.find(path);
        const char* name = keyIndex == 2 ? in.PickValueInArray(kGeneralNames) : in.PickValueInArray(kGestureValueNames);
        Value v{name, in.PickValueInArray(kTypes), makeData(in)};
        if (key != reg.tree.keys.end()) key->second.values[lower(name)] = v;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    FuzzRegistry reg;
    build(in, reg);
    // FUZZ_TRACE=1 shows the registry an input builds, for writing and checking seeds.
    static const bool show = std::getenv("FUZZ_TRACE") != nullptr;
    if (show) {
        for (const auto& [path, key] : reg.tree.keys) {
            std::fprintf(stderr, "[%s]%s\n", path.c_str(), key.denied ? " (access denied)" : "");
            for (const auto& [lowerName, v] : key.values) {
                std::fprintf(stderr, "  %s type %u, %zu bytes: ", v.name.c_str(), v.type, v.data.size());
                fuzz::printBytes(stderr, v.data);
                std::fputc('\n', stderr);
            }
        }
    }
    const bool presetsDue = firstRunDue(reg.tree);
    const std::vector<Change> expected = presetsDue ? presetChanges(reg.tree, reg.setFails) : std::vector<Change>{};

    ConfigModel model;
    scramble(model);
    {
        SettingsStore store(reg, model);
        store.load();
        checkChanges("load", reg.changes, expected, presetsDue);
        checkModel(model, reg.tree);

        // A reload through the held product key fills every field again, and
        // writes the presets again only if "iniset" still reads as 0.
        const bool dueAgain = firstRunDue(reg.tree);
        const std::vector<Change> expectedAgain =
            dueAgain ? presetChanges(reg.tree, reg.setFails) : std::vector<Change>{};
        reg.changes.clear();
        scramble(model);
        store.load();
        checkChanges("reload", reg.changes, expectedAgain, dueAgain);
        checkModel(model, reg.tree);
    }
    FUZZ_CHECK(reg.open.empty(), "%zu key handles still open after the store is gone", reg.open.size());
    return 0;
}
