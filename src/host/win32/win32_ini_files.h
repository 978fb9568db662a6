// The file operations of the ini registry on the disk: paths in code page
// 932, converted for the wide calls. A replace is one MoveFileEx that
// writes through, so that the rename is on the disk when it returns; it is
// refused when the file it would replace is read-only.
#pragma once

#include "settings/ini_registry.h"

namespace orbiton {

class Win32IniFiles final : public IniFiles {
public:
    // The largest file read, in bytes: far beyond any settings file, and
    // no reason to take the whole heap for a file that is something else.
    static constexpr unsigned long kMaxFileBytes = 16u << 20;

    ReadResult readWhole(const char* path, ByteBuffer& out) override;
    bool writeWhole(const char* path, const char* bytes, size_t count) override;
    bool replace(const char* from, const char* to) override;
    bool remove(const char* path) override;
};

}  // namespace orbiton
