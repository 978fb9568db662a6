#include "setup/dialog_items.h"

#include "text/shift_jis.h"

namespace orbiton {

int readFieldText(Dialogs& dialogs, Hwnd dialog, int id, char* out, int capacity) {
    if (capacity <= 0) return 0;
    out[0] = '\0';
    int read = dialogs.getDlgItemText(dialog, id, out, capacity);
    if (read < 0) read = 0;
    if (read > capacity - 1) read = capacity - 1;
    int kept = 0;
    // The platform cuts where the buffer ends: a lead byte last has lost its trail.
    while (kept < read) {
        const int width = isShiftJisLeadByte(static_cast<unsigned char>(out[kept])) ? 2 : 1;
        if (kept + width > read) break;
        kept += width;
    }
    out[kept] = '\0';
    return kept;
}

int checkedButtonOf(Dialogs& dialogs, Hwnd dialog, const int* ids, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (dialogs.isDlgButtonChecked(dialog, ids[i]) == BST_CHECKED_) return static_cast<int>(i);
    return -1;
}

}  // namespace orbiton
