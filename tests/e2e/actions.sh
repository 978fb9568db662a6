#!/usr/bin/env bash
# System and keystroke actions with their real outcome on a virtual desktop
# that has a taskbar: menu keys typed into the foreground window (with and
# without "kakunin"), switching windows (19), hiding and showing the taskbar
# (70), WM_DESTROY to the editor windows of an unnamed, modified document
# (999), the control panel (14), and the restart, shut-down and log-off
# boxes (95, 96, 97), which are always asked and here only ever cancelled.
#
# Each part restarts the program with its own slots; every circle is drawn
# in the lower right, away from the windows, which open in the top left.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix actions

# Wine's desktop "Default" gets a visible taskbar only with this value, and
# only from an explorer started by a new wineserver.
wine reg add 'HKCU\Software\Wine\Explorer\Desktops\Default' /v EnableShell \
  /t REG_DWORD /d 1 /f >/dev/null 2>&1
orbiton_stop_wine "$WINEPREFIX"

# session KAKUNIN D0R-SLOT [D0L-SLOT]: restarts the program with "kakunin"
# True or False and these slots (reg_seed arguments); D0L runs nothing
# unless given.
session() {
  stop_orbiton
  reg_seed 'ORBITON/iniset=1' "ORBITON/kakunin=$1" "$2" "${3:-D0L/D0=0}" || return 1
  start_orbiton
}

cw() { draw_circle 700 500 100 cw 1.25; }
ccw() { draw_circle 700 500 100 ccw 1.25; }

# wait_for_line FILE LINE [TIMEOUT_S]: waits until the file has the line.
wait_for_line() { wait_until --every 0.05 "${3:-10}" grep -sqxF -- "$2" "$1"; }

# The keyboard messages in a probe window's log (the window's own
# WM_SYSCOMMAND and WM_CHAR that follow from them left out).
key_messages() { grep -E '^WM_(SYS)?KEY(DOWN|UP) ' "$1"; }

no_box() { ! probe find-title 確認 0 >/dev/null; }
gone() { ! probe state "$1" >/dev/null 2>&1; }
# The line of a window in `probe list`, which lists the Z-order from the top.
z_place() { probe list | awk -F'\t' -v h="$1" '$1 == h { print NR }'; }

close_window() { probe post - "$1" WM_CLOSE 0 0 >/dev/null && probe gone-title "$1" >/dev/null; }

# --- menu keystrokes ---------------------------------------------------

alt_e_c=$'WM_SYSKEYDOWN wParam=0x00000045 lParam=0x20450000
WM_SYSKEYUP wParam=0x00000045 lParam=0x20450000
WM_KEYDOWN wParam=0x00000043 lParam=0x00430000'
alt_f_o=$'WM_SYSKEYDOWN wParam=0x00000046 lParam=0x20460000
WM_SYSKEYUP wParam=0x00000046 lParam=0x20460000
WM_KEYDOWN wParam=0x0000004f lParam=0x004f0000'

check "the panel appears (codes 41, 31)" session False 'D0R/D0=41' 'D0L/D0=31'
keylog=$E2E_WORK/keys.log
probe_window "キー受信" --log "$(winpath "$keylog")"
check "the key window is in front" probe state "${PROBE_WINDOW:-none}" foreground=1
cw
check_drawn "code 41 types into the foreground window" \
  wait_for_line "$keylog" 'WM_KEYDOWN wParam=0x00000043 lParam=0x00430000'
ccw
check_drawn "code 31 does too" wait_for_line "$keylog" 'WM_KEYDOWN wParam=0x0000004f lParam=0x004f0000'
check_eq "Edit, Copy is Alt+E down and up, then C down; File, Open the same with F and O" \
  "$alt_e_c"$'\n'"$alt_f_o" "$(key_messages "$keylog")"
close_window "キー受信"

check "the panel appears (code 41, kakunin on)" session True 'D0R/D0=41'
keylog=$E2E_WORK/keys-kakunin.log
probe_window "キー受信 確認あり" --log "$(winpath "$keylog")"
check "the key window is in front" probe state "${PROBE_WINDOW:-none}" foreground=1
cw
check_drawn "with kakunin on, code 41 still types" \
  wait_for_line "$keylog" 'WM_KEYDOWN wParam=0x00000043 lParam=0x00430000'
check "without asking: no box titled 確認" no_box
check_eq "the same keys" "$alt_e_c" "$(key_messages "$keylog")"
close_window "キー受信 確認あり"

# --- switching windows (19) ---------------------------------------------

check "the panel appears (code 19)" session False 'D0R/D0=19'
probe_window "切り替え 一"
probe_window "切り替え 二" --log "$(winpath "$E2E_WORK/switch.log")" --log-placement
front=${PROBE_WINDOW:-none}
check "the window opened last is in front" probe state "$front" foreground=1
: >"$E2E_WORK/switch.log"
cw
check_drawn "code 19 hides the foreground window and shows it again" \
  wait_for_line "$E2E_WORK/switch.log" 'WM_SHOWWINDOW wParam=0x00000001 lParam=0x00000000'
# Wine raises a hidden active window to the top again and activates it when
# it is shown, so where it ends is Wine's; what the window went through is
# ours: to the very bottom first, then hidden, then shown.
check_eq "having first been put at the very bottom of the Z-order" \
  $'WM_WINDOWPOSCHANGED bottom=1\nWM_SHOWWINDOW wParam=0x00000000 lParam=0x00000000\nWM_SHOWWINDOW wParam=0x00000001 lParam=0x00000000' \
  "$(grep -E '^WM_SHOWWINDOW |^WM_WINDOWPOSCHANGED bottom=1$' "$E2E_WORK/switch.log")"
check "it is left shown in its normal size" probe state "$front" visible=1,iconic=0
close_window "切り替え 一"
close_window "切り替え 二"

# --- the taskbar (70) -----------------------------------------------------

check "the panel appears (code 70)" session False 'D0R/D0=70'
taskbar=$(probe find-class Shell_TrayWnd)
check "the desktop has a taskbar, shown" probe state "${taskbar:-none}" visible=1
cw
check_drawn "code 70 hides the taskbar" probe state "${taskbar:-none}" visible=0
cw
check_drawn "and shows it again" probe state "${taskbar:-none}" visible=1

# --- editor windows of an unnamed, modified document (999) ---------------

editor='秀丸 - (無題)(更新)'
# editor_window CLASS TITLE: a probe window logging to $E2E_WORK/CLASS.log;
# sets EDITOR (its handle) and EDITOR_PID. Found by class, since the
# titles are prefixes of each other.
editor_window() {
  wine "$E2E_PROBE" window "$2" --class "$1" --log "$(winpath "$E2E_WORK/$1.log")" \
    >/dev/null 2>&1 &
  EDITOR_PID=$!
  EDITOR=$(probe find-class "$1") || EDITOR=none
}
destroyed='WM_DESTROY wParam=0x00000000 lParam=0x00000000'

stop_orbiton
# Opened before the program, so below its panel; the others above it.
editor_window EditorBelow "$editor"
below=$EDITOR below_pid=$EDITOR_PID
check "the panel appears (code 999)" session False 'D0R/D0=999' "$(marker_slot D0L/D0 after-999)"
editor_window EditorAbove "$editor"
above=$EDITOR above_pid=$EDITOR_PID
editor_window EditorLonger "${editor}2"
longer=$EDITOR longer_pid=$EDITOR_PID
check "one editor window lies above the panel, one below it" \
  test "$(z_place "$above")" -lt "$(z_place "$ORBITON_PANEL")" -a \
  "$(z_place "$ORBITON_PANEL")" -lt "$(z_place "$below")"
cw
check_drawn "code 999 sends WM_DESTROY to the window above the panel" \
  wait_for_line "$E2E_WORK/EditorAbove.log" "$destroyed"
check "and to the one below it" wait_for_line "$E2E_WORK/EditorBelow.log" "$destroyed"
wait_exit "$above_pid"
check_eq "which ends the first one's program" 0 $?
wait_exit "$below_pid"
check_eq "and the second one's" 0 $?
check "the first one's window is gone" gone "$above"
check "and the second one's" gone "$below"
# Ticks run one after the other: once the next circle's marker is there,
# code 999 has finished with every window.
ccw
check_drawn "the next circle runs its slot" wait_for_marker after-999
check_eq "a title that only begins with the editor's gets no WM_DESTROY" "" \
  "$(grep -F WM_DESTROY "$E2E_WORK/EditorLonger.log")"
check "its window is still there" probe state "$longer" visible=1
check "and its program still runs" kill -0 "$longer_pid"
close_window "${editor}2"

# --- the control panel (14) -----------------------------------------------

check "the panel appears (code 14)" session False 'D0R/D0=14'
# Shell_Control_WndClass: the window class of Wine's control panel.
check "no control panel is open" test -z "$(probe find-class Shell_Control_WndClass 0)"
cw
check_drawn "code 14 opens the control panel" probe find-class Shell_Control_WndClass
probe post Shell_Control_WndClass - WM_CLOSE 0 0 >/dev/null

# --- restart, shut down, log off (95, 96, 97): Cancel only ----------------

# exit_box CODE TEXT: the code asks, with kakunin off, in a box titled 確認
# with OK and Cancel; Cancel leaves the session running.
exit_box() {
  check "the panel appears (code $1)" session False "D0R/D0=$1" "$(marker_slot D0L/D0 "after-$1")"
  cw
  check_drawn "code $1 asks in a box titled 確認 although kakunin is off" probe find-title 確認
  check_eq "the box offers OK and Cancel" "1 2" "$(probe children 確認 |
    awk -F'\t' '$3 == "Button" && $4 == "visible=1" { print $2 }' | sort | xargs)"
  local text
  text=$(probe answer 確認 IDCANCEL)
  check_eq "Cancel closes it" 0 $?
  check_eq "it asks \"$(head -n 1 <<<"$2")\"" "$2" "$text"
  check "the panel is still there" probe state "$ORBITON_PANEL" visible=1
  ccw
  check_drawn "and the next circle runs its slot" wait_for_marker "after-$1"
}

exit_box 95 $'ウインドウズを再起動します\nよろしいですか？'
exit_box 96 $'ウインドウズを終了します\nよろしいですか？'
exit_box 97 $'ログオフします\nよろしいですか？'

stop_orbiton
e2e_finish
