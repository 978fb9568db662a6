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

constexpr const char* kGeneralSubkey = "ORBITON";
// A gesture's turn level, in the gesture's subkey.
constexpr const char* kTurnLevelName = "orbiorbi";
// A gesture's split flag and its slots ("D" and the zone digit), in its subkey.
constexpr const char* kSplitName = "D4Flag";
extern const char* const kSlotNames[kZoneCount];
// What a switch value holds: on only for exactly the first.
constexpr const char* kSwitchOnText = "True";
constexpr const char* kSwitchOffText = "False";

// One general value under the subkey "ORBITON": its name, how its text is
// read, and what a missing value stands for.
struct GeneralValue {
    enum Kind {
        Number,  // decimal, read as atoi does; a missing or empty text is the default number
        Switch,  // on only for exactly "True"
        Text,    // a path, at most kMaxTextBytes bytes
    };
    const char* name;
    Kind kind;
    int32_t defaultNumber;    // Number
    const char* defaultText;  // Switch and Text
    // Puts the value read into the settings.
    void (*apply)(AppSettings& settings, int32_t number, bool on, const char* text);
};

// The general values in the order load reads them; the setup dialogs write
// them under these names.
enum GeneralValueId { kTimerValue, kMinRadiusValue, kWaveValue, kBeepValue, kConfirmValue,
                      kTimeoutValue, kStopModeValue, kGeneralValueCount };
extern const GeneralValue kGeneralValues[kGeneralValueCount];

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
    void writeGesture(const char* subKey, const char* splitText, const char* const slotTexts[kZoneCount]);
    void writeFirstRunDefaults();

    // Reads into out (capacity bytes); the default when the subkey or value
    // is missing or does not fit.
    void readText(const char* subKey, const char* valueName, const char* defaultText,
                  uint32_t capacity, char* out);
    int32_t readNumber(const char* subKey, const char* valueName, int32_t defaultNumber);

    Registry& registry;
    ConfigModel& model;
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
    void loadGeneralValue(const GeneralValue& value);
};

}  // namespace orbiton
