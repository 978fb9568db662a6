// The orbictl console program: the client over the real windowing calls,
// its lines on standard output and standard error.
#include <windows.h>

#include <cstdio>

#include "host/win32/win32_host.h"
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
};

}  // namespace

int main(int argc, char** argv) {
    orbiton::Win32Host host;
    StandardConsole console;
    // The trace dump's receiving window belongs to this executable's module.
    const orbiton::Hinstance instance{reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr))};
    const int code = orbiton::orbictl::run(argc, argv, host, host, console, instance, &host);
    std::fflush(stdout);
    return code;
}
