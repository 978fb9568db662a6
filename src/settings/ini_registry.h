// The registry role over an ini file: the settings of a portable copy,
// kept in a file beside the program instead of under
// HKEY_CURRENT_USER\Software\ORBITON.
//
// The file is the product key: each subkey of it is a section named like
// the key ("[ORBITON]", "[D0R]"), each value a line "name=text" with the
// same name and the same text, code page 932 bytes as they are. The file
// is read whole when the registry opens and held in memory, as its bytes;
// every read looks the value up there. It is read again whenever a section
// is opened while no other section is open (each read of a value and each
// write of a gesture or a value opens one), so that what another program
// wrote into the file since (an import, a text editor) is what the next
// load reads. Every write that changes a value
// makes the whole new file, writes it to a temporary file in the same
// folder and renames that over the old one: a crash or a full disk in the
// middle leaves the old file whole. Only when the new file is in place
// does the memory take the new bytes, so that what is read is always what
// the file holds.
//
// What the file holds beyond the values is kept as it is, byte for byte:
// comments, blank lines, lines that are neither a section nor a value,
// sections of other names, line ends of either kind. A write changes the
// text of one line or adds one line (and a section header for a new
// section), nothing else.
//
// Decisions:
// - Names of sections and values match without regard to the case of
//   single-byte letters, as the registry's do; a value keeps the name it
//   was first written under. The first line of a name in file order is the
//   value; later ones of the same name are kept but never read.
// - No escapes: a text is the bytes after the first '=' up to the line's
//   end, exactly (spaces, '=', ';', '[' and a 0x5C trail byte included).
//   A text that cannot be one line (a CR or LF in it), or a name that
//   could not be read back as the same name, is refused with
//   ERROR_INVALID_PARAMETER_ and nothing is written.
// - Only REG_SZ is written: any other type is refused with
//   ERROR_INVALID_PARAMETER_. A text's data ends at its first NUL.
// - A subkey comes into the file with its first value: creating one that
//   has none yet writes nothing.
// - A file that exists but cannot be read, before anything was read from
//   it, gives a tree whose sections refuse to open (ERROR_ACCESS_DENIED_:
//   there, but not readable, so that the settings store takes it for no
//   first run) and refuses every write: nothing may replace what could not
//   be read. A write that cannot be put in place answers
//   ERROR_ACCESS_DENIED_ and changes nothing, in the file or in memory.
// - A read again that fails, or finds the file gone that was read or
//   written, keeps the bytes held and refuses writes until a read again
//   succeeds. A file that was missing at open stays an empty tree, which
//   the first write makes.
// - A UTF-8 byte order mark at the file's start is no part of its first
//   line, and a rewrite keeps it. The texts are code page 932 all the
//   same: the mark is only passed over, as an editor may have put it
//   there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"
#include "text/byte_buffer.h"

namespace orbiton {

// The few file operations the ini registry makes, so that a test puts its
// own files (and their faults) in place of the disk's. Paths are code page
// 932 bytes.
struct IniFiles {
    enum class ReadResult { Read, Missing, Failed };
    // Reads the whole file into out (emptied first).
    virtual ReadResult readWhole(const char* path, ByteBuffer& out) = 0;
    // Creates or truncates the file and writes exactly these bytes to the
    // disk; false when any of it could not be written.
    virtual bool writeWhole(const char* path, const char* bytes, size_t count) = 0;
    // Renames from over to, replacing to when it exists, in one step.
    virtual bool replace(const char* from, const char* to) = 0;
    virtual bool remove(const char* path) = 0;

protected:
    ~IniFiles() = default;
};

class IniRegistry final : public Registry {
public:
    IniRegistry(IniFiles& files) : files(files) {}
    ~IniRegistry();
    IniRegistry(const IniRegistry&) = delete;
    IniRegistry& operator=(const IniRegistry&) = delete;

    // Reads the file at path (a missing one is an empty tree). false when
    // the path does not fit or the file could not be read, and then the
    // tree is empty and every write refused. Until it is called, nothing
    // can be read or written.
    bool open(const char* path);
    // Whether writes can be tried: the file was read (or is missing) when
    // it was last read.
    bool writable() const { return readable; }
    // The bytes held, which are the file's as last read or written.
    const ByteBuffer& contents() const { return text; }

    // The temporary file beside path: path and this suffix.
    static constexpr const char* kTemporarySuffix = ".new";
    // Room for a path, in bytes: MAX_PATH_ characters of two bytes.
    static constexpr size_t kPathCapacity = 2 * MAX_PATH_;

    // Registry. HKEY_CURRENT_USER_ holds "Software", which holds
    // "ORBITON" (both there always, whatever the case); its subkeys are the
    // sections. No other key can be opened or created; a subkey path may
    // name several levels at once ("Software\ORBITON\D0R").
    long regOpenKeyEx(Hkey key, const char* subKey, uint32_t access, Hkey* result) override;
    long regCreateKeyEx(Hkey key, const char* subKey, const char* keyClass, uint32_t options, uint32_t access,
                        Hkey* result) override;
    long regQueryValueEx(Hkey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) override;
    long regSetValueEx(Hkey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) override;
    long regCloseKey(Hkey key) override;
    // The product key's subkeys are its sections in the order of their
    // first headers (a name once, whatever its case); a section's values
    // are its names in file order, every one REG_SZ_, each the first line
    // of its name, as a read finds them.
    long regEnumKeyEx(Hkey key, uint32_t index, char* name, uint32_t* nameSize) override;
    long regEnumValue(Hkey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type) override;

    // Longest section name, in bytes.
    static constexpr size_t kMaxSectionBytes = 255;
    static constexpr int kMaxOpenKeys = 32;
    int openKeys() const;

private:
    enum Level { kRoot, kSoftware, kProduct, kSection };
    struct OpenKey {
        uintptr_t handle = 0;  // 0: a free slot
        Level level = kRoot;
        char section[kMaxSectionBytes + 1] = {};
    };
    long walk(Hkey key, const char* subKey, bool create, Hkey* result);
    const OpenKey* find(Hkey key) const;
    bool sectionOpen() const;
    // Reads the file again (see the decisions above); at open, a missing
    // file is an empty tree.
    void refresh(bool atOpen);
    // Writes next whole in place of the file; on success the memory holds it.
    bool store(ByteBuffer& next);

    // What the bytes held are: nothing read (not opened, or the file could
    // not be read), the empty tree of a file that was missing, or the
    // file's bytes as last read or written.
    enum class Held { Nothing, NoFile, File };

    IniFiles& files;
    ByteBuffer text;
    Held held = Held::Nothing;
    bool readable = false;
    char path[kPathCapacity] = {};
    char temporary[kPathCapacity + 8] = {};
    OpenKey keys[kMaxOpenKeys];
    uintptr_t nextHandle = 0x7A000;
};

}  // namespace orbiton
