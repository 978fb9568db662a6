#!/usr/bin/env bash
# With "kakunin" on, a gesture asks first in a box titled 確認 that names
# the program to start: Cancel runs nothing, OK runs it, and a circle drawn
# while the box is open runs nothing.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix confirm

# 表 and ソ have 0x5C trail bytes in Shift-JIS: the prompt must keep them.
reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=True' \
  "$(marker_slot D0R/D0 表示ソフト)" "$(marker_slot D0L/D0 D0L)"
check "the panel appears" start_orbiton

# The boxes titled 確認 that are open now.
boxes() { probe list | awk -F'\t' '$5 == "確認"' | wc -l; }

draw_circle 600 600 100 cw 1.25
check_drawn "a circle opens the box" probe find-title 確認
screenshot confirm
prompt=$(probe answer 確認 IDCANCEL)
check_eq "Cancel closes it" 0 $?
check_eq "the box asks to start the slot's command line" \
  "アプリケーション起動"$'\n'"$E2E_MARKER 表示ソフト" "$prompt"
settle
check_eq "Cancel runs nothing" "" "$(markers)"

draw_circle 600 600 100 cw 1.25
check_drawn "the next circle opens the box again" probe find-title 確認
# Counter-clockwise, another slot: were it not held back it would ask too.
draw_circle 600 600 100 ccw 1.25
settle
check_eq "a circle drawn while the box is open opens no other" 1 "$(boxes)"
probe answer 確認 IDOK >/dev/null
check_eq "OK closes it" 0 $?
check "OK runs the slot" wait_for_marker 表示ソフト
settle
check_eq "only the first slot ran, once" 表示ソフト "$(markers)"
check_eq "no box is left open" 0 "$(boxes)"

stop_orbiton
e2e_finish
