// The settings over an ini file built from the input: whatever its bytes,
// the load and a write never crash, every byte the file held is still in
// it afterwards, in order, and a fresh open reads back what was written and
// finds nothing more to write. The first bytes choose whether the file can
// be replaced.

#include <cstdint>
#include <map>
#include <string>

#include "fuzz_check.h"
#include "settings/config_model.h"
#include "settings/ini_registry.h"
#include "settings/settings_store.h"

using namespace orbiton;

namespace {

constexpr const char* kIni = "orbiton.ini";

struct Files : IniFiles {
    std::map<std::string, std::string> files;
    bool readOnly = false;
    int writes = 0;

    ReadResult readWhole(const char* path, ByteBuffer& out) override {
        out.clear();
        auto it = files.find(path);
        if (it == files.end()) return ReadResult::Missing;
        return out.append(it->second.data(), it->second.size()) ? ReadResult::Read : ReadResult::Failed;
    }
    bool writeWhole(const char* path, const char* bytes, size_t count) override {
        ++writes;
        files[path] = std::string(bytes, count);
        return true;
    }
    bool replace(const char* from, const char* to) override {
        if (readOnly) return false;
        auto it = files.find(from);
        if (it == files.end()) return false;
        files[to] = it->second;
        files.erase(it);
        return true;
    }
    bool remove(const char* path) override { return files.erase(path) != 0; }
};

bool holdsInOrder(const std::string& whole, const std::string& part) {
    size_t at = 0;
    for (char b : part) {
        at = whole.find(b, at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool readOnly = size > 0 && (data[0] & 1);
    const std::string input(reinterpret_cast<const char*>(data), size);
    Files files;
    files.files[kIni] = input;
    files.readOnly = readOnly;
    {
        IniRegistry registry(files);
        FUZZ_CHECK(registry.open(kIni), "open failed");
        ConfigModel model;
        SettingsStore store(registry, model);
        store.load();
        const bool stored = store.writeValueChecked("D0R", "D1", "2,\x95\x5C.exe");
        FUZZ_CHECK(stored != readOnly, "write %d read-only %d", stored, readOnly);
        FUZZ_CHECK(registry.openKeys() <= 1, "%d keys open", registry.openKeys());
    }
    const std::string& now = files.files[kIni];
    if (readOnly) FUZZ_CHECK(now == input, "a read-only file changed");
    FUZZ_CHECK(holdsInOrder(now, input), "a byte of the file was lost");
    FUZZ_CHECK(files.files.size() == 1, "a temporary file was left");
    if (readOnly) return 0;

    files.writes = 0;
    IniRegistry again(files);
    FUZZ_CHECK(again.open(kIni), "reopen failed");
    ConfigModel model;
    SettingsStore store(again, model);
    store.load();
    FUZZ_CHECK(files.writes == 0, "the second load wrote %d times", files.writes);
    char out[300];
    FUZZ_CHECK(store.readStoredText("D0R", "D1", sizeof out, out) && std::string(out) == "2,\x95\x5C.exe",
               "the value written is not read back");
    return 0;
}
