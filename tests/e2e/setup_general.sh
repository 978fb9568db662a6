#!/usr/bin/env bash
# The setup menu, the general settings and the sensitivity in the running
# program, opened from the panel's SETUP button as a user opens them. OK in
# the general settings stores what the user changed and the next circle
# obeys it without a restart; Cancel leaves the registry as it was. A turn
# level chosen in the sensitivity dialog is stored at once but comes into
# force only with the next reload. While a setup dialog is open, circles
# still run their action and the activity dot keeps moving.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix setup_general
# iniset=1: these values are the installation, no first-run defaults.
reg_seed 'ORBITON/iniset=1' 'ORBITON/MinRadius=30' 'ORBITON/kakunin=False' 'ORBITON/stopmode=1' \
  'ORBITON/timeout=1000' "$(marker_slot D0R/D0 D0R)"

check "the panel appears" start_orbiton
check "the panel moves to 200,150" probe move "$ORBITON_PANEL" 200 150
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"

# field DIALOG ID COLUMN: one column of a control's line of `probe
# controls` (6: check=N, 7: the text).
field() { probe controls "$1" | awk -F'\t' -v id="$2" -v c="$3" '$1 == "control" && $2 == id { print $c }'; }
# open_from_menu ID CAPTION: clicks a menu button and waits for its dialog.
open_from_menu() {
  probe click Setup "$1" 100 >/dev/null
  probe dialog "$2" 5000 >/dev/null
}
# no_box: no confirmation box comes up.
no_box() { ! probe find-title "確認" 1000 >/dev/null; }
marker_count() { markers | grep -cxF D0R; }

# --- the menu, and circles while it is open --------------------------------

click_setup "$cx" "$cy"
menu=$(probe dialog Setup 5000)
check "SETUP opens the dialog \"Setup\"" test -n "$menu"
check_eq "the panel owns it" "$ORBITON_PANEL" "$(probe owner Setup)"

draw_circle 650 450 120 cw 1.25
check_drawn "with the menu open, a circle runs its action" wait_for_marker D0R

# The menu covers the panel from its client area's origin; moved aside, it
# shows the panel, where the dot is at one point of its path in each of two
# pictures some ticks apart, and not at the same one.
probe move Setup 600 20
dot_twice "$cx" "$cy"
check "with the menu open, the dot is drawn at one point" test "$(wc -w <<<"$DOT_FIRST")" = 1
check "and at one point again some ticks later" test "$(wc -w <<<"$DOT_SECOND")" = 1
check "it has moved on" test "$DOT_FIRST" != "$DOT_SECOND"

# --- general settings: Cancel ------------------------------------------------

before=$(reg_dump)
check "1006 opens the general settings" open_from_menu 1006 "動作環境の設定"
general="動作環境の設定"
check_eq "the timeout in force is shown" 1000 "$(field "$general" 5002 7)"
check_eq "the minimum radius is shown" 30 "$(field "$general" 5006 7)"
check_eq "confirmation is off" check=0 "$(field "$general" 1018 6)"
check_eq "stop mode 1 is selected" check=1 "$(field "$general" 1019 6)"
probe click "$general" 1018 >/dev/null
probe click "$general" 1021 >/dev/null
probe set-text "$general" 5002 5000
probe set-text "$general" 5006 99
check_eq "the controls took the changes" "check=1 check=0 check=1" \
  "$(field "$general" 1018 6) $(field "$general" 1019 6) $(field "$general" 1021 6)"
probe click "$general" 2 >/dev/null
check "Cancel closes it" closed "$general"
check "and the menu stays open" probe dialog Setup 1000
check_eq "Cancel changes nothing in the registry" "$before" "$(reg_dump)"

# --- general settings: OK, in force at once -----------------------------------

check "the general settings open again" open_from_menu 1006 "$general"
check_eq "they show the values in force, not what was cancelled" "1000 30 check=0" \
  "$(field "$general" 5002 7) $(field "$general" 5006 7) $(field "$general" 1018 6)"
probe click "$general" 1018 >/dev/null
probe set-text "$general" 5006 100
probe click "$general" 1 >/dev/null
check "OK closes it" closed "$general"
check_eq "OK stores the four values" "True 1000 100 1" \
  "$(reg_value ORBITON kakunin) $(reg_value ORBITON timeout) $(reg_value ORBITON MinRadius) $(reg_value ORBITON stopmode)"
probe click Setup 1 >/dev/null
check "閉じる closes the menu" closed Setup

: >"$E2E_MARKERS"
# A corner is seen up to 30 degrees past its extreme point (a step without
# motion on one axis is no turn, so the turn shows a tick later), and a
# side of the corners can then span as little as 0.37 of the radius: a
# radius of 300 always passes MinRadius 100, one of 60 never does.
draw_circle 610 400 60 cw 1.25
check "a circle of radius 60 is now too small: no confirmation" no_box
settle
check_eq "and nothing runs" "" "$(markers)"
draw_circle 700 384 300 cw 1.25
check_drawn "a circle of radius 300 asks for confirmation first" probe answer "確認" IDOK 5000
check "and then runs its action" wait_for_marker D0R

# Back to no confirmation and radius 30, through the dialog again.
click_setup "$cx" "$cy"
check "the menu opens again" probe dialog Setup 5000
check "and the general settings" open_from_menu 1006 "$general"
check_eq "which show the new values" "100 check=1" "$(field "$general" 5006 7) $(field "$general" 1018 6)"
probe click "$general" 1018 >/dev/null
probe set-text "$general" 5006 30
probe click "$general" 1 >/dev/null
check "OK closes them" closed "$general"

# --- sensitivity: stored at once, in force at the next reload ------------------

check "1007 opens the gesture assignment" open_from_menu 1007 ORBITON
probe click ORBITON 1025 100 >/dev/null
check "its 感度調整 button opens the sensitivity" probe dialog "感度調整" 5000
check_eq "three quarters is selected" check=1 "$(field "感度調整" 1019 6)"
probe click "感度調整" 1021 >/dev/null
probe click "感度調整" 1 >/dev/null
check "OK closes the sensitivity" closed "感度調整"
check_eq "the level is stored at once" 3 "$(reg_value D0R orbiorbi)"
probe click ORBITON 2 >/dev/null
check "Cancel closes the gesture assignment" closed ORBITON
check_eq "and leaves the level stored" 3 "$(reg_value D0R orbiorbi)"

: >"$E2E_MARKERS"
draw_circle 650 450 120 cw 1.25
check_drawn "one and a quarter turns still run the action" wait_for_marker D0R

# Their OK reloads; a timeout of 3000 ms leaves the two-turn circle room
# (this is about the turn level, not the timeout).
check "the general settings open" open_from_menu 1006 "$general"
probe set-text "$general" 5002 3000
probe click "$general" 1 >/dev/null
check "OK closes them" closed "$general"
: >"$E2E_MARKERS"
draw_circle 650 450 120 cw 1.25
settle
check_eq "after their OK, one and a quarter turns run nothing" "" "$(markers)"
draw_circle 650 450 120 cw 2.5
check_drawn "and two and a half turns run the action" wait_for_marker D0R
settle
check_eq "once" 1 "$(marker_count)"

probe click Setup 1 >/dev/null
check "閉じる closes the menu" closed Setup

stop_orbiton
check_eq "the program ends with 0" 0 $?

e2e_finish
