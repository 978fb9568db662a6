// What the host check's parts share: its one Win32 host, and its verdicts.
#pragma once

#include "host/win32/win32_host.h"

namespace orbiton {

extern Win32Host host;

// One PASS or FAIL line; a failure is counted for the exit code.
void check(bool ok, const char* what);

// The host against the real system at the code page boundary: texts in and
// out of every wide call it makes, compared with what the plain calls give
// on a Japanese system and with the program's own code page 932 literals.
void checkTheCodePageBoundary(Hinstance instance, Hwnd owner);

// The program started by the WinExec checks: this same executable with
// --started RECORD ...; answers whether it was started so (and then has
// done its part).
bool runAsStartedProgram();

}  // namespace orbiton
