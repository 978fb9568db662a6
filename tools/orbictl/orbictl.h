// orbictl: the command-line client of the panel's control messages.
//
// It finds every running panel (several copies of the program may run),
// sends each the control messages with a timeout, and says what they
// answered. Its option command shows or stores one general setting and
// has every panel read its settings again. Everything here is portable: the windows come through the seam's
// windowing role and the text goes to a Console, so the whole client runs
// natively over the test host. The console program around it is main.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"
#include "settings/ini_registry.h"
#include "settings/reg_file.h"

namespace orbiton::orbictl {

// What scripts can rely on.
enum ExitCode : int {
    kExitDone = 0,
    kExitUsage = 1,
    kExitNoPanel = 2,
    kExitNoAnswer = 3,  // a panel did not answer in time, or refused (answered 0)
    kExitOutputLost = 4,  // all else done, but standard output could not be written
    kExitSettingLost = 5,  // option: the value could not be stored; import: a write failed part way
    // health: a panel is not ticking (its last tick is older than
    // kTickingPeriods periods, or it did not answer in time). The lost
    // output keeps 4 there as well, when nothing else is wrong.
    kExitNotTicking = 4,
    // replay: the file cannot be read or is not a trace (as a usage error).
    kExitBadTrace = 1,
    // import: the file cannot be read, is not a registry file or holds what
    // cannot be imported (as a usage error); nothing is written.
    kExitBadSettingsFile = 1,
    // export: a key or value could not be read whole; nothing is written.
    kExitSettingsUnreadable = 3,
};

// health: a panel whose last tick is older than this many of its periods
// is not ticking.
constexpr uint32_t kTickingPeriods = 10;
// health: the longest wait for a panel's count of ticks to go on, when the
// time of its last tick is older than that (three periods, at most this).
constexpr uint32_t kLongestHealthWaitMs = 3000;

// replay: the largest file read.
constexpr uint32_t kLargestTraceFile = 4u << 20;
// import: the largest file read.
constexpr uint32_t kLargestSettingsFile = 4u << 20;

// How long one panel may take over one message. The panel answers between
// timer ticks, also inside its dialogs' loops; a panel that does not answer
// by then is reported and the others are still addressed.
constexpr uint32_t kAnswerTimeoutMs = 2000;

// Where the client's lines go: standard output and standard error. A line
// comes without its line end. out says whether the line was written: a full
// disk or a closed pipe loses the answer, and the caller must hear of it.
// outBytes writes bytes to standard output as they are, line ends
// included (a registry file's CRLF and code page 932 bytes); a console of
// lines alone cannot, and says false.
struct Console {
    virtual bool out(const char* line) = 0;
    virtual void err(const char* line) = 0;
    virtual bool outBytes(const char*, size_t) { return false; }

protected:
    ~Console() = default;
};

// What export and import need beyond the registry: the files (FILE, and
// the ini file of --ini PATH; paths in code page 932) and the turn of a
// Unicode registry file's UTF-16 text into code page 932.
struct SettingsFiles {
    IniFiles& files;
    regfile::WideToCp932 toCp932 = nullptr;
    void* context = nullptr;
};

// Runs one command line (argv[0] is the program's name) and returns its exit
// code. The registry is reached for the option, list, export and import
// commands alone, option and list through the settings store, as the
// program reaches it (list and export never write there); with --ini PATH
// an ini file over files takes its place. instance is the one the trace
// dump's receiving window is made with: the console program's own module.
// system gives health its wait for a panel whose loop is inside one of its
// boxes or dialogs; without it such a panel counts as not ticking. Without
// files, export writes to standard output alone, and import and --ini
// cannot be used.
int run(int argc, const char* const* argv, Windowing& windows, Registry& registry, Console& console,
        Hinstance instance = {}, System* system = nullptr, const SettingsFiles* files = nullptr);

// A version answer of the panel as text: "1.21" for 0x1501 (the minor
// number with two digits at least, so 1.05 and 1.50 stay apart).
struct VersionText {
    char text[8] = {};
};
VersionText versionText(uint32_t answer);

// orbictl's own version: the release it was built with.
const char* ownVersion();

}  // namespace orbiton::orbictl
