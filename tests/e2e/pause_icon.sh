#!/usr/bin/env bash
# The caption shows the pause state at once: after a caption right-click,
# an `orbictl pause` or `orbictl resume`, and a CapsLock change in stop
# mode 3, the panel's caption carries the new icon (110 paused, 101
# running) without anything else repainting its frame.
#
# Each change is followed at once by a screenshot, with nothing in between
# that paints the frame (only WM_USER + 1 is asked). Then the probe repaints
# the caption and finds which icon it shows there (caption-icon), and a
# second screenshot is taken. The icon's square must be the same in both:
# what the screen showed before the repaint was already the new icon. The
# square must also differ from the one before the change, so that it is
# known to hold the icon's changing pixels.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
# The small icon's size under Wine (SM_CXSMICON, SM_CYSMICON).
ICON_SIZE=16

e2e_setup
e2e_prefix pause_icon
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
exe=$(winpath "$ORBITON_EXE")

# Keeps Wine's desktop (and with it the CapsLock state Wine follows) alive
# between the program's runs.
probe_window "pause icon keeper" --hidden

reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False'

state() { probe send ORBITON32 ORBITON32 WM_USER+1 0 0; }

# repainted_icon ID: the probe repaints the caption and finds icon ID there
# alone; sets ICON_X, ICON_Y, where it lies on the screen, and ICON_DX,
# ICON_DY, where it lies in the window.
repainted_icon() {
  local out at
  out=$(probe caption-icon "$ORBITON_PANEL" "$exe" 101 110)
  [[ $(sed -n 's/^caption-icon //p' <<<"$out") == "$1" ]] || return 1
  at=$(sed -n "s/^icon $1 differs in 0 of [0-9]* pixels at \([0-9]*\),\([0-9]*\)\$/\1 \2/p" <<<"$out")
  [[ -n $at ]] || return 1
  read -r ICON_DX ICON_DY <<<"$at"
  ICON_X=$((PANEL_LEFT + ICON_DX))
  ICON_Y=$((PANEL_TOP + ICON_DY))
}

# icon_shot NAME: a screenshot, and the icon's square cut from it.
icon_shot() {
  screenshot "$1"
  convert "$E2E_ARTIFACTS/$1.png" -crop "${ICON_SIZE}x${ICON_SIZE}+$ICON_X+$ICON_Y" +repage \
    "$E2E_ARTIFACTS/$1-icon.png"
}
# differing NAME1 NAME2: how many pixels of the two icon squares differ.
differing() {
  compare -metric AE "$E2E_ARTIFACTS/$1-icon.png" "$E2E_ARTIFACTS/$2-icon.png" null: 2>&1
}

# shown_at_once NAME ID BEFORE: right after a change to icon ID, the screen
# already shows it; BEFORE is the shot from before the change.
shown_at_once() {
  local name=$1 id=$2 before=$3
  icon_shot "$name-now"
  check "$name: the repainted caption shows icon $id" repainted_icon "$id"
  icon_shot "$name-repainted"
  check_eq "$name: the caption showed icon $id before any repaint (pixels differing)" 0 \
    "$(differing "$name-now" "$name-repainted")"
  check "$name: icon $id looks different from the icon before" test "$(differing "$before" "$name-repainted")" -gt 0
}

# A right-click on the caption bar, away from its buttons; the pointer then
# leaves the panel.
right_click_caption() {
  xdotool mousemove $(((PANEL_LEFT + PANEL_RIGHT) / 2 - 20)) $(((PANEL_TOP + CLIENT_Y) / 2)) \
    sleep 0.1 click 3 sleep 0.3 mousemove 700 500
}
# The same on the minimised panel's bar, at MIN_X, MIN_Y.
right_click_minimised() { xdotool mousemove "$MIN_X" "$MIN_Y" sleep 0.1 click 3 sleep 0.3 mousemove 700 500; }

# orbictl COMMAND: its exit code.
orbictl() { wine "$E2E_ORBICTL" "$1" >/dev/null 2>&1; }

caps() { xdotool key Caps_Lock sleep 0.3; }

# --- stop mode 1: the caption right-click and orbictl ---------------------

check "mode 1: the panel appears" start_in_mode 1
check "mode 1: the caption shows icon 101" repainted_icon 101
xdotool mousemove 700 500 sleep 0.3
icon_shot start

right_click_caption
check_eq "a caption right-click pauses" 0 "$(state)"
shown_at_once right-click-pause 110 start
right_click_caption
check_eq "a second right-click resumes" 1 "$(state)"
shown_at_once right-click-resume 101 right-click-pause-repainted

check "orbictl pause" orbictl pause
check_eq "orbictl pause pauses" 0 "$(state)"
shown_at_once orbictl-pause 110 right-click-resume-repainted
check "orbictl resume" orbictl resume
check_eq "orbictl resume resumes" 1 "$(state)"
shown_at_once orbictl-resume 101 orbictl-pause-repainted

# Minimised, Wine's desktop (which has no taskbar here) shows the panel as a
# short title bar with the icon where the caption has it. The probe cannot
# repaint that bar, so the icon's square is compared with the caption's
# squares taken above, in the same active colours.
probe post ORBITON32 ORBITON32 WM_SYSCOMMAND 0xF020 0 >/dev/null # SC_MINIMIZE
check "the panel is minimised" probe state "$ORBITON_PANEL" iconic=1
read -r MIN_LEFT MIN_TOP _ <<<"$(probe rect "$ORBITON_PANEL")"
read -r MIN_X MIN_Y <<<"$(probe nc-point "$ORBITON_PANEL" 2)" # HTCAPTION
ICON_X=$((MIN_LEFT + ICON_DX))
ICON_Y=$((MIN_TOP + ICON_DY))
icon_shot minimised
check_eq "the minimised panel shows icon 101" 0 "$(differing minimised orbictl-resume-repainted)"
right_click_minimised
check_eq "a right-click on the minimised panel pauses" 0 "$(state)"
icon_shot minimised-pause
check_eq "the minimised panel shows icon 110 at once (pixels differing)" 0 \
  "$(differing minimised-pause orbictl-pause-repainted)"
right_click_minimised
check_eq "a second right-click on the minimised panel resumes" 1 "$(state)"
icon_shot minimised-resume
check_eq "the minimised panel shows icon 101 at once (pixels differing)" 0 \
  "$(differing minimised-resume orbictl-resume-repainted)"
check "the panel is still minimised" probe state "$ORBITON_PANEL" iconic=1
stop_orbiton
check_eq "mode 1: the program ends with 0" 0 $?

# --- stop mode 3: the CapsLock check in the tick ------------------------------
# CapsLock is off here; it is switched on and off while Wine runs.

check "mode 3: the panel appears" start_in_mode 3
check "mode 3: the caption shows icon 101" repainted_icon 101
icon_shot mode3-start
caps
check_eq "mode 3: CapsLock on pauses" 0 "$(state)"
shown_at_once capslock-on 110 mode3-start
caps
check_eq "mode 3: CapsLock off resumes" 1 "$(state)"
shown_at_once capslock-off 101 capslock-on-repainted
stop_orbiton
check_eq "mode 3: the program ends with 0" 0 $?

probe post - "pause icon keeper" WM_CLOSE 0 0 >/dev/null
wait_exit "$PROBE_WINDOW_PID"

e2e_finish
