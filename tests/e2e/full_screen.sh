#!/usr/bin/env bash
# FullScreenPause: while a full-screen window has the front, detection
# pauses by itself (circles run nothing, the state answer and orbictl say
# paused) and runs again once it is closed or
# another window comes in front; the user's own pause stays apart. With the
# option absent the same window changes nothing. Both processors.
#
# The full-screen window is the probe's borderless pop-up over the whole
# screen, brought to the front (probe window --full-screen). It covers the
# panel's caption, so the paused icon is not looked for under it; once it
# is gone the running icon is.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}

e2e_setup

magic=$(sed -n 's/.*kControlMagic = \(0x[0-9A-Fa-f]*\);.*/\1/p' "$E2E_ROOT/src/control/control_protocol.h")
[[ -n $magic ]] || fail "the control magic is read from its header"

state() { probe send ORBITON32 ORBITON32 WM_USER+1 0 0; }
state_is() { [[ $(state) == "$1" ]]; }
set_state() { probe send ORBITON32 ORBITON32 WM_USER+2 "$1" "$magic"; }
caption_icon() { probe caption-icon "$ORBITON_PANEL" "$(winpath "$ORBITON_EXE")" 101 110 | sed -n 's/^caption-icon //p'; }
status() {
  orbictl_into "$E2E_WORK/ctl.out" status
  tr -d '\r' <"$E2E_WORK/ctl.out" | sed 's/, version.*//'
}

circle() { draw_circle 600 450 120 cw 1.25; }
circle_runs() {
  : >"$E2E_MARKERS"
  circle
  wait_for_marker circle 5
}
circle_runs_nothing() {
  : >"$E2E_MARKERS"
  circle
  settle
  [[ -z $(markers) ]]
}

full_screen_in_front() {
  probe_window "full screen" --full-screen
  FULL_PID=$PROBE_WINDOW_PID
  FULL=$PROBE_WINDOW
  probe state "$FULL" foreground=1 >/dev/null
}
close_full_screen() {
  probe post - "full screen" WM_CLOSE 0 0 >/dev/null
  wait_exit "$FULL_PID"
}

# run_with_option ARCH: the whole round with FullScreenPause on.
run_with_option() {
  local arch=$1
  reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False' 'ORBITON/FullScreenPause=True' "$(marker_slot D0R/D0 circle)"
  check "$arch: the panel appears" start_in_mode 1
  check_eq "$arch: detection runs at start" 1 "$(state)"
  check_drawn "$arch: a circle runs its slot" circle_runs
  check "$arch: a full-screen window comes in front" full_screen_in_front
  check "$arch: the state answer says paused" wait_until 3 state_is 0
  check_eq "$arch: orbictl status says paused" "paused" "$(status)"
  check "$arch: under it a circle runs nothing" circle_runs_nothing
  # The user's pause and resume leave the automatic pause as it is.
  check_eq "$arch: the user pauses too" 1 "$(set_state 0)"
  check_eq "$arch: the user resumes" 1 "$(set_state 1)"
  check_eq "$arch: still paused by the full-screen window" 0 "$(state)"
  check "$arch: the full-screen window closes" close_full_screen
  check "$arch: detection runs again" wait_until 3 state_is 1
  check_eq "$arch: orbictl status says running" "running" "$(status)"
  check_eq "$arch: the caption shows icon 101" 101 "$(caption_icon)"
  check_drawn "$arch: a circle runs its slot again" circle_runs
  # In front again, then a plain window takes the front from it.
  check "$arch: the full-screen window again" full_screen_in_front
  check "$arch: paused again" wait_until 3 state_is 0
  probe_window "plain window"
  check "$arch: a plain window takes the front" probe state "$PROBE_WINDOW" foreground=1
  check "$arch: a plain window in front: runs" wait_until 3 state_is 1
  check_drawn "$arch: with the plain window in front a circle runs its slot" circle_runs
  probe post - "plain window" WM_CLOSE 0 0 >/dev/null
  wait_exit "$PROBE_WINDOW_PID"
  close_full_screen
  stop_orbiton
  check_eq "$arch: the program ends with 0" 0 $?
}

e2e_prefix full_screen
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
run_with_option win32

# Absent, the option changes nothing: the full-screen window pauses nothing.
e2e_prefix full_screen_off
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False' "$(marker_slot D0R/D0 circle)"
check "off: the panel appears" start_in_mode 1
check "off: a full-screen window comes in front" full_screen_in_front
sleep 0.3
check_eq "off: detection still runs" 1 "$(state)"
check_drawn "off: a circle runs its slot under it" circle_runs
close_full_screen
stop_orbiton
check_eq "off: the program ends with 0" 0 $?

ORBITON_EXE=$ORBITON_EXE64
e2e_prefix full_screen64 win64
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
run_with_option win64

e2e_finish
