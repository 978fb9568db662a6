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

struct SlotTextParts {
    std::string_view code;
    std::string_view param;
};

// Cuts a slot text at its first comma: "4,a,b" gives "4" and "a,b".
// (A comma byte never occurs inside a Shift-JIS double-byte character.)
SlotTextParts splitSlotText(std::string_view slotText);

struct SettingsStore {
    SettingsStore(Host& host, ConfigModel& model) : host(host), model(model) {}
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

    Host& host;
    ConfigModel& model;
    // The product key, held from the first operation that finds or creates it.
    Hkey productKey = 0;

private:
    Hkey obtainProductKey(bool create);
    bool readRaw(const char* subKey, const char* valueName, uint32_t capacity, char* out);
};

}  // namespace orbiton
