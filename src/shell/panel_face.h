#pragma once

// Where things sit on the panel face, in client pixels. tools/make_art.py
// reads these numbers from this file to draw res/art, so the picture and the
// panel cannot disagree; keep the initialisers in this plain form.

#include "host/host.h"

namespace orbiton {

// The activity dot walks clockwise round these points, an ellipse round
// (162, 25) with half-axes 29 x 17 over the last letters of the name. The
// face is plain light grey under point 0, where the dot restarts after a
// repaint.
inline constexpr Point kDotPath[16] = {
    {162, 8},  {175, 10}, {183, 13}, {189, 19}, {191, 25}, {189, 31}, {183, 37}, {175, 40},
    {162, 42}, {149, 40}, {142, 37}, {135, 31}, {133, 25}, {135, 19}, {142, 13}, {149, 10},
};

// Centres of the round button pictures: Setup, Help, About.
constexpr Point kButtonCentres[3] = {{48, 68}, {100, 68}, {152, 68}};

// The buttons' diameter; a pressed picture is a square of this size.
constexpr int kButtonDiameter = 48;

// Centres of the buttons' hit circles: Setup, Help, About. The Setup circle
// sits one pixel left of its picture's centre. A point is on a button when
// it lies strictly inside the circle of radius kButtonHitRadius.
inline constexpr Point kButtonHitCentres[3] = {{47, 68}, {100, 68}, {152, 68}};
constexpr int kButtonHitRadius = kButtonDiameter / 2;

}  // namespace orbiton
