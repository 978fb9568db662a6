// startup_timer: how long a program takes from its start to a visible window
// that waits for input (see startup_cost.sh).
//
//   startup_timer.exe CLASS COMMAND_LINE
//
// Starts COMMAND_LINE, waits until the process first waits for input with
// an empty queue (WaitForInputIdle: its start-up is done and its message
// loop runs) and a visible top-level window of class CLASS exists, prints
// the time from just before the start to then in microseconds, closes the
// window and waits for the process to end. Exit code 0 when all of it
// happened, 1 otherwise.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_timer CLASS COMMAND_LINE\n");
        return 1;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, argv[2], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "startup_timer: cannot start %s\n", argv[2]);
        return 1;
    }
    if (WaitForInputIdle(process.hProcess, 20000) != 0) {
        std::fprintf(stderr, "startup_timer: %s did not become idle\n", argv[2]);
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    HWND w = nullptr;
    for (int tries = 0; tries < 20000; ++tries) {
        w = FindWindowA(argv[1], nullptr);
        if (w != nullptr && IsWindowVisible(w)) break;
        w = nullptr;
        Sleep(1);
    }
    QueryPerformanceCounter(&end);
    if (w == nullptr) {
        std::fprintf(stderr, "startup_timer: no visible window of class %s\n", argv[1]);
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    std::printf("%lld\n", (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart);
    std::fflush(stdout);
    PostMessageA(w, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
