#include "settings/settings_store.h"

#include <cstring>

#include "text/sjis.h"

namespace orbiton {

namespace {

constexpr const char* kSoftwareKey = "Software";
constexpr const char* kProductKey = "ORBITON";
constexpr uint32_t kNumberCapacity = 200;
constexpr uint32_t kSlotCapacity = 200;
constexpr uint32_t kSwitchCapacity = 200;
constexpr uint32_t kWaveCapacity = kMaxTextBytes + 1;
constexpr int32_t kDefaultTickMs = 50;
// Slot value names: "D" and the zone digit.
const char* const kSlotNames[kZoneCount] = {"D0", "D1", "D2", "D3", "D4"};

// A key the store opened itself, closed when it goes out of scope.
struct ScopedKey {
    ScopedKey(Host& host) : host(host) {}
    ~ScopedKey() {
        if (key != 0) host.regCloseKey(key);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    Host& host;
    Hkey key = 0;
};

long createSubkey(Host& host, Hkey parent, const char* name, Hkey* out) {
    return host.regCreateKeyEx(parent, name, "", REG_OPTION_NON_VOLATILE_, KEY_ALL_ACCESS_, out);
}

void setText(Host& host, Hkey key, const char* name, const char* text) {
    host.regSetValueEx(key, name, REG_SZ_, reinterpret_cast<const uint8_t*>(text),
                       static_cast<uint32_t>(std::strlen(text) + 1));
}

bool isTrue(const char* text) { return std::strcmp(text, "True") == 0; }

}  // namespace

SlotTextParts splitSlotText(std::string_view slotText) {
    const size_t comma = slotText.find(',');
    if (comma == std::string_view::npos) return {slotText, {}};
    return {slotText.substr(0, comma), slotText.substr(comma + 1)};
}

SettingsStore::~SettingsStore() {
    if (productKey != 0) host.regCloseKey(productKey);
}

Hkey SettingsStore::obtainProductKey(bool create) {
    if (productKey != 0) return productKey;
    ScopedKey software(host);
    if (host.regOpenKeyEx(HKEY_CURRENT_USER_, kSoftwareKey, KEY_ALL_ACCESS_, &software.key) != ERROR_SUCCESS_) {
        software.key = 0;
        return 0;
    }
    Hkey product = 0;
    const long rc = create ? createSubkey(host, software.key, kProductKey, &product)
                           : host.regOpenKeyEx(software.key, kProductKey, KEY_ALL_ACCESS_, &product);
    if (rc == ERROR_SUCCESS_) productKey = product;
    return productKey;
}

bool SettingsStore::readRaw(const char* subKey, const char* valueName, uint32_t capacity, char* out) {
    const Hkey product = obtainProductKey(false);
    if (product == 0 || capacity == 0) return false;
    ScopedKey sub(host);
    if (host.regOpenKeyEx(product, subKey, KEY_ALL_ACCESS_, &sub.key) != ERROR_SUCCESS_) {
        sub.key = 0;
        return false;
    }
    uint32_t type = 0;
    uint32_t size = capacity;
    if (host.regQueryValueEx(sub.key, valueName, &type, reinterpret_cast<uint8_t*>(out), &size) !=
        ERROR_SUCCESS_)
        return false;
    // The text ends at its first NUL or at the end of the data. Data that
    // fills the whole buffer without a NUL (only binary data written from
    // outside) is a text of capacity bytes: like any longer one it does not
    // fit, and cutting it could leave half a double-byte character.
    if (size > capacity) size = capacity;
    const void* nul = std::memchr(out, '\0', size);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - out) : size;
    if (length >= capacity) return false;
    out[length] = '\0';
    return true;
}

void SettingsStore::readText(const char* subKey, const char* valueName, const char* defaultText,
                             uint32_t capacity, char* out) {
    if (capacity == 0) return;
    if (readRaw(subKey, valueName, capacity, out)) return;
    copyShiftJisCut(out, defaultText, capacity - 1);
}

int32_t SettingsStore::readNumber(const char* subKey, const char* valueName, int32_t defaultNumber) {
    char text[kNumberCapacity];
    if (!readRaw(subKey, valueName, kNumberCapacity, text) || text[0] == '\0') return defaultNumber;
    return parseDecimal(text);
}

void SettingsStore::writeValue(const char* subKey, const char* valueName, const char* text) {
    const Hkey product = obtainProductKey(true);
    if (product == 0) return;
    ScopedKey sub(host);
    if (createSubkey(host, product, subKey, &sub.key) != ERROR_SUCCESS_) {
        sub.key = 0;
        return;
    }
    setText(host, sub.key, valueName, text);
}

void SettingsStore::writeGesture(const char* subKey, const char* splitText,
                                 const char* const slotTexts[kZoneCount]) {
    ScopedKey software(host), product(host), gesture(host);
    if (host.regOpenKeyEx(HKEY_CURRENT_USER_, kSoftwareKey, KEY_ALL_ACCESS_, &software.key) != ERROR_SUCCESS_) {
        software.key = 0;
        return;
    }
    if (createSubkey(host, software.key, kProductKey, &product.key) != ERROR_SUCCESS_) {
        product.key = 0;
        return;
    }
    if (createSubkey(host, product.key, subKey, &gesture.key) != ERROR_SUCCESS_) {
        gesture.key = 0;
        return;
    }
    setText(host, gesture.key, "D4Flag", splitText);
    for (int zone = 0; zone < kZoneCount; ++zone) setText(host, gesture.key, kSlotNames[zone], slotTexts[zone]);
}

void SettingsStore::writeFirstRunDefaults() {
    writeValue(kGeneralSubkey, "iniset", "1");
    struct Preset {
        const char* subKey;
        const char* split;
        const char* slots[kZoneCount];
    };
    static const Preset presets[kGestureKindCount] = {
        {"D0R", "False", {"1,notepad.exe", "0", "0", "0", "0"}},
        {"D0L", "False", {"20", "0", "0", "0", "0"}},
        {"D1R", "True", {"0", "80", "81", "82", "83"}},
        {"D1L", "False", {"31", "0", "0", "0", "0"}},
        {"D2R", "False", {"4,プログラム マネージャ", "0", "0", "0", "0"}},
        {"D2L", "False", {"11", "0", "0", "0", "0"}},
    };
    for (const Preset& p : presets) writeGesture(p.subKey, p.split, p.slots);
}

void SettingsStore::load() {
    if (readNumber(kGeneralSubkey, "iniset", 0) == 0) writeFirstRunDefaults();

    AppSettings& s = model.settings;
    s.tickMs = readNumber(kGeneralSubkey, "timer", kDefaultTickMs);
    // A timer of 0 or below would be a 1 ms (or no) timer and a zero divisor.
    if (s.tickMs < 1) s.tickMs = kDefaultTickMs;
    s.minRadius = readNumber(kGeneralSubkey, "MinRadius", 30);
    readText(kGeneralSubkey, "wave", "", kWaveCapacity, s.waveFile);
    char text[kSlotCapacity];
    readText(kGeneralSubkey, "beep", "False", kSwitchCapacity, text);
    s.beep = isTrue(text);
    readText(kGeneralSubkey, "kakunin", "False", kSwitchCapacity, text);
    s.confirm = isTrue(text);
    s.timeoutTicks = timeoutTicksFor(readNumber(kGeneralSubkey, "timeout", 1000), s.tickMs);
    s.stopMode = readNumber(kGeneralSubkey, "stopmode", 1);

    for (GestureKind kind = 0; kind < kGestureKindCount; ++kind) {
        GestureConfig& g = model.gestures[kind];
        const char* name = gestureKindName(kind);
        readText(name, "D4Flag", "False", kSwitchCapacity, text);
        g.turnLevel = readNumber(name, "orbiorbi", 1);
        g.split = isTrue(text);
        for (int zone = 0; zone < kZoneCount; ++zone) {
            readText(name, kSlotNames[zone], "0", kSlotCapacity, text);
            const SlotTextParts parts = splitSlotText(text);
            g.slots[zone].code = parseDecimal(parts.code);
            copyShiftJisCut(g.slots[zone].param, parts.param, kMaxTextBytes);
        }
    }
}

}  // namespace orbiton
