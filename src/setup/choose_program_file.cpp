// The file chooser behind a browse button: a program to start, or any file.
#include <cstring>

#include "setup/setup_dialogs.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

// The filters (pairs of shown text and pattern) and the title are texts of
// the language in force.
constexpr uint32_t kFirstFilter = 1;
constexpr const char* kShownAtOpen = "*.EXE";
constexpr const char* kDefaultExtension = "exe";

}  // namespace

bool chooseProgramFile(Dialogs& dialogs, Hwnd owner, char (&buffer)[128], Language language) {
    std::strcpy(buffer, kShownAtOpen);
    OpenFileName request;
    request.owner = owner;
    request.filter = textOf(TextId::ChooserFilters, language);
    request.filterIndex = kFirstFilter;
    request.file = buffer;
    request.fileCapacity = sizeof buffer;
    // No initial directory: the chooser starts in the current one. A typed
    // name need not exist, so the read-only box is the only option.
    request.title = textOf(TextId::ChooserTitle, language);
    request.flags = OFN_HIDEREADONLY_;
    request.defaultExtension = kDefaultExtension;
    const bool chosen = dialogs.getOpenFileName(request);
    buffer[sizeof buffer - 1] = '\0';
    return chosen;
}

}  // namespace orbiton
