// Every setting lives in the registry under HKEY_CURRENT_USER\Software\ORBITON:
// the general values in the subkey "ORBITON", each gesture in a subkey named
// after its kind. All values are REG_SZ texts. The store is the only code that
// touches the registry.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host.h"
#include "settings/config_model.h"

namespace orbiton {

// The subkey of the general values; each gesture's subkey is named after
// its kind (gestureKindName).
constexpr const char* kGeneralSubkey = "ORBITON";

// What a switch value holds: on only for exactly the first.
constexpr const char* kSwitchOnText = "True";
constexpr const char* kSwitchOffText = "False";

// How a stored value's text is read.
enum class ValueKind {
    Number,  // decimal, read as atoi does; a missing or empty text is the default number
    Switch,  // on only for exactly kSwitchOnText
    Text,    // a path, at most kMaxTextBytes bytes
    Slot,    // an action code, and after the first comma its parameter
};

// One stored value: its name, how its text is read, what a missing value
// stands for, and where the value read goes in Target.
template <typename Target>
struct StoredValue {
    const char* name;
    ValueKind kind;
    int32_t defaultNumber;    // Number
    const char* defaultText;  // Switch, Text and Slot
    void (*apply)(Target& target, int32_t number, bool on, const char* text);
};

// Every stored value, in the order load reads it; the setup dialogs write
// them under these names. The rows are together in settings_store.cpp.
using GeneralValue = StoredValue<AppSettings>;
using GestureValue = StoredValue<GestureConfig>;
using SlotValue = StoredValue<ActionSlot>;

// "iniset", in the subkey "ORBITON": whether the first-run presets are
// written. A missing value stands for 0, a first run; the presets leave
// kInstalledText. Read first, and put into no setting.
extern const GeneralValue kInstalledValue;
constexpr const char* kInstalledText = "1";

// The general values, in the subkey "ORBITON".
enum GeneralValueId { kTimerValue, kMinRadiusValue, kWaveValue, kBeepValue, kConfirmValue,
                      kTimeoutValue, kStopModeValue, kLanguageValue, kGeneralValueCount };
extern const GeneralValue kGeneralValues[kGeneralValueCount];

// "Language": English for exactly kEnglishText, Japanese for anything else
// or nothing. Never part of the first-run presets; written only when the
// user chooses.
constexpr const char* kEnglishText = "en";
constexpr const char* kJapaneseText = "ja";

// Each gesture's values, in its subkey: whether it is split into the
// quadrants and its turn level, then the slots of the zones ("D" and the
// zone's digit).
enum GestureValueId { kSplitValue, kTurnLevelValue, kGestureValueCount };
extern const GestureValue kGestureValues[kGestureValueCount];
extern const SlotValue kSlotValues[kZoneCount];

struct SlotTextParts {
    std::string_view code;
    std::string_view param;
};

// Cuts a slot text at its first comma: "4,a,b" gives "4" and "a,b".
// (A comma byte never occurs inside a Shift-JIS double-byte character.)
SlotTextParts splitSlotText(std::string_view slotText);

struct SettingsStore {
    SettingsStore(Registry& registry, ConfigModel& model) : registry(registry), model(model) {}
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Replaces every field of the model from the registry, writing the
    // first-run presets first when "iniset" reads as 0.
    void load();

    void writeValue(const char* subKey, const char* valueName, const char* text);
    // writeValue that says whether the text was stored.
    bool writeValueChecked(const char* subKey, const char* valueName, const char* text);
    void writeGesture(const char* subKey, const char* splitText, const char* const slotTexts[kZoneCount]);
    void writeFirstRunDefaults();

    // Reads into out (capacity bytes); the default when the subkey or value
    // is missing or does not fit.
    void readText(const char* subKey, const char* valueName, const char* defaultText,
                  uint32_t capacity, char* out);
    int32_t readNumber(const char* subKey, const char* valueName, int32_t defaultNumber);
    // The stored text alone: false, and out empty, when the subkey or value
    // is missing or does not fit (for a client that shows what is stored).
    bool readStoredText(const char* subKey, const char* valueName, uint32_t capacity, char* out);

    Registry& registry;
    ConfigModel& model;
    // How many times load has run: a reader that keeps what it made of
    // the settings sees when they were read again.
    uint32_t loads = 0;
    // The product key, held from the first operation that finds or creates it.
    Hkey productKey;

private:
    // How a read ended: with a text; without one (a key or the value is
    // missing, or it does not fit); or at a key that is there but refused
    // the access asked for.
    enum class Lookup { Found, Missing, Refused };
    // The held product key, or a new one; rc is what the failed open answered.
    Hkey obtainProductKey(bool create, long& rc);
    void dropProductKey();
    Lookup readRaw(const char* subKey, const char* valueName, uint32_t capacity, char* out);
    long readOnce(const char* subKey, const char* valueName, uint32_t capacity, char* out);
    long writeOnce(const char* subKey, const char* valueName, const char* text);
    // Reads one value as its kind says: a Number's number is returned, any
    // other kind's text is put into text, which has room for the longest.
    int32_t readValue(const char* subKey, const char* valueName, ValueKind kind, int32_t defaultNumber,
                      const char* defaultText, char* text);
    // Reads one value as its row says, into target.
    template <typename Target>
    void loadValue(const char* subKey, const StoredValue<Target>& value, Target& target);
};

}  // namespace orbiton
