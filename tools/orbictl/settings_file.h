// orbictl's export and import: the settings under
// HKEY_CURRENT_USER\Software\ORBITON as a registry file (settings/reg_file.h),
// over any registry role: the system's, or an ini file's (a portable copy).
//
// Decisions:
// - An export opens every key for reading only and writes nothing; with no
//   product key it still makes a whole file: the header and the root's
//   section, which imports as the empty key.
// - An import reads and checks the whole file before the first write (the
//   reader does, and then everything it hands over is checked once more:
//   what the target cannot hold is refused with its line, nothing written).
//   Values are written in the order of the file, each right after its key
//   is created: a later value of the same name replaces the earlier one.
//   Before the first write, every key of the file that is there already is
//   opened for writing: one that refuses stops the import, nothing written.
// - A Unicode export carries REG_EXPAND_SZ and REG_MULTI_SZ (hex(2),
//   hex(7)) as UTF-16 bytes; they are turned into code page 932 as the
//   line's text is, because the registry role takes the program's code page
//   for every text type. A character the code page cannot hold, or an odd
//   number of bytes, refuses the file with the value's line. A REG_SZ
//   given as hex(1) there cannot be told from a quoted text in what the
//   reader hands over, and is written as it comes.
// - Into an ini file only texts go, in the root's sections: a value of any
//   other type, a value of the root key itself, a key two levels below the
//   root, or a text the file cannot carry as one line refuses the import
//   with its line. The whole new file is made in memory and put in place of
//   the old one in one step: it changes whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"
#include "settings/ini_registry.h"
#include "settings/reg_file.h"

namespace orbiton::orbictl {

// What stopped an export or an import: the file's line it is about (0:
// none, or the file as a whole) and what, in English.
struct SettingsProblem {
    uint32_t line = 0;
    char text[384] = {};
};

enum class ExportResult {
    Written,       // out holds the file
    NoProductKey,  // nothing is stored: out holds the header and the root's section
    Unreadable,    // a key or value could not be read whole; problem says which
};

// Reads every key and value under the product key and writes them as a
// REGEDIT4 file into out (emptied first).
ExportResult exportSettings(Registry& registry, ByteBuffer& out, SettingsProblem& problem);

// How a Unicode file's lines and texts become code page 932.
struct Converter {
    regfile::WideToCp932 toCp932 = nullptr;
    void* context = nullptr;
};

struct ImportCounts {
    uint32_t keys = 0;
    uint32_t values = 0;
    uint32_t written = 0;  // values written
};

enum class ImportResult {
    Imported,
    BadFile,        // not read or refused, problem says where: nothing is written
    NotWritable,    // a key of the file that is there takes no writes: nothing is written
    WriteFailed,    // a write failed, problem says which: the values before it are written
    IniNotWritten,  // the new ini file could not be put in place: the old one is whole
};

// Imports a registry file's bytes into the registry.
ImportResult importSettings(Registry& registry, const uint8_t* file, size_t size, const Converter& converter,
                            ImportCounts& counts, SettingsProblem& problem);

// Imports a registry file's bytes into the ini file at path that ini was
// opened on (over files), as one replace of the whole file.
ImportResult importSettingsToIni(IniFiles& files, const char* path, const IniRegistry& ini, const uint8_t* file,
                                 size_t size, const Converter& converter, ImportCounts& counts,
                                 SettingsProblem& problem);

// Writes bytes in place of the file at path: to path and ".new" first, then
// renamed over it, so that a failure leaves an old file whole.
bool replaceFile(IniFiles& files, const char* path, const char* bytes, size_t size);

}  // namespace orbiton::orbictl
