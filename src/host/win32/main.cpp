// The Windows entry point: builds the program over the real API and runs it.
#include <windows.h>

#include "host/win32/win32_host.h"
#include "shell/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int showCommand) {
    // Plain locals: they live as long as the message loop, and a
    // function-local static would need a thread-safe guard, whose runtime
    // brings the exception machinery into the executable.
    orbiton::Win32Host host;
    orbiton::App app(host);
    return orbiton::runProgram(app, orbiton::Hinstance{reinterpret_cast<uintptr_t>(instance)},
                               orbiton::Hinstance{reinterpret_cast<uintptr_t>(previous)}, showCommand);
}
