/*
 * Serves registry calls from two places at once: a real registry opened for reading, and fixed
 * arrays that take the writes. Opening or creating a key builds a lower-case path from its
 * parent's, tries the real key, then falls back on the paths kept in memory, and hands out a slot
 * number disguised as a handle. Later calls turn that handle back into its slot, whose path
 * selects kept values and whose real handle, null when the key exists only in memory, reaches the
 * rest. Kept values hang on paths, not handles, so they outlive the closing of a key.
 */
#include "orbictl/read_only_registry.h"

#include <cstring>

#include "text/text_builder.h"

namespace orbiton::orbictl {

namespace {

// KEY_READ: the client opens nothing for writing.
constexpr uint32_t kKeyRead = 0x20019;
constexpr long kErrorInvalidHandle = 6;
constexpr long kErrorNotEnoughMemory = 8;

// The handles this registry gives out: distinct from the predefined roots
// (0x80000000 and above) and from any real key, which is never handed out.
constexpr uintptr_t kHandleBase = 0x0B0E0000;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Registry names are in any case: paths and value names are kept in lower
// case (ASCII letters alone change; the program's names are ASCII).
bool copyLower(char* out, uint32_t capacity, const char* text) {
    // The capacity counts the NUL, so 32 bytes take 31 characters. On false, out holds a partial
    // copy with no terminator and must not be read as a string.
    uint32_t i = 0;
    for (; text[i]; ++i) {
        if (i + 1 >= capacity) return false;
        out[i] = lower(text[i]);
    }
    out[i] = '\0';
    return true;
}

}  // namespace

// Real handles still open are closed here, so the real registry must outlive this object.
ReadOnlyRegistry::~ReadOnlyRegistry() {
    for (OpenKey& k : keys)
        if (k.used && k.real) real.regCloseKey(k.real);
}

ReadOnlyRegistry::OpenKey* ReadOnlyRegistry::find(Hkey key) {
    // The range is checked before indexing: 0x0B0E0003 is slot 3, while 0x0B0E0010 lies just past
    // the 16 slots.
    if (key.value < kHandleBase || key.value >= kHandleBase + kOpenKeys) return nullptr;
    OpenKey& k = keys[key.value - kHandleBase];
    return k.used ? &k : nullptr;
}

bool ReadOnlyRegistry::isKeptKey(const char* path) const {
    for (int i = 0; i < keptKeyCount; ++i)
        if (std::strcmp(keptKeys[i], path) == 0) return true;
    return false;
}

// A null name means the default value, kept under an empty name. A name too long to be kept simply
// finds nothing.
ReadOnlyRegistry::KeptValue* ReadOnlyRegistry::keptValue(const char* path, const char* name) {
    char lowered[kNameBytes];
    if (!copyLower(lowered, kNameBytes, name ? name : "")) return nullptr;
    for (int i = 0; i < valueCount; ++i)
        if (std::strcmp(values[i].path, path) == 0 && std::strcmp(values[i].name, lowered) == 0) return &values[i];
    return nullptr;
}

long ReadOnlyRegistry::open(Hkey parent, const char* subKey, bool create, Hkey* result) {
    // The parent: one of ours, or a root of the real registry.
    char path[kPathBytes];
    Hkey realParent;
    if (const OpenKey* p = find(parent)) {
        std::memcpy(path, p->path, kPathBytes);
        realParent = p->real;
    } else if (parent.value >= kHandleBase && parent.value < kHandleBase + kOpenKeys) {
        return kErrorInvalidHandle;  // one of ours, closed
    } else {
        // The root's number starts the path, so equal subkeys under different roots stay apart.
        TextBuilder(path, sizeof path).add("root").addHex(parent.value, 8);
        realParent = parent;
    }
    const size_t parentLength = std::strlen(path);
    if (subKey && *subKey) {
        // Leaves room for the separator and a NUL. With a parent of 20 characters, 107 bytes
        // remain, so subKey may have 106.
        if (parentLength + 1 >= kPathBytes) return kErrorNotEnoughMemory;
        path[parentLength] = '\\';
        if (!copyLower(path + parentLength + 1, static_cast<uint32_t>(kPathBytes - parentLength - 1), subKey))
            return kErrorNotEnoughMemory;
    }

    // The slot is found before the real key is opened, so a full table returns with no real handle
    // left to close.
    int slot = 0;
    while (slot < kOpenKeys && keys[slot].used) ++slot;
    if (slot == kOpenKeys) return kErrorNotEnoughMemory;

    Hkey opened;
    long rc = ERROR_FILE_NOT_FOUND_;
    // A key under one that exists only here does not exist in the registry.
    if (realParent) rc = real.regOpenKeyEx(realParent, subKey, kKeyRead, &opened);
    if (rc != ERROR_SUCCESS_) {
        // The null handle marks the key as existing only in memory, which the other methods test
        // before calling the real registry.
        opened = nullptr;
        if (rc != ERROR_FILE_NOT_FOUND_) return rc;  // refused, or the parent is gone: as the registry says
        // Creating a key already kept just opens it again, without using a second entry.
        if (!isKeptKey(path)) {
            if (!create) return rc;
            if (keptKeyCount == kKeptKeys) {
                full = true;
                return kErrorNotEnoughMemory;
            }
            std::memcpy(keptKeys[keptKeyCount++], path, kPathBytes);
        }
    }
    OpenKey& k = keys[slot];
    k.used = true;
    k.real = opened;
    std::memcpy(k.path, path, kPathBytes);
    *result = Hkey{kHandleBase + static_cast<uintptr_t>(slot)};
    return ERROR_SUCCESS_;
}

long ReadOnlyRegistry::regOpenKeyEx(Hkey key, const char* subKey, uint32_t, Hkey* result) {
    return open(key, subKey, false, result);
}

long ReadOnlyRegistry::regCreateKeyEx(Hkey key, const char* subKey, const char*, uint32_t, uint32_t, Hkey* result) {
    return open(key, subKey, true, result);
}

long ReadOnlyRegistry::regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
    OpenKey* k = find(key);
    if (k == nullptr) return kErrorInvalidHandle;
    // Kept values come first, so a value written here hides the real one of the same name.
    if (const KeptValue* v = keptValue(k->path, name)) {
        // As the registry answers: the size needed, and the data when it fits.
        if (type) *type = v->type;
        if (size == nullptr) return data ? ERROR_MORE_DATA_ : ERROR_SUCCESS_;
        // The caller's room is saved before the needed size overwrites it. A 4-byte value asked
        // for with room for 2 sets size to 4, leaves data untouched and returns ERROR_MORE_DATA_.
        const uint32_t room = *size;
        *size = v->size;
        if (data == nullptr) return ERROR_SUCCESS_;
        if (room < v->size) return ERROR_MORE_DATA_;
        std::memcpy(data, v->data, v->size);
        return ERROR_SUCCESS_;
    }
    if (!k->real) return ERROR_FILE_NOT_FOUND_;
    return real.regQueryValueEx(k->real, name, type, data, size);
}

long ReadOnlyRegistry::regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    OpenKey* k = find(key);
    if (k == nullptr) return kErrorInvalidHandle;
    if (size > kDataBytes || (size > 0 && data == nullptr)) {
        full = true;
        return kErrorNotEnoughMemory;
    }
    KeptValue* v = keptValue(k->path, name);
    if (v == nullptr) {
        // The count is tested first, so the copy never lands past the array. A name that does not
        // fit leaves the count alone, and the half-filled entry stays invisible.
        if (valueCount == kKeptValues || !copyLower(values[valueCount].name, kNameBytes, name ? name : "")) {
            full = true;
            return kErrorNotEnoughMemory;
        }
        v = &values[valueCount++];
        std::memcpy(v->path, k->path, kPathBytes);
    }
    v->type = type;
    v->size = size;
    if (size) std::memcpy(v->data, data, size);
    return ERROR_SUCCESS_;
}

long ReadOnlyRegistry::regCloseKey(Hkey key) {
    OpenKey* k = find(key);
    if (k == nullptr) return kErrorInvalidHandle;
    if (k->real) real.regCloseKey(k->real);
    *k = OpenKey{};
    return ERROR_SUCCESS_;
}

long ReadOnlyRegistry::regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) {
    // The current user's root has no slot here, so find would reject it; it goes straight to the
    // real registry.
    if (key == HKEY_CURRENT_USER_) return real.regEnumKeyEx(key, index, name, nameSize);
    OpenKey* k = find(key);
    if (k == nullptr) return kErrorInvalidHandle;
    return k->real ? real.regEnumKeyEx(k->real, index, name, nameSize) : ERROR_NO_MORE_ITEMS_;
}

long ReadOnlyRegistry::regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) {
    OpenKey* k = find(key);
    if (k == nullptr) return kErrorInvalidHandle;
    return k->real ? real.regEnumValue(k->real, index, name, nameSize, type) : ERROR_NO_MORE_ITEMS_;
}

}  // namespace orbiton::orbictl
