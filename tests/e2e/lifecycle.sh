#!/usr/bin/env bash
# The program lives as long as its panel: closing the panel, by WM_CLOSE or
# by Close on its system menu, ends it with exit code 0.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix lifecycle

check "the panel appears" start_orbiton
check_eq "it is the window ORBITON32 of class ORBITON32, shown" \
  "$ORBITON_PANEL	ORBITON32	visible=1	iconic=0	ORBITON32" \
  "$(probe list | grep -F "$ORBITON_PANEL")"
screenshot panel

check "WM_CLOSE to the panel is handled" probe send ORBITON32 ORBITON32 WM_CLOSE 0 0
wait_exit "$ORBITON_PID"
check_eq "the program ends with 0" 0 $?
check "its panel is gone" probe gone-title ORBITON32

check "the panel appears again" start_orbiton
probe post ORBITON32 ORBITON32 WM_SYSCOMMAND 0xF060 0 >/dev/null # SC_CLOSE
wait_exit "$ORBITON_PID"
check_eq "Close on the system menu ends it with 0" 0 $?

# Detection does not depend on the panel being visible.
reg_seed "$(marker_slot D0R/D0 seen)"
check "the panel appears a third time" start_orbiton
probe post ORBITON32 ORBITON32 WM_SYSCOMMAND 0xF020 0 >/dev/null # SC_MINIMIZE
panel_iconic() { probe state "$ORBITON_PANEL" iconic=1 >/dev/null; }
check "the panel is minimised" panel_iconic
draw_circle 600 420 150 cw 1.25
check_drawn "a circle still runs its slot" wait_for_marker seen

# A second copy runs beside the first, and both react to the same circle.
first_pid=$ORBITON_PID
start_second_copy
two_panels() { [[ $(probe list | grep -c $'\tORBITON32\t') == 2 ]]; }
check "a second copy shows its own panel" two_panels
: >"$E2E_MARKERS"
# both_ran: a circle runs the slot in each copy, once.
both_ran() {
  : >"$E2E_MARKERS"
  draw_circle 600 420 150 cw 1.25
  settle
  [[ $(markers) == $'seen\nseen' ]]
}
check_drawn "both copies ran the slot" both_ran

stop_copies "$first_pid" "$SECOND_PID"
check_eq "the first copy ends with 0" 0 "${COPY_RC[0]}"
check_eq "the second copy ends with 0" 0 "${COPY_RC[1]}"

e2e_finish
