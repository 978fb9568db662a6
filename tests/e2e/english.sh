#!/usr/bin/env bash
# English when the user asks: with Language=en stored, the real program
# opens the About box, the setup menu and each setup dialog on its English
# template, shows the English action labels, captions and chooser texts (all
# read back in wide form), and no English text is clipped: each static
# text, button, check box, radio button and group box is measured with the
# dialog's font against its control (probe text-fit), both as the template
# holds it and as the running dialog shows it. Then `orbictl option
# language ja|en` switches the running panel at once, each way, and a
# confirmation box is titled Confirm, asks in English, and holds back the
# circles drawn while it is open. The 64-bit build does the same in a
# 64-bit prefix, shorter.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
ORBICTL_EXE64=${ORBICTL_EXE64:-$E2E_ROOT/build/win64/orbictl.exe}
ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}

e2e_setup
e2e_prefix english
exe='C:\e2e\orbiton.exe'
cp "$ORBITON_EXE" "$WINEPREFIX/drive_c/e2e/orbiton.exe" || exit 1
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
# The right-button counter-clockwise gesture (the menu's button 1014) split,
# its quadrants holding a program, a window, a Control Panel item and
# nothing, and its whole screen a program, so that every caption shows.
# Confirmation on, and a marker on the plain circles for the box at the end.
reg_seed 'ORBITON/iniset=1' 'ORBITON/Language=en' 'D1L/D4Flag=True' 'D1L/D0=1,notepad.exe' \
  'D1L/D1=1,notepad.exe' 'D1L/D2=4,Notepad' 'D1L/D3=18,3' 'D1L/D4=0' 'ORBITON/kakunin=True' \
  "$(marker_slot D0R/D0 english-D0R)" "$(marker_slot D0L/D0 english-D0L)" || exit 1

# english_rows: "code<TAB>English label" of every row of the action codes.
english_rows() {
  sed -nE 's/^ORBITON_ACTION\(([0-9]+), *[A-Za-z0-9]+, *([A-Za-z0-9]+), *"[^"]*", *"([^"]*)"\)$/\1\t\2\t\3/p' \
    "$E2E_ROOT/src/actions/action_codes.inc"
}

# --- the templates as stored ---------------------------------------------

out=$(probe resources "$exe")
check_eq "the English labels are strings 11000 + code, one per row" \
  "$(english_rows | awk -F'\t' '{ printf "string %d\t%s\n", 11000 + $1, $3 }')" \
  "$(grep -E '^string 11[0-9]{3}	' <<<"$out")"
# Every measurement is kept in text-fit.txt beside the screenshots.
mkdir -p "$E2E_ARTIFACTS" && : >"$E2E_ARTIFACTS/text-fit.txt"
for id in 1102 1103 1109 1104 1114; do
  fit=$(probe text-fit "$exe" "$id")
  printf '# template %s\n%s\n' "$id" "$fit" >>"$E2E_ARTIFACTS/text-fit.txt"
  check "template $id: its texts are measured" test -n "$fit"
  check_eq "template $id: no text is clipped" "" "$(grep '^clip' <<<"$fit")"
done

# fits NAME CAPTION ID: the running dialog CAPTION of template ID, with the
# texts it shows, clips none of them.
fits() {
  local fit
  fit=$(probe text-fit "$exe" "$3" "$2")
  printf '# %s, as shown\n%s\n' "$1" "$fit" >>"$E2E_ARTIFACTS/text-fit.txt"
  check "$1: its texts are measured" test -n "$fit"
  check_eq "$1: no text it shows is clipped" "" "$(grep '^clip' <<<"$fit")"
}

# texts CAPTION: "ID<TAB>TEXT" of each control of the running dialog (one
# without an icon control, whose ANSI text is no text).
texts() { probe controls "$1" | awk -F'\t' '$1 == "control" { print $2 "\t" $7 }'; }

# --- the running program, in English ---------------------------------------

check "the panel appears" start_orbiton
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"

# About: a click on ABOUT.
xdotool mousemove $((cx + 100)) $((cy + 20)) click 1
probe state "$ORBITON_PANEL" foreground=1 3000 >/dev/null
xdotool mousemove $((cx + 152)) $((cy + 68)) mousedown 1 sleep 0.1 mouseup 1
check "the About box opens" probe dialog About 5000
# Its texts as text-fit reads them, wide (the icon's control has none).
check_eq "it shows the English name and the version" \
  "$(printf '1\tOK\n-1\tORBITON\n1024\tVersion 1.21')" "$(probe text-fit "$exe" 1102 About | cut -f2,6)"
fits about About 1102
screenshot about
probe click About 1 >/dev/null
check "OK closes it" closed About

click_setup "$cx" "$cy"
check "the setup menu opens" probe dialog Setup 5000
check_eq "the setup menu is in English" \
  "$(printf '1\tClose\n1006\t&General settings\n1007\t&Clockwise\n1012\tC&ounterclockwise\n1013\t&Right button + clockwise\n1014\tRight button + cou&nterclockwise\n1015\t&Left button + clockwise\n1016\tLeft button + counterclock&wise')" \
  "$(texts Setup)"
fits menu Setup 1103
screenshot menu

probe click Setup 1006 100 >/dev/null
check "the general settings open" probe dialog "General Settings" 5000
fits general "General Settings" 1109
screenshot general
probe click "General Settings" 2 >/dev/null
check "Cancel closes the general settings" closed "General Settings"

probe click Setup 1014 100 >/dev/null
check "the gesture assignment opens" probe dialog ORBITON 5000
check_eq "its quadrants' captions are English" \
  "$(printf '5007\tFile name\n5011\tWindow name (title)\n5015\tControl Panel icon #\n5019\t')" \
  "$(texts ORBITON | grep -E '^50(07|11|15|19)	')"
# The labels the NT platform offers: every row but Neither and Windows95.
check_eq "its lists hold the English labels" \
  "$(printf 'selection\t1\n'; english_rows | awk -F'\t' '$2 == "Both" || $2 == "WindowsNT" { print $3 }')" \
  "$(probe wide-items ORBITON 5001)"
fits "assignment, split" ORBITON 1104
screenshot assign-split
probe click ORBITON 1018 >/dev/null
check_eq "the whole screen's caption is English" "File name" \
  "$(texts ORBITON | awk -F'\t' '$1 == 5003 { print $2 }')"
fits "assignment, whole screen" ORBITON 1104
screenshot assign

probe click ORBITON 1025 100 >/dev/null
check "the sensitivity opens" probe dialog Sensitivity 5000
fits sensitivity Sensitivity 1114
screenshot sensitivity
probe click Sensitivity 2 >/dev/null
check "Cancel closes the sensitivity" closed Sensitivity

# The chooser of the whole screen's browse button, in English.
probe click ORBITON 5000 100 >/dev/null
check "the file chooser opens in English" probe dialog "Select File" 10000
screenshot chooser

check_eq "its filters are English" "$(printf 'selection\t0\nEXE files (*.EXE)\nAll files (*.*)')" \
  "$(probe wide-items "Select File" 1136)"
probe click "Select File" 2 >/dev/null
check "Cancel closes the chooser" closed "Select File"
probe click ORBITON 2 >/dev/null
check "Cancel closes the gesture assignment" closed ORBITON

# --- orbictl option language switches the running panel at once ------------

close_text() { texts Setup | awk -F'\t' '$1 == 1 { print $2 }'; }

ctl option language
check_eq "option language shows en" "0 en ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
probe click Setup 1 >/dev/null
check "the setup menu closes" closed Setup

ctl option language ja
check_eq "option language ja: stored, the panel reloaded" "0 reloaded ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
check_eq "the registry holds Language=ja" ja "$(reg_value ORBITON Language)"
click_setup "$cx" "$cy"
check "the setup menu opens again" probe dialog Setup 5000
check_eq "at once in Japanese" "閉じる" "$(close_text)"
probe click Setup 1 >/dev/null
check "it closes" closed Setup

ctl option LANGUAGE EN
check_eq "option LANGUAGE EN: stored as en, the panel reloaded" "0 reloaded ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
check_eq "the registry holds Language=en" en "$(reg_value ORBITON Language)"
click_setup "$cx" "$cy"
check "the setup menu opens once more" probe dialog Setup 5000
check_eq "at once in English" "Close" "$(close_text)"
probe click Setup 1 >/dev/null
check "it closes once more" closed Setup

ctl option language fr
check_eq "option language fr is a usage error" "1 orbictl: option 'language' takes en or ja, not 'fr'" \
  "$CTL_RC $(head -n 1 <<<"$CTL_ERR")"
check_eq "and Language stays en" en "$(reg_value ORBITON Language)"

# --- the confirmation box, in English ----------------------------------------
# Titled Confirm; a circle drawn while it is open runs nothing: the gate
# looks for the caption in force.

boxes() { probe list | awk -F'\t' '$5 == "Confirm"' | wc -l; }
draw_circle 600 600 100 cw 1.25
check_drawn "a circle opens the box titled Confirm" probe find-title Confirm
screenshot confirm
prompt=$(probe answer Confirm IDCANCEL)
check_eq "the box asks in English to start the slot's command line" \
  "Start program"$'\n'"$E2E_MARKER english-D0R" "$prompt"
settle
check_eq "Cancel runs nothing" "" "$(markers)"
draw_circle 600 600 100 cw 1.25
check_drawn "the next circle opens the box again" probe find-title Confirm
draw_circle 600 600 100 ccw 1.25
settle
check_eq "a circle drawn while the box is open opens no other" 1 "$(boxes)"
probe answer Confirm IDOK >/dev/null
check "OK runs the slot" wait_for_marker english-D0R
settle
check_eq "only the first slot ran, once" english-D0R "$(markers)"

stop_orbiton
check_eq "the program ends with 0" 0 $?

# --- the 64-bit build, in a 64-bit prefix ------------------------------------

ORBITON_EXE=$ORBITON_EXE64
e2e_prefix english64 win64
cp "$ORBITON_EXE64" "$WINEPREFIX/drive_c/e2e/orbiton.exe" || exit 1
cp "$ORBICTL_EXE64" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
reg_seed 'ORBITON/iniset=1' 'ORBITON/Language=en' || exit 1
check "64-bit: the panel appears" start_orbiton
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
click_setup "$cx" "$cy"
check "64-bit: the setup menu opens" probe dialog Setup 5000
check_eq "64-bit: in English" "Close" "$(close_text)"
fits "64-bit menu" Setup 1103
probe click Setup 1006 100 >/dev/null
check "64-bit: the general settings open in English" probe dialog "General Settings" 5000
fits "64-bit general" "General Settings" 1109
probe click "General Settings" 2 >/dev/null
check "64-bit: Cancel closes them" closed "General Settings"
probe click Setup 1 >/dev/null
check "64-bit: the setup menu closes" closed Setup
ctl option language ja
check_eq "64-bit: option language ja, the panel reloaded" "0 reloaded ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
click_setup "$cx" "$cy"
check "64-bit: the setup menu opens again" probe dialog Setup 5000
check_eq "64-bit: at once in Japanese" "閉じる" "$(close_text)"
probe click Setup 1 >/dev/null
check "64-bit: it closes" closed Setup
stop_orbiton
check_eq "64-bit: the program ends with 0" 0 $?

e2e_finish
