// The settings over an ini file built from the input: whatever its bytes,
// the load and a write never crash, every line the file held is still in it
// afterwards, in order (but for the lines of the values written, whose
// texts change: a first run's presets and the one value the target writes),
// and a fresh open reads back what was written and finds nothing more to
// write; after an edit from outside, the registry that is open reads what a
// fresh one reads, and a read again that fails keeps it and writes nothing.
// The first bytes choose whether the file can be replaced.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "settings/config_model.h"
#include "settings/ini_registry.h"
#include "settings/settings_store.h"
#include "support/fake_ini_files.h"

using namespace orbiton;

namespace {

constexpr const char* kIni = "orbiton.ini";

using testing::FakeIniFiles;
using testing::keepsLines;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool readOnly = size > 0 && (data[0] & 1);
    const std::string input(reinterpret_cast<const char*>(data), size);
    FakeIniFiles files(kIni);
    files.files[kIni] = input;
    files.fileReadOnly = readOnly;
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
    FUZZ_CHECK(keepsLines(now, input), "a line of the file was lost");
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

    // Another program rewrites the file: the registry that is open reads
    // what a fresh one reads; then a read again that fails keeps what was
    // read and writes nothing.
    const std::string edited = files.files[kIni] + "\r\n[FuzzEdit]\r\nname=edited\r\n";
    files.files[kIni] = edited;
    char seen[300], fresh[300];
    const bool found = store.readStoredText("FuzzEdit", "name", sizeof seen, seen);
    {
        IniRegistry other(files);
        FUZZ_CHECK(other.open(kIni), "open after the edit failed");
        ConfigModel otherModel;
        SettingsStore otherStore(other, otherModel);
        const bool freshFound = otherStore.readStoredText("FuzzEdit", "name", sizeof fresh, fresh);
        FUZZ_CHECK(found == freshFound && (!found || std::strcmp(seen, fresh) == 0),
                   "the open registry reads other than a fresh one after an edit");
    }
    FUZZ_CHECK(found, "the edit is not read");
    files.readFails = true;
    files.writes = 0;
    store.load();
    FUZZ_CHECK(store.readStoredText("FuzzEdit", "name", sizeof seen, seen) && std::strcmp(seen, fresh) == 0,
               "a failed read again lost what was read");
    FUZZ_CHECK(!store.writeValueChecked("D0R", "D2", "3"), "a write went on after a failed read");
    FUZZ_CHECK(files.writes == 0 && files.files[kIni] == edited, "a failed read again let a write through");
    return 0;
}
