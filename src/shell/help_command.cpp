#include "shell/help_command.h"

#include <string_view>

#include "text/shift_jis.h"
#include "text/text_builder.h"
#include "text/program_texts.h"

namespace orbiton {

namespace {

constexpr size_t lengthOf(const char* text) { return std::string_view(text).size(); }

// The longest file name put after the folder, with its terminator.
constexpr size_t kLongestName = lengthOf(kGuideJapanese) + 1;
static_assert(lengthOf(kGuideEnglish) < kLongestName && lengthOf(kHelpFile) < kLongestName);
// A folder of the program's path and a name after it: never cut.
constexpr size_t kBesideCapacity = kProgramPathCapacity + kLongestName;
// The guide's path in quotes, for Notepad's command line.
constexpr size_t kQuotedCapacity = kBesideCapacity + 2;
// The box's text and the path after it: never cut either.
constexpr size_t kBoxTextCapacity = 512;
static_assert(lengthOf(textOf(TextId::GuideBoxText, Language::Japanese)) < kBoxTextCapacity &&
              lengthOf(textOf(TextId::GuideBoxText, Language::English)) < kBoxTextCapacity);
constexpr size_t kBoxCapacity = kBoxTextCapacity + kBesideCapacity;

// The length of the path's folder, its last backslash included; 0 when it
// has none. A trail byte can be 0x5C (表, ソ, 能), so double-byte
// characters are stepped over whole.
size_t folderLength(std::string_view path) {
    size_t folder = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (isShiftJisLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\') {
            folder = i + 1;
        }
    }
    return folder;
}

bool isFile(Programs& programs, const char* path) {
    const uint32_t attributes = programs.getFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES_ && (attributes & FILE_ATTRIBUTE_DIRECTORY_) == 0;
}

bool started(uintptr_t shellResult) { return shellResult > SHELL_EXECUTE_LAST_ERROR_; }

// The user's own viewer of text files first. Where .txt has no viewer
// associated (the association can be removed, and Wine's prefixes have
// none), Notepad, which every Windows has, with the path quoted: a
// folder's name may hold blanks.
bool openGuide(Programs& programs, Hwnd owner, const char* guide) {
    if (started(programs.shellExecute(owner, "open", guide, nullptr, nullptr, SW_SHOWNORMAL_))) return true;
    char quoted[kQuotedCapacity];
    TextBuilder(quoted, sizeof quoted).add("\"").add(guide).add("\"");
    return started(programs.shellExecute(owner, "open", "notepad.exe", quoted, nullptr, SW_SHOWNORMAL_));
}

}  // namespace

void runHelp(Host& host, Hinstance instance, Language language, Hwnd owner) {
    const bool english = language == Language::English;
    const char* guideName = english ? kGuideEnglish : kGuideJapanese;
    char program[kProgramPathCapacity];
    const int length = host.getModuleFileName(instance, program, sizeof program);
    const std::string_view folder(program, length > 0 ? folderLength({program, static_cast<size_t>(length)}) : 0);

    char guide[kBesideCapacity];
    if (folder.empty()) {
        // Where the program lies is unknown: nothing can be looked for
        // beside it, and the box gives the guide's name alone.
        TextBuilder(guide, sizeof guide).add(guideName);
    } else {
        char helpFile[kBesideCapacity];
        TextBuilder(helpFile, sizeof helpFile).add(folder).add(kHelpFile);
        if (isFile(host, helpFile)) {
            host.winHelp(owner, kHelpFile, HELP_CONTENTS_, 0);
            return;
        }
        TextBuilder(guide, sizeof guide).add(folder).add(guideName);
        if (isFile(host, guide) && openGuide(host, owner, guide)) return;
    }
    char text[kBoxCapacity];
    TextBuilder(text, sizeof text).add(textOf(TextId::GuideBoxText, language)).add(guide);
    host.messageBox(owner, text, textOf(TextId::GuideBoxCaption, language), MB_OK_ | MB_ICONINFORMATION_);
}

}  // namespace orbiton
