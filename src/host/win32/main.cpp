// The Windows entry point: builds the program over the real API and runs it.
//
// Portable mode: when a file orbiton.ini is beside orbiton.exe, the
// settings live in it (the ini registry over the disk's files) and the
// registry is not touched at all. Without it the program is the same as
// ever: the Win32 host is its registry too.
#include <windows.h>

#include "host/win32/code_page.h"
#include "host/win32/win32_host.h"
#include "host/win32/win32_ini_files.h"
#include "settings/ini_registry.h"
#include "shell/app.h"

namespace {

constexpr wchar_t kSettingsFileName[] = L"orbiton.ini";
constexpr DWORD kPathUnits = orbiton::IniRegistry::kPathCapacity;

enum class SettingsFile { None, Named, Unnamed };

// Whether orbiton.ini is beside the program, a file and not a folder; its
// path in code page 932 in out when it is. Unnamed: it is there, but its
// path has a character code page 932 cannot hold. A program path too long
// for the buffer is not looked beside: there is no portable mode so deep.
SettingsFile settingsFileBeside(char (&out)[orbiton::IniRegistry::kPathCapacity]) {
    wchar_t path[kPathUnits];
    const DWORD length = GetModuleFileNameW(nullptr, path, kPathUnits);
    if (length == 0 || length >= kPathUnits) return SettingsFile::None;
    DWORD folder = length;
    while (folder > 0 && path[folder - 1] != L'\\' && path[folder - 1] != L'/') --folder;
    constexpr DWORD nameUnits = sizeof kSettingsFileName / sizeof *kSettingsFileName;  // with its NUL
    if (folder + nameUnits > kPathUnits) return SettingsFile::None;
    for (DWORD i = 0; i < nameUnits; ++i) path[folder + i] = kSettingsFileName[i];
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return SettingsFile::None;
    BOOL defaulted = FALSE;
    const int bytes = WideCharToMultiByte(orbiton::kProgramCodePage, WC_NO_BEST_FIT_CHARS, path, -1, out,
                                          static_cast<int>(sizeof out), nullptr, &defaulted);
    return bytes == 0 || defaulted ? SettingsFile::Unnamed : SettingsFile::Named;
}

int run(orbiton::Win32Host& host, orbiton::Registry& registry, HINSTANCE instance, HINSTANCE previous,
        int showCommand) {
    orbiton::App app(host, registry);
    return orbiton::runProgram(app, orbiton::Hinstance{reinterpret_cast<uintptr_t>(instance)},
                               orbiton::Hinstance{reinterpret_cast<uintptr_t>(previous)}, showCommand);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int showCommand) {
    // Plain locals: they live as long as the message loop, and a
    // function-local static would need a thread-safe guard, whose runtime
    // brings the exception machinery into the executable.
    orbiton::Win32Host host;
    char settingsPath[orbiton::IniRegistry::kPathCapacity];
    const SettingsFile file = settingsFileBeside(settingsPath);
    if (file == SettingsFile::None) return run(host, host, instance, previous, showCommand);
    // A file that cannot be named or read leaves the settings at their
    // defaults, and nothing is written anywhere.
    orbiton::Win32IniFiles files;
    orbiton::IniRegistry settings(files);
    if (file == SettingsFile::Named) settings.open(settingsPath);
    return run(host, settings, instance, previous, showCommand);
}
