// The settings as a registry file: what `orbictl export` writes and
// `orbictl import` reads. The text is regedit's REGEDIT4 form, in CP932:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\ORBITON]
//   @="default value"
//   "name"="text with \\ and \" escaped"
//   "count"=dword:0000001e
//   "bytes"=hex:01,02,ff
//   "list"=hex(7):61,00,00
//
//   [HKEY_CURRENT_USER\Software\ORBITON\Sub]
//
// with CRLF line ends. Only the tree under HKEY_CURRENT_USER\Software\ORBITON
// is written or read. The reader also takes regedit's own Unicode export
// (UTF-16LE with a byte order mark, header "Windows Registry Editor Version
// 5.00"), whose lines it turns into CP932 through a function the caller
// passes in, and then reads like REGEDIT4 lines.
//
// Nothing here allocates or throws: the writer hands its bytes to a sink,
// and the reader reads the whole file once to check it and, only when all
// of it is good, a second time to hand its keys and values to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbiton::regfile {

constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// A physical line of a file is at most this many bytes, its line end not
// counted (CP932 bytes; for a Unicode file, UTF-16 code units).
constexpr size_t kMaxLineBytes = 4096;
// A value's data is at most this many bytes.
constexpr size_t kMaxValueBytes = 16384;
// Room for the reader's error message and its NUL.
constexpr size_t kMessageCapacity = 96;

// The root of everything written and read.
constexpr std::string_view kRootKey = "HKEY_CURRENT_USER\\Software\\ORBITON";

// One value: its name ("" for the key's default value), its registry type
// and its bytes as the registry holds them (a REG_SZ's with its NUL).
struct Value {
    std::string_view name;
    uint32_t type = kRegNone;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// One key: its path below the root ("" for the root itself, "A\\B" for
// HKEY_CURRENT_USER\Software\ORBITON\A\B) and its values.
struct Key {
    std::string_view path;
    const Value* values = nullptr;
    size_t valueCount = 0;
};

// Receives the writer's bytes; false when they could not be written, which
// ends the text there.
struct ByteSink {
    virtual bool write(const char* bytes, size_t size) = 0;

protected:
    ~ByteSink() = default;
};

// Writes keys as a REGEDIT4 file. Keys are written in the order of their
// paths compared case-insensitively component by component (a key right
// before its subkeys), values by their names compared case-insensitively
// (the default value first): the registry's names ignore case, so the
// text does not depend on which case a version wrote or on the order in
// which the registry lists them. A REG_SZ is written as a string when its
// bytes are a CP932 text ending with its one NUL and holding no CR, LF or
// other NUL; any other REG_SZ, and any other type, as hex(N) (REG_BINARY as
// hex:, a four-byte REG_DWORD as dword:), so nothing is lost. Hex lists are
// wrapped as regedit wraps them: after the comma that passes column 76, a
// "\" and a line that starts with two spaces. False when the sink failed.
bool write(const Key* keys, size_t keyCount, ByteSink& sink);

// Turns count UTF-16 code units into CP932 bytes in out (capacity bytes);
// returns the bytes written, or SIZE_MAX when a character has no CP932 form
// or the bytes do not fit.
using WideToCp932 = size_t (*)(const char16_t* wide, size_t count, char* out, size_t capacity, void* context);

// Receives what a good file holds, in the order of the file: each section
// as a key, each value line as a value of the section above it. A later
// value of the same key and name replaces the earlier one, as in regedit.
struct OperationSink {
    virtual void key(std::string_view path) = 0;
    virtual void value(std::string_view path, const Value& value) = 0;

protected:
    ~OperationSink() = default;
};

// What made a file unreadable: its 1-based line (0: the file as a whole)
// and a message in English.
struct Error {
    uint32_t line = 0;
    char message[kMessageCapacity] = {};
};

// Reads a registry file. On any fault in any byte of it, fills error and
// returns false before the sink has seen anything; otherwise hands the
// whole content to the sink and returns true. toCp932 is used for a
// Unicode file only; null refuses one.
bool read(const uint8_t* bytes, size_t size, WideToCp932 toCp932, void* context, OperationSink& sink,
          Error& error);

}  // namespace orbiton::regfile
