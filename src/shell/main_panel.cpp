#include "shell/main_panel.h"

#include "host/scoped.h"

namespace orbiton {

intptr_t paintFace(Painting& painting, Hwnd panel, Hbitmap face) {
    ScopedPaint paint(painting, panel);
    ScopedMemoryDC memory(painting, paint.dc(), face);
    painting.bitBlt(paint.dc(), 0, 0, kFaceBlitWidth, kFaceBlitHeight, memory.get(), 0, 0, SRCCOPY_);
    return 0;
}

}  // namespace orbiton
