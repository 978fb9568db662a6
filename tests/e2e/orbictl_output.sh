#!/usr/bin/env bash
# orbictl whose standard output cannot be written (a full disk, a closed
# stream): the answer is lost, so the exit code must say so (4, unless a
# failure of its own is named already) with a line on standard error, and
# what it was asked to do is still done.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
LOST="orbictl: standard output could not be written"
NO_PANEL="orbictl: no ORBITON panel is running"

# ctl_expect NAME OUT RC ERR ARGS...: runs orbictl into OUT and checks its
# exit code and standard error at once.
ctl_expect() {
  local name=$1 out=$2 rc=$3 err=$4
  shift 4
  orbictl_into "$out" "$@"
  check_eq "$name" "$(printf 'exit %s\n-- stderr:\n%s' "$rc" "$err")" \
    "$(printf 'exit %s\n-- stderr:\n%s' "$CTL_RC" "$CTL_ERR")"
}

# state: the panel's answer to WM_USER+1 (1 running, 0 paused).
state() { probe send ORBITON32 ORBITON32 WM_USER+1 0 0; }

e2e_setup
e2e_prefix orbictl_output
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1

# --- no panel ------------------------------------------------------------------
ctl_expect "--help into a full disk: exit 4, said on stderr" /dev/full 4 "$LOST" --help
ctl_expect "status without a panel writes no output: exit 2 alone" /dev/full 2 "$NO_PANEL" status
ctl_expect "version without a panel: its own line lost, exit 2 stays" /dev/full 2 "$NO_PANEL"$'\n'"$LOST" version

# --- one panel -------------------------------------------------------------------
reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False'
check "the panel appears" start_orbiton
orbictl_into "$E2E_WORK/status.out" status
check_eq "status into a file: exit 0 and the answer" "0 running, version 1.21" \
  "$CTL_RC $(tr -d '\r' <"$E2E_WORK/status.out")"
ctl_expect "status into a full disk: exit 4, said on stderr" /dev/full 4 "$LOST" status
ctl_expect "status with standard output closed: exit 4, said on stderr" closed 4 "$LOST" status
wine "$E2E_ORBICTL" status >/dev/full 2>/dev/full &
rc=0
wait_exit $! 30 || rc=$?
check_eq "with both streams full: exit 4 all the same" 4 "$rc"

ctl_expect "pause into a full disk: exit 4" /dev/full 4 "$LOST" pause
check_eq "and the panel is paused" 0 "$(state)"
ctl_expect "resume into a full disk: exit 4" /dev/full 4 "$LOST" resume
check_eq "and the panel runs again" 1 "$(state)"

stop_orbiton
check_eq "closing the panel ends it with 0" 0 $?

e2e_finish
