// The request the Win32 host hands to GetOpenFileNameW, made apart from the
// call so that a check against the real system can read it: the program's
// code page 932 texts in it converted to UTF-16, and the chosen path
// converted back.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "host/host.h"
#include "host/win32/code_page.h"

namespace orbiton {

class OpenFileRequest {
public:
    // The OPENFILENAMEW for request: the fields the program sets, every
    // other byte zero.
    explicit OpenFileRequest(const OpenFileName& request);
    OpenFileRequest(const OpenFileRequest&) = delete;
    OpenFileRequest& operator=(const OpenFileRequest&) = delete;

    // false when the heap had no room for the chooser's buffer.
    bool ready() const { return made; }
    OPENFILENAMEW& get() { return ofn; }
    const OPENFILENAMEW& get() const { return ofn; }

    // After the chooser said yes: the chosen path into request's buffer, in
    // code page 932 and terminated; false, the buffer untouched, when it
    // takes more bytes than the buffer holds.
    bool returnChosenPath(OpenFileName& request) const;

private:
    WideText filter;
    WideText initialDir;
    WideText title;
    WideText defaultExtension;
    SmallBuffer<wchar_t, 260> file;
    OPENFILENAMEW ofn{};
    bool made = false;
};

}  // namespace orbiton
