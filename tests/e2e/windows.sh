#!/usr/bin/env bash
# Window actions on other programs' windows: code 4 brings the window found
# by the beginning of its title to the front, code 11 minimises every
# window that can be minimised.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix windows

reg_seed 'ORBITON/iniset=1' 'D0R/D0=4,前面テスト' 'D0L/D0=11'
check "the panel appears" start_orbiton

probe_window "前面テスト 一"
first=$PROBE_WINDOW
probe_window "使えない窓" --disabled
disabled=$PROBE_WINDOW
probe_window "後から開いた窓"
last=$PROBE_WINDOW
check "the window opened last is in front" probe state "$last" foreground=1
check "the one named by the slot is not" probe state "$first" foreground=0

draw_circle 600 450 120 cw 1.25
check_drawn "code 4 brings the window whose title begins with the text to the front" \
  probe state "$first" foreground=1,iconic=0

draw_circle 600 450 120 ccw 1.25
check_drawn "code 11 minimises one window" probe state "$first" iconic=1
check "and the other" probe state "$last" iconic=1
check "and the panel" probe state "$ORBITON_PANEL" iconic=1
screenshot minimised
settle
check "but not a disabled window" probe state "$disabled" iconic=0

stop_orbiton
e2e_finish
