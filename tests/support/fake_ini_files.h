// A folder of files in memory behind IniFiles, with the faults of a disk,
// the settings over an ini file in it, and the check that a rewrite of the
// file kept the lines it must keep.
// Shared by the unit tests and the ini registry's fuzz target, so it holds
// nothing of GoogleTest.
#pragma once

#include <cctype>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "settings/config_model.h"
#include "settings/ini_registry.h"
#include "settings/settings_store.h"

namespace orbiton::testing {

struct FakeIniFiles : IniFiles {
    // The file fileReadOnly keeps: the ini the registry replaces.
    explicit FakeIniFiles(std::string ini) : ini(std::move(ini)) {}

    const std::string ini;
    std::map<std::string, std::string> files;
    bool readFails = false;          // the file is there but cannot be read
    bool folderReadOnly = false;     // nothing new can be made in the folder
    bool fileReadOnly = false;       // the ini cannot be replaced
    bool diskFullAfterHalf = false;  // a write stops half way
    bool crashBeforeRename = false;  // the program ends after the write: no rename, no clean-up
    int failReads = 0;               // so many reads more fail, as readFails does
    int writes = 0;
    int replaces = 0;
    int reads = 0;

    ReadResult readWhole(const char* path, ByteBuffer& out) override {
        ++reads;
        out.clear();
        auto it = files.find(path);
        if (it == files.end()) return ReadResult::Missing;
        if (failReads > 0) {
            --failReads;
            return ReadResult::Failed;
        }
        if (readFails) return ReadResult::Failed;
        return out.append(it->second.data(), it->second.size()) ? ReadResult::Read : ReadResult::Failed;
    }
    bool writeWhole(const char* path, const char* bytes, size_t count) override {
        ++writes;
        if (folderReadOnly || (fileReadOnly && path == ini)) return false;
        if (diskFullAfterHalf) {
            files[path] = std::string(bytes, count / 2);
            return false;
        }
        files[path] = std::string(bytes, count);
        return true;
    }
    bool replace(const char* from, const char* to) override {
        if (crashBeforeRename || fileReadOnly || folderReadOnly) return false;
        auto it = files.find(from);
        if (it == files.end()) return false;
        ++replaces;
        files[to] = it->second;
        files.erase(it);
        return true;
    }
    bool remove(const char* path) override {
        if (crashBeforeRename) return false;
        return files.erase(path) != 0;
    }
};

// The settings over an ini file: a registry of it, a model and its store,
// as the program builds them in portable mode.
struct IniSettings {
    IniRegistry registry;
    ConfigModel model;
    SettingsStore store{registry, model};
    const char* const path;
    IniSettings(IniFiles& files, const char* path) : registry(files), path(path) {}
    bool open() { return registry.open(path); }
    // A start: the file opened, and if it was, the settings loaded.
    bool openAndLoad() {
        if (!open()) return false;
        store.load();
        return true;
    }
};

// Whether a line may hold a value that a first run's presets or the one
// write of the callers ("D1") change: a name below in any case (ASCII
// letters), blanks, then '='.
inline bool mayBeWritten(const std::string& line) {
    const size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    const size_t eq = line.find('=', i);
    if (eq == std::string::npos) return false;
    std::string name = line.substr(i, eq - i);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* written : {"iniset", "d4flag", "d0", "d1", "d2", "d3", "d4"})
        if (name == written) return true;
    return false;
}

// Every line of the old file that no write may change is in the new one, in order.
inline bool keepsLines(const std::string& now, const std::string& old) {
    size_t at = 0;
    for (size_t start = 0; start < old.size();) {
        size_t end = old.find('\n', start);
        if (end == std::string::npos) end = old.size();
        std::string line = old.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || mayBeWritten(line)) continue;
        const size_t found = now.find(line, at);
        if (found == std::string::npos) return false;
        at = found + line.size();
    }
    return true;
}

}  // namespace orbiton::testing
