#!/usr/bin/env bash
# orbictl, the command-line client, against the real panel: its answers and
# exit codes without a panel, with one and with two copies running, and with
# a hung window under the panel's name; a pause it sends stops circles and a
# resume lets them run again. The control messages themselves are checked
# with the probe beside it (the version answer, a wrong magic).
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
ORBICTL_EXE64=${ORBICTL_EXE64:-$E2E_ROOT/build/win64/orbictl.exe}
ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
MAGIC=0x4F524249
NO_PANEL="orbictl: no ORBITON panel is running"

# send_to HWND MSG WPARAM LPARAM: the panel's answer, by the probe.
send_to() { probe send-to "$@"; }

# circle_runs: draws a circle and says whether its slot ran (the marker log
# is cleared first); settles before saying no.
circle_runs() {
  : >"$E2E_MARKERS"
  draw_circle 512 384 120 cw 1.25
  settle
  [[ -n $(markers) ]]
}
circle_runs_nothing() { ! circle_runs; }

e2e_setup
e2e_prefix orbictl
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1

# --- no panel, usage -------------------------------------------------------
ctl_expect "status without a panel: exit 2" 2 "" "$NO_PANEL" status
ctl_expect "pause without a panel: exit 2" 2 "" "$NO_PANEL" pause
ctl_expect "version without a panel: its own, then exit 2" 2 "orbictl 1.21" "$NO_PANEL" version
ctl frobnicate
check_eq "an unknown command: exit 1, nothing on stdout" "1 ''" "$CTL_RC '$CTL_OUT'"
check_eq "the error, then the usage, on stderr" \
  $'orbictl: unknown command \'frobnicate\'\nusage: orbictl COMMAND' "$(head -n 2 <<<"$CTL_ERR")"
ctl status extra
check_eq "an extra argument: exit 1" "1 orbictl: unexpected argument 'extra'" "$CTL_RC $(head -n 1 <<<"$CTL_ERR")"
ctl --help
check_eq "--help: exit 0, nothing on stderr" "0 ''" "$CTL_RC '$CTL_ERR'"
exit_codes=$(grep -E '^  [0-3]  ' <<<"$CTL_OUT")
check_eq "--help gives the exit codes" \
  $'  0  done\n  1  usage error\n  2  no panel running\n  3  a panel did not answer, or refused (answered 0)' \
  "$exit_codes"

# --- one panel ---------------------------------------------------------------
# iniset=1: no first-run defaults over the slot.
reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False' "$(marker_slot D0R/D0 circle)"
check "the panel appears" start_orbiton
check_drawn "a circle runs its slot" circle_runs
ctl_expect "status: running" 0 "running, version 1.21" "" status
ctl_expect "version: its own and the panel's" 0 $'orbictl 1.21\npanel 1.21' "" version
check_eq "WM_USER answers 5377" 5377 "$(probe send ORBITON32 ORBITON32 WM_USER 0 0)"
check_eq "WM_USER answers 5377 to other parameters" \
  "5377 5377" "$(probe send ORBITON32 ORBITON32 WM_USER 1 $MAGIC) $(probe send ORBITON32 ORBITON32 WM_USER 0xFFFFFFFF 0xFFFFFFFF)"

ctl_expect "pause" 0 "paused" "" pause
check_eq "the panel answers paused" 0 "$(probe send ORBITON32 ORBITON32 WM_USER+1 0 0)"
ctl_expect "status: paused" 0 "paused, version 1.21" "" status
screenshot paused
check "while paused a circle runs nothing" circle_runs_nothing
ctl_expect "resume" 0 "running" "" resume
check_eq "the panel answers running" 1 "$(probe send ORBITON32 ORBITON32 WM_USER+1 0 0)"
check_drawn "after resume a circle runs its slot" circle_runs

check_eq "a set-state with a wrong magic answers 0" \
  "0 0" "$(probe send ORBITON32 ORBITON32 WM_USER+2 0 0x4F524248) $(probe send ORBITON32 ORBITON32 WM_USER+2 0 0)"
ctl_expect "and changes nothing" 0 "running, version 1.21" "" status
check_drawn "a circle still runs" circle_runs
check_eq "the magic from another program pauses" 1 "$(probe send ORBITON32 ORBITON32 WM_USER+2 0 $MAGIC)"
ctl_expect "orbictl sees it" 0 "paused, version 1.21" "" status
ctl_expect "toggle resumes" 0 "running" "" toggle
ctl_expect "toggle pauses" 0 "paused" "" toggle
ctl_expect "toggle resumes again" 0 "running" "" toggle

# --- two copies ----------------------------------------------------------------
first_pid=$ORBITON_PID
start_second_copy
mapfile -t panel < <(panels)
check_eq "a second copy shows its own panel" 2 "${#panel[@]}"
p0=${panel[0]:-none} p1=${panel[1]:-none}
ctl_expect "status names both, topmost first" 0 \
  "$p0: running, version 1.21"$'\n'"$p1: running, version 1.21" "" status
ctl_expect "pause addresses both" 0 "$p0: paused"$'\n'"$p1: paused" "" pause
check_eq "both answer paused" "0 0" "$(send_to "$p0" WM_USER+1 0 0) $(send_to "$p1" WM_USER+1 0 0)"
screenshot two-paused
check "a circle runs nothing in either" circle_runs_nothing
check_eq "one resumed by the probe" 1 "$(send_to "$p1" WM_USER+2 1 $MAGIC)"
ctl_expect "status shows them apart" 0 \
  "$p0: paused, version 1.21"$'\n'"$p1: running, version 1.21" "" status
ctl_expect "toggle with one running pauses both" 0 "$p0: paused"$'\n'"$p1: paused" "" toggle
check_eq "both answer paused after the toggle" "0 0" "$(send_to "$p0" WM_USER+1 0 0) $(send_to "$p1" WM_USER+1 0 0)"
ctl_expect "toggle with both paused resumes both" 0 "$p0: running"$'\n'"$p1: running" "" toggle
ran_in_both() { circle_runs && [[ $(markers) == $'circle\ncircle' ]]; }
check_drawn "a circle runs the slot in both" ran_in_both

# --- a hung window under the panel's name ------------------------------------------
wine "$E2E_PROBE" hung-window ORBITON32 ORBITON32 >"$E2E_WORK/hung.out" 2>&1 &
hung_pid=$!
wait_until 10 test -s "$E2E_WORK/hung.out"
hung=$(tr -d '\r' <"$E2E_WORK/hung.out")
check_eq "the hung window is the topmost of three" "$hung" "$(panels | head -n 1)"
ctl_expect "status reports the hung one and answers for the others" 3 \
  "$p0: running, version 1.21"$'\n'"$p1: running, version 1.21" "orbictl: panel $hung did not answer" status
ctl_expect "pause reports it and pauses the others" 3 \
  "$p0: paused"$'\n'"$p1: paused" "orbictl: panel $hung did not answer" pause
check_eq "both answer paused" "0 0" "$(send_to "$p0" WM_USER+1 0 0) $(send_to "$p1" WM_USER+1 0 0)"
kill "$hung_pid" 2>/dev/null
wait "$hung_pid" 2>/dev/null
wait_until 10 panel_count_is 2
ctl_expect "resume without the hung window" 0 "$p0: running"$'\n'"$p1: running" "" resume

stop_copies "$first_pid" "$SECOND_PID"
check_eq "the first copy ends with 0" 0 "${COPY_RC[0]}"
check_eq "the second copy ends with 0" 0 "${COPY_RC[1]}"
ctl_expect "once both are closed: exit 2" 2 "" "$NO_PANEL" status

# --- the 64-bit client ----------------------------------------------------------
# In a 64-bit prefix, against a 64-bit and a 32-bit panel at once: the
# messages cross between processes of both sizes.
if [[ -f $ORBICTL_EXE64 && -f $ORBITON_EXE64 ]]; then
  e2e_prefix orbictl64 win64
  cp "$ORBICTL_EXE64" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
  ctl_expect "64-bit: status without a panel: exit 2" 2 "" "$NO_PANEL" status
  wine "$ORBITON_EXE64" >>"$E2E_WORK/orbiton.out" 2>&1 &
  pid64=$!
  check "64-bit: the 64-bit panel appears" probe find-class ORBITON32
  start_second_copy "$ORBITON_EXE"
  mapfile -t panel < <(panels)
  check_eq "64-bit: the 32-bit panel beside it" 2 "${#panel[@]}"
  p0=${panel[0]:-none} p1=${panel[1]:-none}
  ctl_expect "64-bit: status names both" 0 \
    "$p0: running, version 1.21"$'\n'"$p1: running, version 1.21" "" status
  ctl_expect "64-bit: pause addresses both" 0 "$p0: paused"$'\n'"$p1: paused" "" pause
  check_eq "64-bit: both answer paused" "0 0" "$(send_to "$p0" WM_USER+1 0 0) $(send_to "$p1" WM_USER+1 0 0)"
  ctl_expect "64-bit: toggle resumes both" 0 "$p0: running"$'\n'"$p1: running" "" toggle
  check_eq "64-bit: both answer running" "1 1" "$(send_to "$p0" WM_USER+1 0 0) $(send_to "$p1" WM_USER+1 0 0)"
  stop_copies "$pid64" "$SECOND_PID"
  check_eq "64-bit: the 64-bit copy ends with 0" 0 "${COPY_RC[0]}"
  check_eq "64-bit: the 32-bit copy ends with 0" 0 "${COPY_RC[1]}"
else
  fail "64-bit: the win64 preset is built" "no $ORBICTL_EXE64 or $ORBITON_EXE64"
fi

e2e_finish
