#!/usr/bin/env bash
# The 64-bit build in a 64-bit prefix: first start writes the presets, a
# circle runs its slot, and closing the panel ends it with 0.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBITON_EXE=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
e2e_setup
# Its own prefix, from the 64-bit template.
e2e_prefix win64run win64

check "the 64-bit panel appears" start_orbiton
check_eq "the first start wrote the presets" "1,notepad.exe" "$(reg_value D0R D0)"
check_eq "and marked the installation" "1" "$(reg_value ORBITON iniset)"
stop_orbiton
check_eq "closing the panel ends it with 0" 0 $?

reg_seed "D0L/D0=1,$E2E_MARKER win64-D0L"
check "the panel appears again" start_orbiton
# The 64-bit prefix is still starting its services right after the first
# program; a stall of more than one tick mid-circle would end the chain.
settle
draw_circle 600 420 150 ccw 1.25
check_drawn "a counter-clockwise circle runs its slot" wait_for_marker win64-D0L
stop_orbiton
check_eq "closing the panel ends it with 0 again" 0 $?
check_eq "the slot ran once" "win64-D0L" "$(markers)"

# The window and dialog words are pointer-sized here: the host's trampolines, 64-bit.
host_check "$E2E_ROOT/build/win64/e2e/host_check.exe" "64-bit: "

e2e_finish
