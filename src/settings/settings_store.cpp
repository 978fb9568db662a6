#include "settings/settings_store.h"

#include <algorithm>
#include <cstring>

#include "host/scoped.h"
#include "text/decimal.h"
#include "text/shift_jis.h"

namespace orbiton {

namespace {

constexpr const char* kSoftwareKey = "Software";
constexpr const char* kProductKey = "ORBITON";
constexpr uint32_t kNumberCapacity = 200;
constexpr uint32_t kSlotCapacity = 200;
constexpr uint32_t kSwitchCapacity = 200;
constexpr uint32_t kWaveCapacity = kMaxTextBytes + 1;
// Room for the text of a value of any kind.
constexpr uint32_t kValueTextBytes = std::max({kSlotCapacity, kSwitchCapacity, kWaveCapacity});

long setText(Registry& registry, Hkey key, const char* name, const char* text) {
    return registry.regSetValueEx(key, name, REG_SZ_, reinterpret_cast<const uint8_t*>(text),
                                  static_cast<uint32_t>(std::strlen(text) + 1));
}

bool isTrue(const char* text) { return std::strcmp(text, kSwitchOnText) == 0; }

// A zone's slot: the code before the first comma, the parameter after it.
void applySlot(ActionSlot& slot, int32_t, bool, const char* text) {
    const SlotTextParts parts = splitSlotText(text);
    slot.code = parseDecimal(parts.code);
    copyShiftJisCut(slot.param, parts.param, kMaxTextBytes);
}

}  // namespace

const GeneralValue kInstalledValue = {"iniset", ValueKind::Number, 0, nullptr, nullptr};

const GeneralValue kGeneralValues[kGeneralValueCount] = {
    {"timer", ValueKind::Number, kDefaultTickMs, nullptr,
     // A timer of 0 or below would be a 1 ms (or no) timer and a zero divisor.
     [](AppSettings& s, int32_t n, bool, const char*) { s.tickMs = n < 1 ? kDefaultTickMs : n; }},
    {"MinRadius", ValueKind::Number, kDefaultMinRadius, nullptr,
     [](AppSettings& s, int32_t n, bool, const char*) { s.minRadius = n; }},
    {"wave", ValueKind::Text, 0, "",
     [](AppSettings& s, int32_t, bool, const char* text) { copyShiftJisCut(s.waveFile, text, kMaxTextBytes); }},
    {"beep", ValueKind::Switch, 0, kSwitchOffText, [](AppSettings& s, int32_t, bool on, const char*) { s.beep = on; }},
    {"kakunin", ValueKind::Switch, 0, kSwitchOffText,
     [](AppSettings& s, int32_t, bool on, const char*) { s.confirm = on; }},
    // Read after the timer: the timeout is kept in ticks of it.
    {"timeout", ValueKind::Number, kDefaultTimeoutMs, nullptr,
     [](AppSettings& s, int32_t n, bool, const char*) { s.timeoutTicks = timeoutTicksFor(n, s.tickMs); }},
    {"stopmode", ValueKind::Number, kDefaultStopMode, nullptr,
     [](AppSettings& s, int32_t n, bool, const char*) { s.stopMode = n; }},
    {"Language", ValueKind::Text, 0, "",
     [](AppSettings& s, int32_t, bool, const char* text) {
         s.language = std::strcmp(text, kEnglishText) == 0 ? Language::English : Language::Japanese;
     }},
};

const GestureValue kGestureValues[kGestureValueCount] = {
    {"D4Flag", ValueKind::Switch, 0, kSwitchOffText,
     [](GestureConfig& g, int32_t, bool on, const char*) { g.split = on; }},
    {"orbiorbi", ValueKind::Number, kDefaultTurnLevel, nullptr,
     [](GestureConfig& g, int32_t n, bool, const char*) { g.turnLevel = n; }},
};

// A missing slot is code 0, which does nothing.
const SlotValue kSlotValues[kZoneCount] = {
    {"D0", ValueKind::Slot, 0, "0", applySlot},
    {"D1", ValueKind::Slot, 0, "0", applySlot},
    {"D2", ValueKind::Slot, 0, "0", applySlot},
    {"D3", ValueKind::Slot, 0, "0", applySlot},
    {"D4", ValueKind::Slot, 0, "0", applySlot},
};

SlotTextParts splitSlotText(std::string_view slotText) {
    const size_t comma = slotText.find(',');
    if (comma == std::string_view::npos) return {slotText, {}};
    // Cut by hand: the comma is known to be inside, and substr's range check
    // would bring its exception (and its machinery) into the program.
    return {std::string_view(slotText.data(), comma),
            std::string_view(slotText.data() + comma + 1, slotText.size() - comma - 1)};
}

SettingsStore::~SettingsStore() {
    if (productKey) registry.regCloseKey(productKey);
}

Hkey SettingsStore::obtainProductKey(bool create, long& rc) {
    rc = ERROR_SUCCESS_;
    if (productKey) return productKey;
    ScopedKey software(registry, HKEY_CURRENT_USER_, kSoftwareKey, ScopedKey::Open);
    rc = software.result();
    if (!software.isOpen()) return nullptr;
    ScopedKey product(registry, software.get(), kProductKey, create ? ScopedKey::Create : ScopedKey::Open);
    rc = product.result();
    productKey = product.release();
    return productKey;
}

// A held product key that has been deleted since (by hand or by another
// program) is dead: everything through it fails with ERROR_KEY_DELETED, even
// once the key exists again, and every setting written would go nowhere.
void SettingsStore::dropProductKey() {
    if (productKey) registry.regCloseKey(productKey);
    productKey = nullptr;
}

long SettingsStore::readOnce(const char* subKey, const char* valueName, uint32_t capacity, char* out) {
    long rc;
    const Hkey product = obtainProductKey(false, rc);
    if (!product) return rc;
    ScopedKey sub(registry, product, subKey, ScopedKey::Open);
    if (!sub.isOpen()) return sub.result();
    uint32_t type = 0;
    uint32_t size = capacity;
    rc = registry.regQueryValueEx(sub.get(), valueName, &type, reinterpret_cast<uint8_t*>(out), &size);
    if (rc != ERROR_SUCCESS_) return rc;
    // The text ends at its first NUL or at the end of the data. Data that
    // fills the whole buffer without a NUL (only binary data written from
    // outside) is a text of capacity bytes: like any longer one it does not
    // fit, and cutting it could leave half a double-byte character.
    if (size > capacity) size = capacity;
    const void* nul = std::memchr(out, '\0', size);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - out) : size;
    if (length >= capacity) return ERROR_MORE_DATA_;
    out[length] = '\0';
    return ERROR_SUCCESS_;
}

SettingsStore::Lookup SettingsStore::readRaw(const char* subKey, const char* valueName, uint32_t capacity,
                                             char* out) {
    if (capacity == 0) return Lookup::Missing;
    long rc = readOnce(subKey, valueName, capacity, out);
    if (rc == ERROR_KEY_DELETED_) {
        dropProductKey();
        rc = readOnce(subKey, valueName, capacity, out);
    }
    if (rc == ERROR_SUCCESS_) return Lookup::Found;
    return rc == ERROR_ACCESS_DENIED_ ? Lookup::Refused : Lookup::Missing;
}

void SettingsStore::readText(const char* subKey, const char* valueName, const char* defaultText,
                             uint32_t capacity, char* out) {
    if (capacity == 0) return;
    if (readRaw(subKey, valueName, capacity, out) == Lookup::Found) return;
    copyShiftJisCut(out, defaultText, capacity - 1);
}

int32_t SettingsStore::readNumber(const char* subKey, const char* valueName, int32_t defaultNumber) {
    char text[kNumberCapacity];
    if (readRaw(subKey, valueName, kNumberCapacity, text) != Lookup::Found || text[0] == '\0') return defaultNumber;
    return parseDecimal(text);
}

long SettingsStore::writeOnce(const char* subKey, const char* valueName, const char* text) {
    long rc;
    const Hkey product = obtainProductKey(true, rc);
    if (!product) return rc;
    ScopedKey sub(registry, product, subKey, ScopedKey::Create);
    if (!sub.isOpen()) return sub.result();
    return setText(registry, sub.get(), valueName, text);
}

void SettingsStore::writeValue(const char* subKey, const char* valueName, const char* text) {
    writeValueChecked(subKey, valueName, text);
}

bool SettingsStore::writeValueChecked(const char* subKey, const char* valueName, const char* text) {
    long rc = writeOnce(subKey, valueName, text);
    if (rc == ERROR_KEY_DELETED_) {
        // Made anew, as the first write of a fresh installation makes it.
        dropProductKey();
        rc = writeOnce(subKey, valueName, text);
    }
    return rc == ERROR_SUCCESS_;
}

bool SettingsStore::readStoredText(const char* subKey, const char* valueName, uint32_t capacity, char* out) {
    if (capacity == 0) return false;
    if (readRaw(subKey, valueName, capacity, out) == Lookup::Found) return true;
    out[0] = '\0';
    return false;
}

void SettingsStore::writeGesture(const char* subKey, const char* splitText,
                                 const char* const slotTexts[kZoneCount]) {
    ScopedKey software(registry, HKEY_CURRENT_USER_, kSoftwareKey, ScopedKey::Open);
    if (!software.isOpen()) return;
    ScopedKey product(registry, software.get(), kProductKey, ScopedKey::Create);
    if (!product.isOpen()) return;
    ScopedKey gesture(registry, product.get(), subKey, ScopedKey::Create);
    if (!gesture.isOpen()) return;
    setText(registry, gesture.get(), kGestureValues[kSplitValue].name, splitText);
    for (int zone = 0; zone < kZoneCount; ++zone)
        setText(registry, gesture.get(), kSlotValues[zone].name, slotTexts[zone]);
}

void SettingsStore::writeFirstRunDefaults() {
    writeValue(kGeneralSubkey, kInstalledValue.name, kInstalledText);
    // One preset per gesture kind, in the order of the kinds; the turn
    // levels are left to their default.
    struct Preset {
        const char* split;
        const char* slots[kZoneCount];
    };
    static const Preset presets[kGestureKindCount] = {
        {kSwitchOffText, {"1,notepad.exe", "0", "0", "0", "0"}},  // D0R
        {kSwitchOffText, {"20", "0", "0", "0", "0"}},             // D0L
        {kSwitchOnText, {"0", "80", "81", "82", "83"}},           // D1R
        {kSwitchOffText, {"31", "0", "0", "0", "0"}},             // D1L
        {kSwitchOffText, {"4,プログラム マネージャ", "0", "0", "0", "0"}},  // D2R
        {kSwitchOffText, {"11", "0", "0", "0", "0"}},             // D2L
    };
    for (GestureKind kind = 0; kind < kGestureKindCount; ++kind)
        writeGesture(gestureKindName(kind), presets[kind].split, presets[kind].slots);
}

int32_t SettingsStore::readValue(const char* subKey, const char* valueName, ValueKind kind, int32_t defaultNumber,
                                 const char* defaultText, char* text) {
    switch (kind) {
    case ValueKind::Number: return readNumber(subKey, valueName, defaultNumber);
    case ValueKind::Switch: readText(subKey, valueName, defaultText, kSwitchCapacity, text); break;
    case ValueKind::Text: readText(subKey, valueName, defaultText, kWaveCapacity, text); break;
    case ValueKind::Slot: readText(subKey, valueName, defaultText, kSlotCapacity, text); break;
    }
    return 0;
}

template <typename Target>
void SettingsStore::loadValue(const char* subKey, const StoredValue<Target>& value, Target& target) {
    char text[kValueTextBytes] = {};
    const int32_t number = readValue(subKey, value.name, value.kind, value.defaultNumber, value.defaultText, text);
    value.apply(target, number, isTrue(text), text);
}

void SettingsStore::load() {
    ++loads;
    // A first run is an "iniset" that is missing or reads as 0. A key that is
    // there but refuses the open tells nothing of it: taken for a first run,
    // it would have the presets written over the user's gestures at every
    // start and reload.
    char installed[kNumberCapacity];
    const Lookup found = readRaw(kGeneralSubkey, kInstalledValue.name, kNumberCapacity, installed);
    if (found == Lookup::Missing || (found == Lookup::Found && parseDecimal(installed) == 0)) writeFirstRunDefaults();

    for (const GeneralValue& value : kGeneralValues) loadValue(kGeneralSubkey, value, model.settings);
    for (GestureKind kind = 0; kind < kGestureKindCount; ++kind) {
        const char* subKey = gestureKindName(kind);
        GestureConfig& gesture = model.gestures[kind];
        for (const GestureValue& value : kGestureValues) loadValue(subKey, value, gesture);
        for (int zone = 0; zone < kZoneCount; ++zone) loadValue(subKey, kSlotValues[zone], gesture.slots[zone]);
    }
}

}  // namespace orbiton
