// The registry as orbictl's list command sees it: every read reaches the
// real registry, no write ever does. The settings store writes the
// first-run presets while it loads when nothing is installed yet; here
// those writes (keys made, values set) are kept in memory and read back
// from there, so that the model loaded is the one a first run would store,
// and the registry is left exactly as it was. Keys are opened for reading
// only, whatever access the caller asks for.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace orbiton::orbictl {

class ReadOnlyRegistry final : public Registry {
public:
    explicit ReadOnlyRegistry(Registry& real) : real(real) {}
    ~ReadOnlyRegistry();
    ReadOnlyRegistry(const ReadOnlyRegistry&) = delete;
    ReadOnlyRegistry& operator=(const ReadOnlyRegistry&) = delete;

    long regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) override;
    long regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options, uint32_t access,
                        Hkey* result) override;
    long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) override;
    long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) override;
    long regCloseKey(Hkey key) override;
    // The real key's subkeys and values: what is kept in memory is not
    // listed (the store never walks a tree).
    long regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) override;
    long regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) override;

    // Whether a write found no room in memory (and was answered with an
    // error, as a full registry would answer it).
    bool overflowed() const { return full; }

    // Room: the store holds a few keys at a time and writes 37 values on a
    // first run; a key path is a handful of short names.
    static constexpr int kOpenKeys = 16;
    static constexpr int kKeptKeys = 16;
    static constexpr int kKeptValues = 64;
    static constexpr uint32_t kPathBytes = 128;
    static constexpr uint32_t kNameBytes = 32;
    static constexpr uint32_t kDataBytes = 256;

private:
    // An open key: the real one when it exists there, and its path (from
    // the root handle it was opened under, in lower case) for the values
    // and keys kept in memory.
    struct OpenKey {
        bool used = false;
        Hkey real;
        char path[kPathBytes] = {};
    };
    struct KeptValue {
        char path[kPathBytes] = {};
        char name[kNameBytes] = {};
        uint32_t type = 0;
        uint32_t size = 0;
        uint8_t data[kDataBytes] = {};
    };

    long open(Hkey parent, const char* subKey, bool create, Hkey* result);
    OpenKey* find(Hkey key);
    bool isKeptKey(const char* path) const;
    KeptValue* keptValue(const char* path, const char* name);

    Registry& real;
    OpenKey keys[kOpenKeys];
    char keptKeys[kKeptKeys][kPathBytes] = {};
    int keptKeyCount = 0;
    KeptValue values[kKeptValues];
    int valueCount = 0;
    bool full = false;
};

}  // namespace orbiton::orbictl
