#!/usr/bin/env bash
# Circles drawn with the mouse run the program of their gesture's slot:
# each rotation with no button, the right and the left button, and a circle
# too small to count runs nothing.
set -u
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix gestures

slot() { printf '%s/D0=1,%s %s' "$1" "$E2E_MARKER" "$1"; }
# iniset=1: these values are the installation, no first-run defaults.
reg_seed 'ORBITON/iniset=1' 'ORBITON/MinRadius=30' \
  "$(slot D0R)" "$(slot D0L)" "$(slot D1R)" "$(slot D2L)" 'D1R/D4Flag=False'

check "the panel appears" start_orbiton

draw_circle 512 384 120 cw 1.25
check "a clockwise circle runs D0R" wait_for_marker D0R
draw_circle 300 300 100 ccw 1.25
check "a counter-clockwise circle runs D0L" wait_for_marker D0L
draw_circle 600 400 100 cw 1.25 3
check "a clockwise circle with the right button runs D1R" wait_for_marker D1R
# Ticks are handled in order, so once the large circle's marker is there
# the small one before it has been judged.
draw_circle 400 400 20 cw 1.25
draw_circle 600 400 100 ccw 1.25 1
check "a counter-clockwise circle with the left button runs D2L" wait_for_marker D2L
check_eq "each slot ran once, in order, and the small circle ran none" \
  $'D0R\nD0L\nD1R\nD2L' "$(markers)"

stop_orbiton
check_eq "the program ends with 0 when its panel is closed" 0 $?

e2e_finish
