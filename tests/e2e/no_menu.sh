#!/usr/bin/env bash
# NoMenu, with Wine's notepad in front: a circle drawn with the right button
# held over its edit area runs its slot, and with the option on the release
# that ends it leaves no popup menu open; a plain right click there still
# opens the edit area's context menu, and with the option off a circle's
# release opens it as it always did. The 32-bit and the 64-bit program.
#
# Every release is watched by the probe (watch-menu), which samples the
# right button and whether a popup menu ("#32768") is visible about every
# millisecond: the scenario logs how long after the release a menu came up
# and how long it stayed.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBITON_EXE32=$ORBITON_EXE
ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
e2e_setup

# The circle: inside notepad's edit area (notepad opens at 0,0, 729x546).
CX=380 CY=320 R=120

# menu_visible: a popup menu window is visible now.
menu_visible() { probe list | awk -F'\t' '$2 == "#32768" && $3 == "visible=1" { found = 1 } END { exit !found }'; }
# no_menu_visible: none is.
no_menu_visible() { ! menu_visible; }

# menu_watch_begin / menu_watch_end: the probe's watch of the right button
# and the popup menus around one release; menu_watch_end logs what it saw
# as "up->shown N ms, shown M ms" (or that no menu came up) and sets
# MENU_SHOWN_MS (how long the first menu after the release was visible, -1
# when none, "open" when it still was at the end).
menu_watch_begin() {
  local file=$WINEPREFIX/drive_c/e2e/menu.txt
  rm -f "$file" "$file.stop"
  wine "$E2E_PROBE" watch-menu 'C:\e2e\menu.txt' 30000 >/dev/null 2>&1 &
  MENU_WATCH_PID=$!
  wait_until --every 0.02 10 test -s "$file"
}
menu_watch_end() {
  local what=$1 file=$WINEPREFIX/drive_c/e2e/menu.txt line
  : >"$file.stop"
  wait_exit "$MENU_WATCH_PID" 5 >/dev/null 2>&1 || kill "$MENU_WATCH_PID" 2>/dev/null
  line=$(awk '
    $2 == "rbutton=0" && down { up = $1; down = 0 }
    $2 == "rbutton=1" { down = 1 }
    $2 == "menu=1" && up != "" && shown == "" { shown = $1 }
    $2 == "menu=0" && shown != "" && hidden == "" { hidden = $1 }
    END {
      if (up == "") print "-1 no release seen"
      else if (shown == "") print "-1 no menu after the release"
      else if (hidden == "") printf "open up->shown %d ms, still open\n", shown - up
      else printf "%d up->shown %d ms, shown %d ms\n", hidden - shown, shown - up, hidden - shown
    }' "$file" 2>/dev/null)
  MENU_SHOWN_MS=${line%% *}
  e2e_log "$what: ${line#* }"
}

# close_menu: a menu left open is closed with Escape, as a user does. An
# X key press has been seen not to reach Wine's menu loop at times; then the
# keystroke is posted to the menu window itself (and that is logged).
close_menu() {
  menu_visible || return 0
  xdotool key Escape
  wait_until 2 no_menu_visible && return 0
  e2e_log "the Escape key left the menu open; posting Escape to it"
  probe post '#32768' - WM_KEYDOWN 0x1B 0 >/dev/null
  wait_until 3 no_menu_visible
}

# scenario LABEL ARCH EXE: the whole story for one build.
scenario() {
  local label=$1 arch=$2
  ORBITON_EXE=$3
  e2e_prefix "nomenu-$arch" "$arch"
  reg_seed 'ORBITON/iniset=1' 'ORBITON/MinRadius=30' 'ORBITON/NoMenu=True' \
    "$(marker_slot D1R/D0 "$label-D1R")"
  check "$label: the panel appears" start_orbiton
  wine notepad >/dev/null 2>&1 &
  local notepad
  notepad=$(probe find-class Notepad)
  check "$label: notepad is in front" probe state "$notepad" foreground=1 5000
  check "$label: no popup menu before the circle" no_menu_visible

  # On: the circle's release opens no menu.
  menu_watch_begin
  draw_circle "$CX" "$CY" "$R" cw 1.25 3
  check_drawn "$label: a right-button circle over notepad runs its slot" wait_for_marker "$label-D1R"
  sleep 1
  check "$label: NoMenu on: no popup menu 1 s after the release" no_menu_visible
  menu_watch_end "$label: NoMenu on, the circle's release"
  # The release went through to notepad: the system does not hold the button down.
  check_eq "$label: the right button is up after it" "lbutton=0 rbutton=0 capslock=0" "$(probe keys)"
  close_menu
  check "$label: notepad is still in front" probe state "$notepad" foreground=1 3000

  # A plain right click (no motion) still opens the context menu.
  menu_watch_begin
  xdotool mousemove "$CX" "$CY" sleep 0.2 mousedown 3 sleep 0.15 mouseup 3
  check "$label: NoMenu on: a plain right click still opens the menu" wait_until 3 menu_visible
  sleep 1
  check "$label: and the menu stays open" menu_visible
  menu_watch_end "$label: NoMenu on, a plain right click"
  check "$label: Escape closes the menu" close_menu
  settle
  check_eq "$label: the plain click ran nothing" "$label-D1R" "$(markers)"
  stop_orbiton
  check_eq "$label: closing the panel ends it with 0" 0 $?

  # Off: the circle's release opens the menu as it always did.
  reg_seed 'ORBITON/NoMenu=False'
  check "$label: the panel appears with NoMenu off" start_orbiton
  # The new panel took the front: a click on notepad's caption gives it back.
  xdotool mousemove 360 8 click 1
  check "$label: notepad is in front again" probe state "$notepad" foreground=1 5000
  menu_watch_begin
  draw_circle "$CX" "$CY" "$R" cw 1.25 3
  check_drawn "$label: NoMenu off: the circle runs its slot again" wait_for_marker "$label-D1R"
  check "$label: NoMenu off: the circle's release opens the menu" wait_until 3 menu_visible
  sleep 1
  menu_watch_end "$label: NoMenu off, the circle's release"
  check_eq "$label: NoMenu off: the menu is still open 1 s later" open "$MENU_SHOWN_MS"
  check "$label: Escape closes the menu" close_menu
  check_eq "$label: the slot ran once a circle" "$label-D1R"$'\n'"$label-D1R" "$(markers)"
  stop_orbiton
  check_eq "$label: closing the panel ends it with 0 again" 0 $?
  probe post Notepad - WM_CLOSE 0 0 >/dev/null
  check "$label: notepad closes" probe gone-title "(無題) - メモ帳"
}

scenario 32-bit win32 "$ORBITON_EXE32"
scenario 64-bit win64 "$ORBITON_EXE64"

e2e_finish
