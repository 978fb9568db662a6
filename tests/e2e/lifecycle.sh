#!/usr/bin/env bash
# The program lives as long as its panel: closing the panel, by WM_CLOSE or
# by Close on its system menu, ends it with exit code 0.
set -u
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

e2e_finish
