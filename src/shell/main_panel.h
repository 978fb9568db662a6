// The panel's face: the picture that covers its client area.
#pragma once

#include "host/host.h"

namespace orbiton {

// The face is 200 x 100; the copy leaves out its last row and column.
constexpr int kFaceBlitWidth = 199;
constexpr int kFaceBlitHeight = 99;

// WM_PAINT: the whole face, whatever the update rectangle.
intptr_t paintFace(Painting& painting, Hwnd panel, Hbitmap face);

}  // namespace orbiton
