#!/usr/bin/env bash
# What the user guide (docs/guide_*.txt) says that a machine can try: its
# exit codes of orbictl are the ones orbictl gives, its sample answer is the
# one a running copy gives, and its removal command takes every setting
# away, so that the next start is a first start again. orbictl runs from
# where it lies, as a user starts it (from the unpacked package when the
# suite runs from there), and nothing is written beside the programs.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}

e2e_setup
e2e_prefix guide

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$E2E_ROOT/build/win32/CMakeCache.txt")
guide_en=$(sed "s/@VERSION@/$version/g" "$E2E_ROOT/docs/guide_en.txt")
guide_ja=$(sed "s/@VERSION@/$version/g" "$E2E_ROOT/docs/guide_ja.txt")

# The files beside the programs, to compare at the end.
listing() { ls -A "$(dirname "$ORBITON_EXE")" "$(dirname "$ORBICTL_EXE")"; }
files_before=$(listing)

# ctl ARGS...: orbictl from its own folder; sets CTL_RC and CTL_OUT (stdout
# without CRs). Gives up after 30 s (CTL_RC 124).
ctl() {
  wine "$ORBICTL_EXE" "$@" >"$E2E_WORK/ctl.out" 2>/dev/null &
  local pid=$!
  CTL_RC=0
  wait_exit "$pid" 30 || CTL_RC=$?
  ((CTL_RC != 124)) || kill "$pid" 2>/dev/null
  CTL_OUT=$(tr -d '\r' <"$E2E_WORK/ctl.out")
}

# The exit code table: the lines "  N  meaning".
exit_codes() { grep -E '^  [0-9]  '; }
ctl --help
check_eq "orbictl --help runs from its folder" 0 "$CTL_RC"
# As a command prompt in that folder starts it: the Windows form of the path
# (on Z:, with whatever Japanese and spaces the folder's path holds).
(cd "$(dirname "$ORBICTL_EXE")" && wine "$(winpath "$ORBICTL_EXE")" --help >/dev/null 2>&1)
check_eq "and by its Windows path, in its folder" 0 $?
check_eq "the guide's exit codes are orbictl's" "$(exit_codes <<<"$CTL_OUT")" "$(exit_codes <<<"$guide_en")"

check "the panel appears" start_orbiton
ctl status
check_eq "the guide's sample answer is what status prints for one copy" \
  "$(grep -A1 -x '  > orbictl status' <<<"$guide_en" | tail -n 1 | sed 's/^  //')" "$CTL_OUT"
stop_orbiton
check "the first start wrote the settings" reg_query ORBITON

removal=$(grep -E '^ +reg delete ' <<<"$guide_en" | sed 's/^ *//')
check_eq "both guides give the same removal command" \
  "$removal" "$(grep -E '^ +reg delete ' <<<"$guide_ja" | sed 's/^ *//')"
read -ra words <<<"$removal"
check "the guide's removal command succeeds" wine cmd /c "${words[@]}"
no_product_key() { ! wine reg query 'HKCU\Software\ORBITON' >/dev/null 2>&1; }
check "it leaves no key HKCU\Software\ORBITON" no_product_key
# Had the program noted its installation anywhere else, this start would
# not write the defaults again.
# Started as Explorer starts it: by its Windows path, in its own folder.
start_from_folder() {
  (cd "$(dirname "$ORBITON_EXE")" && exec wine "$(winpath "$ORBITON_EXE")") >>"$E2E_WORK/orbiton.out" 2>&1 &
  ORBITON_PID=$!
  probe find-class ORBITON32 >/dev/null
}
check "the panel appears after the removal, started by its Windows path" start_from_folder
stop_orbiton
check_eq "that start was a first start" "1,notepad.exe 1" "$(reg_value D0R D0) $(reg_value ORBITON iniset)"

check_eq "nothing was written beside the programs" "$files_before" "$(listing)"

e2e_finish
