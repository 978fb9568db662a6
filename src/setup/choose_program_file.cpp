// The file chooser behind a browse button: a program to start, or any file.
#include <cstring>

#include "setup/setup_dialogs.h"

namespace orbiton {

namespace {

// Pairs of shown text and pattern, ended by the literal's own NUL.
constexpr char kFilters[] = "EXEﾌｧｲﾙ(*.EXE*)\0*.EXE\0すべてのﾌｧｲﾙ (*.*)\0*.*\0";
constexpr uint32_t kFirstFilter = 1;
constexpr const char* kShownAtOpen = "*.EXE";
constexpr const char* kTitle = "ファイル選択";
constexpr const char* kDefaultExtension = "exe";

}  // namespace

bool chooseProgramFile(Dialogs& dialogs, Hwnd owner, char (&buffer)[128]) {
    std::strcpy(buffer, kShownAtOpen);
    OpenFileName request;
    request.owner = owner;
    request.filter = kFilters;
    request.filterIndex = kFirstFilter;
    request.file = buffer;
    request.fileCapacity = sizeof buffer;
    // No initial directory: the chooser starts in the current one. A typed
    // name need not exist, so the read-only box is the only option.
    request.title = kTitle;
    request.flags = OFN_HIDEREADONLY_;
    request.defaultExtension = kDefaultExtension;
    const bool chosen = dialogs.getOpenFileName(request);
    buffer[sizeof buffer - 1] = '\0';
    return chosen;
}

}  // namespace orbiton
