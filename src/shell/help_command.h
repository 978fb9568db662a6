// The panel's HELP button: the help file of the program's first systems
// when it lies beside the program, otherwise the user guide that the
// package puts there, in the language of the program's texts.
#pragma once

#include "host/host.h"
#include "settings/config_model.h"

namespace orbiton {

// Asked of the help engine, by this bare name, when it lies beside the
// program. No package ships it, and no Windows since Vista can show it.
constexpr const char* kHelpFile = "orbi32.hlp";

// The user guides beside the program, as the package names them.
constexpr const char* kGuideJapanese = "README-ja.txt";
constexpr const char* kGuideEnglish = "README-en.txt";

// The box that says where the guide is when it cannot be opened has its
// caption and text in text/program_texts.inc (GuideBoxCaption,
// GuideBoxText); the path (or, when the program cannot tell its own folder,
// the guide's bare name) follows the text.

// Room for every path the platform's calls take (MAX_PATH_ - 1
// characters), each character up to two bytes in code page 932.
constexpr int kProgramPathCapacity = 2 * MAX_PATH_;

// What HELP runs. With orbi32.hlp beside the program: the help engine, as
// the program always asked it. Otherwise the guide of the language, opened
// with the user's viewer of text files, or with Notepad when no viewer is
// associated; when neither opens it, or it is missing, one box says where
// it is.
void runHelp(Host& host, Hinstance instance, Language language, Hwnd owner);

}  // namespace orbiton
