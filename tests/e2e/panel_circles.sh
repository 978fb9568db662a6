#!/usr/bin/env bash
# Circles whose path crosses the panel run their slot as reliably as circles
# away from it: ten drawings with the three-quarter point (where a plain
# clockwise circle completes) on the panel's client area, ten starting on
# it, and ten far from it for comparison. Every drawing must run its slot;
# only a drawing whose cursor stood still as the program saw it may be
# drawn again (check_drawn).
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix panel_circles
reg_seed 'ORBITON/iniset=1' 'ORBITON/MinRadius=30' "$(marker_slot D0R/D0 D0R)"

check "the panel appears" start_orbiton
check "the panel moves to 300,250" probe move "$ORBITON_PANEL" 300 250
read -r px py pw ph <<<"$(probe client "$ORBITON_PANEL")"
check "its client area is known" test -n "${ph:-}"
r=120
# The client area's centre, and the centres that put a circle's points on it.
mx=$((px + pw / 2)) my=$((py + ph / 2))

# runs_once CX CY: one clockwise circle of radius $r around CX,CY runs D0R
# once (the marker log is cleared first).
runs_once() {
  : >"$E2E_MARKERS"
  draw_circle "$1" "$2" "$r" cw 1.25
  wait_for_marker D0R || return 1
  settle
  [[ $(markers) == D0R ]]
}

# A clockwise circle from the top is at its three-quarter point on the left.
for i in $(seq 10); do
  check_drawn "three-quarter point on the panel, drawing $i" runs_once $((mx + r)) "$my"
done
for i in $(seq 10); do
  check_drawn "starting on the panel's client area, drawing $i" runs_once "$mx" $((my + r))
done
for i in $(seq 10); do
  check_drawn "away from the panel, drawing $i" runs_once 800 500
done
check "the panel is still where it was" test "$(probe client "$ORBITON_PANEL")" = "$px $py $pw $ph"

stop_orbiton
check_eq "the program ends with 0" 0 $?
e2e_finish
