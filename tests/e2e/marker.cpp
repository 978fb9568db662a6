// marker: the program that the end-to-end scenarios put into gesture slots.
// It appends its command line (everything after the program name) and "\n"
// to a log and exits, so a scenario reads exactly which slots ran, in order.
//
// The log is %ORBITON_MARKER_LOG%, or C:\orbiton_markers.txt when that is
// not set. Exit code 0 when the line was written, 1 otherwise.
//
// Built by the win32 preset (tests/e2e/CMakeLists.txt) into build/win32/e2e.

#include <windows.h>

#include <string.h>

// The command line after the program name. Not WinMain's lpCmdLine: the C
// runtime skips the blanks after the name as signed chars, "<= ' '", and so
// eats a Shift-JIS lead byte (0x81 to 0xFC) that follows them, as in
// "marker.exe 表示" (0x95 0x5C ...).
const char* arguments() {
    const char* p = GetCommandLineA();
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p) ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* commandLine = arguments();
    char path[MAX_PATH];
    DWORD len = GetEnvironmentVariableA("ORBITON_MARKER_LOG", path, sizeof path);
    if (len == 0 || len >= sizeof path) lstrcpyA(path, "C:\\orbiton_markers.txt");

    HANDLE log = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;

    // One WriteFile for the whole line keeps lines whole when markers run
    // close together.
    char line[4096];
    size_t n = strlen(commandLine);
    if (n > sizeof line - 1) n = sizeof line - 1;
    memcpy(line, commandLine, n);
    line[n++] = '\n';
    DWORD written = 0;
    BOOL ok = WriteFile(log, line, (DWORD)n, &written, nullptr);
    CloseHandle(log);
    return ok && written == n ? 0 : 1;
}
