#include "shell/main_panel.h"

namespace orbiton {

namespace {

// A memory context with one bitmap selected, put back and deleted on scope exit.
struct ScopedMemoryDC {
    ScopedMemoryDC(Host& host, Hdc compatibleWith, Hgdiobj bitmap)
        : host(host), dc(host.createCompatibleDC(compatibleWith)), previous(host.selectObject(dc, bitmap)) {}
    ~ScopedMemoryDC() {
        host.selectObject(dc, previous);
        host.deleteDC(dc);
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;
    Host& host;
    Hdc dc;
    Hgdiobj previous;
};

}  // namespace

intptr_t paintFace(Host& host, Hwnd panel, Hbitmap face) {
    PaintInfo paint;
    host.beginPaint(panel, paint);
    {
        ScopedMemoryDC memory(host, paint.dc, face);
        host.bitBlt(paint.dc, 0, 0, kFaceBlitWidth, kFaceBlitHeight, memory.dc, 0, 0, SRCCOPY_);
    }
    host.endPaint(panel, paint);
    return 0;
}

}  // namespace orbiton
