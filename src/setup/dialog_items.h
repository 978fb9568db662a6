// Small reads of a dialog's controls, shared by the setup dialogs.
#pragma once

#include <cstddef>

#include "host/host.h"

namespace orbiton {

// The text of an edit field read into capacity bytes; a read that would end
// inside a double-byte character keeps the text up to the last whole one.
// The length kept.
int readFieldText(Dialogs& dialogs, Hwnd dialog, int id, char* out, int capacity);

// Which of a group of radio buttons is checked: its index, or -1 for none.
int checkedButtonOf(Dialogs& dialogs, Hwnd dialog, const int* ids, size_t count);

template <size_t N>
int checkedButtonOf(Dialogs& dialogs, Hwnd dialog, const int (&ids)[N]) {
    return checkedButtonOf(dialogs, dialog, ids, N);
}

}  // namespace orbiton
