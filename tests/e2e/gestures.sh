#!/usr/bin/env bash
# Circles drawn with the mouse run the slot of their gesture: the six kinds
# (no button, right, left; each rotation), the four quadrants of a split
# gesture, and the turn levels, while circles too small or too flat to
# count run nothing. Every slot starts the marker with its own argument.
#
# Circles with a button held are drawn away from the panel (top-left), so
# that the button presses land on the desktop. The screen is 1024x768.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix gestures

kinds=(D0R D0L D1R D1L D2R D2L)
# iniset=1: these values are the installation, no first-run defaults.
seed=('ORBITON/iniset=1' 'ORBITON/MinRadius=30')
for k in "${kinds[@]}"; do seed+=("$(marker_slot "$k/D0" "$k")"); done
reg_seed "${seed[@]}"

check "the panel appears" start_orbiton

# Run nothing: radius 25 against MinRadius 30 (a side of its corners spans
# at most one radius on one axis), and an ellipse whose top and
# bottom lie 30 pixels apart, so that every side of its corners is flat.
draw_circle 512 384 25 cw 1.25
draw_ellipse 512 500 200 15 ccw 1.25
settle
check_eq "a circle smaller than MinRadius and a flat ellipse run nothing" "" "$(markers)"

draw_circle 512 384 120 cw 1.25
check_drawn "a clockwise circle runs D0R" wait_for_marker D0R
draw_circle 512 384 120 ccw 1.25
check_drawn "a counter-clockwise circle runs D0L" wait_for_marker D0L
draw_circle 600 400 120 cw 1.25 3
check_drawn "a clockwise circle with the right button runs D1R" wait_for_marker D1R
draw_circle 600 400 120 ccw 1.25 3
check_drawn "a counter-clockwise circle with the right button runs D1L" wait_for_marker D1L
draw_circle 600 400 120 cw 1.25 1
check_drawn "a clockwise circle with the left button runs D2R" wait_for_marker D2R
draw_circle 600 400 120 ccw 1.25 1
check_drawn "a counter-clockwise circle with the left button runs D2L" wait_for_marker D2L
settle
check_eq "each kind ran its own slot once, in order" "$(printf '%s\n' "${kinds[@]}")" "$(markers)"
stop_orbiton

# MinRadius 3 lets the same two shapes through, so it was their size that
# stopped them above. (A corner can lie up to 30 degrees past its extreme
# point, so a side of the flat ellipse can span as little as 5.5 pixels:
# 3, not 5, keeps clear of that.) D1R is split: a marker per quadrant, and one in D0
# that must not run.
: >"$E2E_MARKERS"
reg_seed 'ORBITON/MinRadius=3' 'D1R/D4Flag=True' "$(marker_slot D1R/D0 D1R-0)" \
  "$(marker_slot D1R/D1 D1R-1)" "$(marker_slot D1R/D2 D1R-2)" \
  "$(marker_slot D1R/D3 D1R-3)" "$(marker_slot D1R/D4 D1R-4)"
check "the panel appears again" start_orbiton

draw_circle 512 384 25 cw 1.25
check_drawn "with MinRadius 3 the small circle runs" wait_for_marker D0R
draw_ellipse 512 500 200 15 ccw 1.25
check_drawn "with MinRadius 3 the flat ellipse runs" wait_for_marker D0L

draw_circle 300 230 100 cw 1.25 3
check_drawn "a split gesture drawn top-left runs D1" wait_for_marker D1R-1
draw_circle 720 230 100 cw 1.25 3
check_drawn "top-right runs D2" wait_for_marker D1R-2
draw_circle 300 560 100 cw 1.25 3
check_drawn "bottom-left runs D3" wait_for_marker D1R-3
draw_circle 720 560 100 cw 1.25 3
check_drawn "bottom-right runs D4" wait_for_marker D1R-4
settle
check_eq "each shape and quadrant ran its own slot once, D0 of the split gesture never" \
  $'D0R\nD0L\nD1R-1\nD1R-2\nD1R-3\nD1R-4' "$(markers)"
stop_orbiton

# Turn levels: 1 needs three quarters of a turn, 2 one turn, 3 two turns.
# A turning point is seen up to 30 degrees past it, so each drawing keeps a
# tenth of a turn or more on the right side of its limit: 0.95 turns pass
# three quarters and never reach one turn, 1.25 pass one turn, 2.5 two.
# The second turn of a two-turn circle takes about 20 ticks, as many as the
# timeout allows by default (counted from one turn to two); 3000 ms make 60.
: >"$E2E_MARKERS"
reg_seed 'ORBITON/MinRadius=30' 'ORBITON/timeout=3000' 'D0R/orbiorbi=2' 'D0L/orbiorbi=3'
check "the panel appears a third time" start_orbiton

draw_circle 512 384 120 ccw 0.95 3
check_drawn "at turn level 1, 0.95 turns run the slot" wait_for_marker D1L
draw_circle 512 384 120 cw 0.95
settle
check_eq "at turn level 2, 0.95 turns run nothing" D1L "$(markers)"
draw_circle 512 384 120 cw 1.25
check_drawn "at turn level 2, 1.25 turns run the slot" wait_for_marker D0R
draw_circle 512 384 120 ccw 1.25
settle
check_eq "at turn level 3, 1.25 turns run nothing" $'D1L\nD0R' "$(markers)"
draw_circle 512 384 120 ccw 2.5
check_drawn "at turn level 3, 2.5 turns run the slot" wait_for_marker D0L
settle
check_eq "each ran once" $'D1L\nD0R\nD0L' "$(markers)"
stop_orbiton

e2e_finish
