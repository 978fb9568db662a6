// The control protocol: what another program sends to the running ORBITON
// panel, and what the panel answers. It is the one thing the program and its
// clients share, so it sits in a folder of its own rather than in any room
// of the program: the panel (src/shell/) answers it, orbictl
// (tools/orbictl/) speaks it, and the end-to-end tests read the magic from
// here. It depends on nothing, not even the seam, so a client needs no
// other part of the program; new messages go here beside the existing ones.
//
//   message            wParam              lParam          answer
//   kVersionMessage    ignored             ignored         kVersionAnswer
//   kStateMessage      ignored             ignored         1 running, 0 paused
//   kSetStateMessage   0 pause, else run   kControlMagic   1; 0 for any other lParam
//   kReloadMessage     ignored             kControlMagic   1 once the settings are read again;
//                                                          0 for any other lParam, nothing read
//
// A client that changes a stored setting sends kReloadMessage, so that the
// panel shows the change at once (the next box, dialog or list it opens).
#pragma once

#include <cstdint>

namespace orbiton::control {

// The panel window is found by its class and title, both this name.
constexpr const char* kPanelClass = "ORBITON32";
constexpr const char* kPanelTitle = "ORBITON32";

constexpr uint32_t kVersionMessage = 0x0400;   // WM_USER
constexpr uint32_t kStateMessage = 0x0401;     // WM_USER + 1
constexpr uint32_t kSetStateMessage = 0x0402;  // WM_USER + 2
constexpr uint32_t kReloadMessage = 0x0403;    // WM_USER + 3

// Version 1.21: the major number in the low byte, the minor in the high byte.
constexpr uint32_t kVersionAnswer = 0x1501;
constexpr uint32_t versionMajor(uint32_t answer) { return answer & 0xFF; }
constexpr uint32_t versionMinor(uint32_t answer) { return (answer >> 8) & 0xFF; }

// The lParam that kSetStateMessage and kReloadMessage must carry: the bytes "ORBI".
constexpr uint32_t kControlMagic = 0x4F524249;

}  // namespace orbiton::control
