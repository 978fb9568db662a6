#!/usr/bin/env bash
# The gesture assignment dialog as a user meets it, opened from SETUP:
# a program given to "右ボタン＋左回り" through the list and the field runs
# when that gesture is drawn; with the screen split, each quadrant runs its
# own; the browse button opens the file chooser, whose choice replaces the
# field and whose Cancel leaves it; Cancel in the dialog stores nothing.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix setup_assign
# Configured before (no first-run presets), no confirmation box.
reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False'

check "the panel appears" start_orbiton
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
e2e_log "panel client at $cx,$cy"


# open_assignment: SETUP, then "右ボタン＋左回り" in the menu; the
# assignment dialog's handle. The click stays pending: the dialog is modal.
open_assignment() {
  click_setup "$cx" "$cy"
  probe dialog Setup 5000 >/dev/null || return 1
  probe click Setup 1014 100 >/dev/null
  probe dialog ORBITON 5000
}

close_menu() {
  probe click Setup 1 >/dev/null
  closed Setup
}

# column DIALOG ID FIELD: one field of a control's line in `probe controls`
# (5 visibility, 7 text).
column() { probe controls "$1" | awk -F'\t' -v id="$2" -v f="$3" '$2 == id { print $f }'; }
text_of() { column ORBITON "$1" 7; }
visible_of() { column ORBITON "$1" 5; }

# The list position of the action "ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）" (code 1). The
# lists are read with wide-items: their ANSI texts come back cut across
# processes under Wine.
position_of_program() {
  probe wide-items ORBITON 5001 | tail -n +2 | grep -nxF -- 'ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）' | cut -d: -f1 |
    awk '{ print $1 - 1 }'
}

# --- one gesture, whole screen ---------------------------------------------

if assign=$(open_assignment); then pass "SETUP, 右ボタン＋左回り opens the assignment"
else fail "SETUP, 右ボタン＋左回り opens the assignment"; fi
program=$(position_of_program)
check_eq "nothing stored: なにもしない is selected" "$(printf 'selection\t0\nなにもしない')" \
  "$(probe wide-items ORBITON 5001 | head -n 2)"
check_eq "the list holds the 39 actions offered on Windows NT" 39 "$(probe wide-items ORBITON 5001 | tail -n +2 | wc -l)"
lists=$(probe wide-items ORBITON 5001 | tail -n +2)
same=yes
for list in 5005 5009 5013 5017; do
  [[ $(probe wide-items ORBITON $list | tail -n +2) == "$lists" ]] || same="no: $list differs"
done
check_eq "the five lists hold the same actions in the same order" yes "$same"
check_eq "without a parameter the field and browse are hidden" "visible=0 visible=0" \
  "$(visible_of 5002) $(visible_of 5000)"
probe select ORBITON 5001 "$program"
check_eq "a program action: the caption asks for a file name" "ファイル名" "$(text_of 5003)"
check_eq "a program action: field and browse are shown" "visible=1 visible=1" "$(visible_of 5002) $(visible_of 5000)"
probe set-text ORBITON 5002 'C:\e2e\marker.exe D1L-0'
screenshot assign-program
probe click ORBITON 1 >/dev/null
check "OK closes the assignment" closed ORBITON
check_eq "OK stored the whole-screen slot" '1,C:\e2e\marker.exe D1L-0' "$(reg_value D1L D0)"
check_eq "OK stored the split flag off" False "$(reg_value D1L D4Flag)"
check_eq "OK stored the untouched quadrants as nothing" "0 0 0 0" \
  "$(reg_value D1L D1) $(reg_value D1L D2) $(reg_value D1L D3) $(reg_value D1L D4)"
check "閉じる closes the setup menu" close_menu

draw_circle 512 384 120 ccw 1.25 3
check_drawn "右ボタン＋左回り now runs the marker, without a restart" wait_for_marker D1L-0

# --- four quadrants --------------------------------------------------------

: >"$E2E_MARKERS"
open_assignment >/dev/null || fail "the assignment opens again"
check_eq "it opens on the stored program" 'C:\e2e\marker.exe D1L-0' "$(text_of 5002)"
probe click ORBITON 1018 >/dev/null
check_eq "split on: the whole-screen group is hidden, the quadrants shown" \
  "visible=0 visible=1 visible=1 visible=1 visible=1" \
  "$(visible_of 5001) $(visible_of 5005) $(visible_of 5009) $(visible_of 5013) $(visible_of 5017)"
for zone in 1 2 3 4; do
  probe select ORBITON $((5001 + 4 * zone)) "$program"
  probe set-text ORBITON $((5002 + 4 * zone)) "C:\\e2e\\marker.exe Q$zone"
done
screenshot assign-quadrants
probe click ORBITON 1 >/dev/null
check "OK closes the assignment" closed ORBITON
check_eq "the split flag and five slots are stored" \
  "$(printf '%s\n' True '1,C:\e2e\marker.exe D1L-0' '1,C:\e2e\marker.exe Q1' '1,C:\e2e\marker.exe Q2' \
    '1,C:\e2e\marker.exe Q3' '1,C:\e2e\marker.exe Q4')" \
  "$(for v in D4Flag D0 D1 D2 D3 D4; do reg_value D1L "$v"; done)"
check "閉じる closes the setup menu" close_menu

# One circle in each quadrant of the 1024x768 screen, clear of its centre.
draw_circle 300 230 100 ccw 1.25 3
check_drawn "top left runs Q1" wait_for_marker Q1
draw_circle 730 230 100 ccw 1.25 3
check_drawn "top right runs Q2" wait_for_marker Q2
draw_circle 300 560 100 ccw 1.25 3
check_drawn "bottom left runs Q3" wait_for_marker Q3
draw_circle 730 560 100 ccw 1.25 3
check_drawn "bottom right runs Q4" wait_for_marker Q4
settle
check_eq "each quadrant ran its own action, once" "$(printf 'Q1\nQ2\nQ3\nQ4')" "$(markers)"

# --- the file chooser ------------------------------------------------------

before=$(reg_dump)
: >"$E2E_MARKERS"
assign=$(open_assignment) || fail "the assignment opens a third time"
probe click ORBITON 1018 >/dev/null # back to the whole screen, in the controls only
check_eq "split off again: the whole-screen group is shown" "visible=1 visible=1 visible=1" \
  "$(visible_of 5001) $(visible_of 5002) $(visible_of 5000)"

# Browse: the chooser as asked for, then a file typed into it and OK.
probe click ORBITON 5000 100 >/dev/null
if chooser=$(probe dialog "ファイル選択" 5000); then pass "browse opens the chooser titled ファイル選択"
else fail "browse opens the chooser titled ファイル選択"; fi
check_eq "the chooser is owned by the assignment" "$assign" "$(probe owner "$chooser")"
check_eq "the chooser offers the two filters in order, the first selected" \
  "$(printf 'selection\t0\nEXEﾌｧｲﾙ(*.EXE*)\nすべてのﾌｧｲﾙ (*.*)')" "$(probe wide-items "$chooser" 1136)"
check_eq "the chooser shows *.EXE as the file name" "*.EXE" "$(column "$chooser" 1148 7)"
check_eq "the chooser hides the read-only box" "visible=0" "$(column "$chooser" 1040 5)"
screenshot chooser
probe set-text "$chooser" 1148 'C:\e2e\marker.exe'
probe click "$chooser" 1 >/dev/null
check "the chooser closes on OK" closed "ファイル選択"
check_eq "the chosen file replaces the field, arguments and all" 'C:\e2e\marker.exe' "$(text_of 5002)"

# A name typed without extension gets ".exe".
probe click ORBITON 5000 100 >/dev/null
chooser=$(probe dialog "ファイル選択" 5000)
probe set-text "$chooser" 1148 'C:\e2e\marker'
probe click "$chooser" 1 >/dev/null
check "the chooser closes on OK" closed "ファイル選択"
check_eq "a name typed without extension comes back as .exe" 'C:\e2e\marker.exe' "$(text_of 5002)"

probe set-text ORBITON 5002 'C:\e2e\marker.exe typed'
probe click ORBITON 5000 100 >/dev/null
chooser=$(probe dialog "ファイル選択" 5000)
probe set-text "$chooser" 1148 'C:\e2e\probe.exe'
probe click "$chooser" 2 >/dev/null
check "the chooser closes on Cancel" closed "ファイル選択"
check_eq "Cancel in the chooser leaves the field" 'C:\e2e\marker.exe typed' "$(text_of 5002)"

# The panel's timer runs through the modal loops: a gesture still runs the
# action as last loaded (split on: bottom right is Q4).
draw_circle 730 560 100 ccw 1.25 3
check_drawn "with the assignment open, a circle still runs its action" wait_for_marker Q4

probe click ORBITON 2 >/dev/null
check "Cancel closes the assignment" closed ORBITON
check_eq "Cancel stored nothing" "$before" "$(reg_dump)"
check "閉じる closes the setup menu" close_menu

stop_orbiton
check_eq "the program ends with 0" 0 $?

e2e_finish
