#!/usr/bin/env bash
# Pausing: the caption right-click of stop mode 1, the CapsLock modes 2 and
# 3 driven by xdotool, and the control messages. While detection is paused
# a circle runs nothing, the caption shows icon 110 and the activity dot
# stands still; WM_USER + 1 tells the state.
#
# The caption icon is read by the probe: it repaints the panel's caption
# and looks there for the small pictures of orbiton.exe's icons 101 and 110.
#
# Wine hands a newly started program a CapsLock toggle only once it changes
# (a new thread's key state starts clear), so "CapsLock already on at
# start-up" cannot be seen here; each CapsLock run starts with it off, and
# every toggle is made while Wine runs, so that X and Wine agree on it.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix pause

# The control magic and the dot's path, from the headers that define them.
magic=$(sed -n 's/.*kControlMagic = \(0x[0-9A-Fa-f]*\);.*/\1/p' "$E2E_ROOT/src/control/control_protocol.h")
mapfile -t dot_points < <(dot_path)
if [[ -z $magic || ${#dot_points[@]} != 16 ]]; then
  fail "the control magic and the 16 dot points are read from the headers"
  e2e_finish
fi
exe=$(winpath "$ORBITON_EXE")

# Keeps Wine's desktop (and with it the CapsLock state Wine follows) alive
# between the program's runs.
probe_window "pause keeper" --hidden

reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False' "$(marker_slot D0R/D0 circle)"

state() { probe send ORBITON32 ORBITON32 WM_USER+1 0 0; }
set_state() { probe send ORBITON32 ORBITON32 WM_USER+2 "$1" "$2"; }
caption_icon() { probe caption-icon "$ORBITON_PANEL" "$exe" 101 110 | sed -n 's/^caption-icon //p'; }

# A right-click on the caption bar, away from its buttons; the pointer then
# leaves the panel.
right_click_caption() {
  xdotool mousemove $(((PANEL_LEFT + PANEL_RIGHT) / 2 - 20)) $(((PANEL_TOP + CLIENT_Y) / 2)) \
    sleep 0.1 click 3 sleep 0.3 mousemove 700 500
}
system_menu_open() { probe list | grep -q $'\t#32768\tvisible=1'; }
no_system_menu() { ! system_menu_open; }
wait_system_menu() { wait_until --every 0.05 2 system_menu_open; }
close_system_menu() {
  xdotool key Escape
  wait_until --every 0.05 2 ! system_menu_open
}

caps() { xdotool key Caps_Lock sleep 0.3; }

circle() { draw_circle 600 450 120 cw 1.25; }
circle_runs() {
  : >"$E2E_MARKERS"
  circle
  wait_for_marker circle 5
}
circle_runs_nothing() {
  : >"$E2E_MARKERS"
  circle
  settle
  [[ -z $(markers) ]]
}

# dot_area NAME: a screenshot, and the panel's area round the dot's path
# cut from it (the path's box and a pixel more on every side, for the cross).
dot_area() {
  local x y left=9999 top=9999 right=0 bottom=0 p
  for p in "${dot_points[@]}"; do
    read -r x y <<<"$p"
    ((x < left)) && left=$x
    ((y < top)) && top=$y
    ((x > right)) && right=$x
    ((y > bottom)) && bottom=$y
  done
  screenshot "$1"
  convert "$E2E_ARTIFACTS/$1.png" -crop "$((right - left + 3))x$((bottom - top + 3))+$((CLIENT_X + left - 1))+$((CLIENT_Y + top - 1))" \
    +repage "$E2E_ARTIFACTS/$1-dot.png"
}
same_pixels() {
  [[ $(compare -metric AE "$E2E_ARTIFACTS/$1-dot.png" "$E2E_ARTIFACTS/$2-dot.png" null: 2>&1) == 0 ]]
}
# dot_still NAME: the pixels round the dot's path stay the same between two
# screenshots 0.55 s (11 ticks) apart. The activity dot moves once per
# tick while detection runs, so this holds only while it stands still.
dot_still() {
  dot_area "$1-a"
  sleep 0.55
  dot_area "$1-b"
  same_pixels "$1-a" "$1-b"
}
# Whether the dot moves in this build while detection runs: a control for
# the checks that it stands still. Without a dot they hold trivially; say so.
dot_control() {
  dot_area "$1-a"
  sleep 0.3
  dot_area "$1-b"
  sleep 0.25
  dot_area "$1-c"
  if same_pixels "$1-a" "$1-b" && same_pixels "$1-b" "$1-c"; then
    e2e_log "NOTE: no moving activity dot in this build; the still-dot checks prove nothing here"
  else
    pass "$2"
  fi
}

# --- stop mode 1: the caption right-click ---------------------------------

check "mode 1: the panel appears" start_in_mode 1
check_eq "mode 1: WM_USER + 1 answers 1 at start" 1 "$(state)"
check_eq "mode 1: the caption shows icon 101" 101 "$(caption_icon)"
check_drawn "mode 1: a circle runs its slot" circle_runs
dot_control mode1-running "mode 1: the dot moves while detection runs"

right_click_caption
check_eq "mode 1: after a caption right-click WM_USER + 1 answers 0" 0 "$(state)"
check_eq "mode 1: the paused caption shows icon 110" 110 "$(caption_icon)"
check "mode 1: the right-click opens no system menu" no_system_menu
screenshot mode1-paused
check "mode 1: paused, the dot stands still" dot_still mode1-paused
check "mode 1: paused, a circle runs nothing" circle_runs_nothing
caps
check_eq "mode 1: CapsLock changes nothing" 0 "$(state)"
caps
right_click_caption
check_eq "mode 1: a second right-click resumes" 1 "$(state)"
check_eq "mode 1: the running caption shows icon 101 again" 101 "$(caption_icon)"
check_drawn "mode 1: resumed, a circle runs its slot" circle_runs

# --- the control messages (any mode; here mode 1) ---------------------------

for params in "0 0" "1 2" "0xFFFFFFFF 0xFFFFFFFF" "0 $magic" "5377 5377"; do
  # shellcheck disable=SC2086 # two numbers
  check_eq "WM_USER with $params answers 5377" 5377 "$(probe send ORBITON32 ORBITON32 WM_USER $params)"
done
for lparam in 0 "$(printf '0x%X' $((magic + 1)))" 0x4942524F; do
  check_eq "WM_USER + 2 0 $lparam (a wrong magic) answers 0" 0 "$(set_state 0 "$lparam")"
  check_eq "WM_USER + 2 0 $lparam leaves detection running" 1 "$(state)"
done
check_eq "the caption still shows icon 101" 101 "$(caption_icon)"
check_eq "WM_USER + 2 0 with the magic answers 1" 1 "$(set_state 0 "$magic")"
check_eq "and pauses" 0 "$(state)"
check_eq "the caption shows icon 110" 110 "$(caption_icon)"
check "paused by the message, a circle runs nothing" circle_runs_nothing
check_eq "a wrong magic does not resume" 0 "$(set_state 1 "$(printf '0x%X' $((magic + 1)))")"
check_eq "still paused" 0 "$(state)"
right_click_caption
check_eq "the right-click toggles from the state the message set" 1 "$(state)"
check_eq "WM_USER + 2 1 with the magic answers 1" 1 "$(set_state 1 "$magic")"
check_eq "and detection runs" 1 "$(state)"

probe post ORBITON32 ORBITON32 WM_SYSCOMMAND 0xF020 0 >/dev/null # SC_MINIMIZE
check "the panel is minimised" probe state "$ORBITON_PANEL" iconic=1
check_eq "WM_USER + 2 pauses the minimised panel" 1 "$(set_state 0 "$magic")"
check "the panel is minimised and shown again after the message" probe state "$ORBITON_PANEL" iconic=1,visible=1
check_eq "the minimised panel is paused" 0 "$(state)"
check_eq "WM_USER + 2 resumes the minimised panel" 1 "$(set_state 1 "$magic")"
check "it is still minimised and shown" probe state "$ORBITON_PANEL" iconic=1,visible=1
check_drawn "a circle runs its slot with the panel minimised" circle_runs
stop_orbiton
check_eq "the program ends with 0" 0 $?

# --- stop mode 2: runs while CapsLock is on ------------------------------

check "mode 2: the panel appears" start_in_mode 2
check_eq "mode 2: started with CapsLock off, detection runs" 1 "$(state)"
right_click_caption
check "mode 2: the caption right-click gets the default handling (the system menu)" wait_system_menu
check "mode 2: the system menu closes" close_system_menu
check_eq "mode 2: the right-click changed nothing" 1 "$(state)"
check_eq "mode 2: the caption shows icon 101" 101 "$(caption_icon)"
caps
check_eq "mode 2: CapsLock on, still runs" 1 "$(state)"
check_eq "mode 2: CapsLock on, icon 101" 101 "$(caption_icon)"
check_drawn "mode 2: CapsLock on, a circle runs its slot" circle_runs
caps
check_eq "mode 2: CapsLock off, paused" 0 "$(state)"
check_eq "mode 2: CapsLock off, icon 110" 110 "$(caption_icon)"
check "mode 2: CapsLock off, a circle runs nothing" circle_runs_nothing
check "mode 2: paused, the dot stands still" dot_still mode2-paused
caps
check_eq "mode 2: CapsLock on again, runs" 1 "$(state)"
check_eq "mode 2: CapsLock on again, icon 101" 101 "$(caption_icon)"
check_drawn "mode 2: CapsLock on again, a circle runs its slot" circle_runs
dot_control mode2-running "mode 2: the dot moves while detection runs"

# Held down, CapsLock ends every tick at once: no circle, no dot, although
# the state is still "running" until the key is released.
xdotool keydown Caps_Lock sleep 0.3
check "mode 2: CapsLock held, a circle runs nothing" circle_runs_nothing
check "mode 2: CapsLock held, the dot stands still" dot_still mode2-held
check_eq "mode 2: CapsLock held, the state is not yet taken over" 1 "$(state)"
xdotool keyup Caps_Lock sleep 0.3
check_eq "mode 2: released with CapsLock off, paused" 0 "$(state)"
check_eq "mode 2: released, icon 110" 110 "$(caption_icon)"
stop_orbiton
check_eq "mode 2: the program ends with 0" 0 $?

# --- stop mode 3: runs while CapsLock is off ---------------------------------
# CapsLock is off again here.

check "mode 3: the panel appears" start_in_mode 3
check_eq "mode 3: started with CapsLock off, detection runs" 1 "$(state)"
right_click_caption
check "mode 3: the caption right-click gets the default handling (the system menu)" wait_system_menu
check "mode 3: the system menu closes" close_system_menu
check_eq "mode 3: the right-click changed nothing" 1 "$(state)"
caps
check_eq "mode 3: CapsLock on, paused" 0 "$(state)"
check_eq "mode 3: CapsLock on, icon 110" 110 "$(caption_icon)"
check "mode 3: CapsLock on, a circle runs nothing" circle_runs_nothing
check "mode 3: paused, the dot stands still" dot_still mode3-paused
right_click_caption
check "mode 3: paused, the right-click opens the system menu" wait_system_menu
check "mode 3: the system menu closes again" close_system_menu
check_eq "mode 3: paused, the right-click changed nothing" 0 "$(state)"
caps
check_eq "mode 3: CapsLock off, runs" 1 "$(state)"
check_eq "mode 3: CapsLock off, icon 101" 101 "$(caption_icon)"
check_drawn "mode 3: CapsLock off, a circle runs its slot" circle_runs

xdotool keydown Caps_Lock sleep 0.3
check "mode 3: CapsLock held, a circle runs nothing" circle_runs_nothing
check "mode 3: CapsLock held, the dot stands still" dot_still mode3-held
check_eq "mode 3: CapsLock held, the state is not yet taken over" 1 "$(state)"
xdotool keyup Caps_Lock sleep 0.3
check_eq "mode 3: released with CapsLock on, paused" 0 "$(state)"
check_eq "mode 3: released, icon 110" 110 "$(caption_icon)"
caps
check_eq "mode 3: CapsLock off, runs again" 1 "$(state)"
stop_orbiton
check_eq "mode 3: the program ends with 0" 0 $?

probe post - "pause keeper" WM_CLOSE 0 0 >/dev/null
wait_exit "$PROBE_WINDOW_PID"

# --- the 64-bit build: the class icon through the pointer-sized call -------

ORBITON_EXE=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
exe=$(winpath "$ORBITON_EXE")
e2e_prefix pause64run win64
reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False'
check "64-bit: the panel appears in mode 1" start_in_mode 1
check_eq "64-bit: the caption shows icon 101" 101 "$(caption_icon)"
right_click_caption
check_eq "64-bit: a caption right-click pauses" 0 "$(state)"
check_eq "64-bit: the paused caption shows icon 110" 110 "$(caption_icon)"
check_eq "64-bit: WM_USER + 2 1 with the magic resumes" 1 "$(set_state 1 "$magic")"
check_eq "64-bit: the caption shows icon 101 again" 101 "$(caption_icon)"
check_eq "64-bit: WM_USER answers 5377" 5377 "$(probe send ORBITON32 ORBITON32 WM_USER 7 7)"
stop_orbiton
check_eq "64-bit: the program ends with 0" 0 $?

e2e_finish
