// The request the Win32 host hands to GetOpenFileNameA, made apart from the
// call so that a check against the real system can read it.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "host/host.h"

namespace orbiton {

// The OPENFILENAMEA for request: the fields the program sets, every other
// byte zero.
OPENFILENAMEA openFileRequestOf(const OpenFileName& request);

}  // namespace orbiton
