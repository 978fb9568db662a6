// The orbictl console program: the client over the real windowing calls,
// its lines on standard output and standard error.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstdio>

#include "host/win32/win32_host.h"
#include "host/win32/win32_ini_files.h"
#include "orbictl/orbictl.h"

namespace {

struct StandardConsole final : orbiton::orbictl::Console {
    // Flushed line by line, so that a failed write is seen with its line
    // and not after the exit code is decided.
    bool out(const char* line) override {
        const bool written = std::fputs(line, stdout) >= 0 && std::fputc('\n', stdout) != EOF;
        return std::fflush(stdout) == 0 && written;
    }
    void err(const char* line) override {
        // Keep the order of the two streams when both go to one place.
        std::fflush(stdout);
        std::fputs(line, stderr);
        std::fputc('\n', stderr);
    }
    // A registry file's bytes as they are: the stream is in binary mode
    // while they go out (its text mode would make each LF of the lines a
    // CRLF, and each CRLF of the file a CR CR LF).
    bool outBytes(const char* bytes, size_t size) override {
        if (std::fflush(stdout) != 0) return false;
        const int fd = _fileno(stdout);
        const int mode = _setmode(fd, _O_BINARY);
        const bool written = std::fwrite(bytes, 1, size, stdout) == size;
        const bool flushed = std::fflush(stdout) == 0;
        if (mode != -1) _setmode(fd, mode);
        return written && flushed;
    }
};

// A Unicode registry file's text in code page 932; a character the code
// page cannot hold (no best fit: it would read back as another) is refused.
size_t wideToCp932(const char16_t* wide, size_t count, char* out, size_t capacity, void*) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 is the system's wide text");
    if (count == 0) return 0;
    if (count > INT_MAX || capacity == 0) return SIZE_MAX;
    const int room = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(wide),
                                      static_cast<int>(count), out, room, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return SIZE_MAX;
    return static_cast<size_t>(n);
}

}  // namespace

int main(int argc, char** argv) {
    orbiton::Win32Host host;
    StandardConsole console;
    orbiton::Win32IniFiles files;
    const orbiton::orbictl::SettingsFiles settingsFiles{files, wideToCp932, nullptr};
    // The trace dump's receiving window belongs to this executable's module.
    const orbiton::Hinstance instance{reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr))};
    const int code = orbiton::orbictl::run(argc, argv, host, host, console, instance, &host, &settingsFiles);
    std::fflush(stdout);
    return code;
}
