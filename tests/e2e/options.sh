#!/usr/bin/env bash
# The options beyond the original, where the user sets them: the item
# "拡張設定(&X)..." of the panel's system menu opens the options
# dialog, owned by the panel, with a box per option showing what is stored.
# Cancel stores nothing; OK stores only the box that changed, and `orbictl
# option` reads it back as the program does and sets it again. A first run
# stores none of the options. 32-bit, then 64-bit in a 64-bit prefix.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
ORBICTL_EXE64=${ORBICTL_EXE64:-$E2E_ROOT/build/win64/orbictl.exe}
e2e_setup

exe='C:\e2e\orbiton.exe'
dialog="拡張設定"
# field ID COLUMN: one column of a control's line of `probe controls` (5:
# visible=N, 6: check=N, 7: the text).
field() { probe controls "$dialog" | awk -F'\t' -v id="$1" -v c="$2" '$1 == "control" && $2 == id { print $c }'; }
boxes() { echo "$(field 1030 6) $(field 1031 6) $(field 1032 6) $(field 1033 6)"; }
# options_in_registry: the options' lines of the registry's export.
options_in_registry() { reg_dump | grep -E '^"(NoMenu|Tip|MonitorZones|FullScreenPause)"=' || true; }
# open_options: the system menu's command, as choosing the item sends it,
# then the dialog.
open_options() {
  probe post ORBITON32 ORBITON32 0x0112 0x0110 0 >/dev/null
  probe dialog "$dialog" 5000 >/dev/null
}

# run_arch LABEL ARCH ORBITON ORBICTL
run_arch() {
  local label=$1 arch=$2
  ORBITON_EXE=$3
  e2e_prefix "options-$arch" "$arch"
  cp "$3" "$WINEPREFIX/drive_c/e2e/orbiton.exe" || exit 1
  cp "$4" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1

  # A first run: the presets, none of the options.
  check "$label: the panel appears at a first run" start_orbiton
  check_eq "$label: the first run marked the installation" 1 "$(reg_value ORBITON iniset)"
  check_eq "$label: and stored none of the options" "" "$(options_in_registry)"

  # The item through the menu itself, as a user chooses it: a click on the
  # caption icon opens the system menu, Up goes to its last item and Enter
  # chooses it. (Wine reads no other process's menu, so the item is known
  # by what it does, and seen in the screenshot. Its X is also the
  # accelerator of 最大化(X), so X alone only moves between the two.)
  local icon_x icon_y
  read -r icon_x icon_y <<<"$(probe nc-point "$ORBITON_PANEL" 3)"
  check "$label: the caption icon is found" test -n "$icon_y"
  xdotool mousemove "$icon_x" "$icon_y" click 1
  check "$label: a click on it opens the system menu" probe find-class '#32768' 3000
  screenshot "system-menu-$arch"
  xdotool key Up Return
  check "$label: its last item opens the dialog" probe dialog "$dialog" 5000
  check "$label: and the menu is gone" wait_until 3 ! probe find-class '#32768' 0
  probe click "$dialog" 2 >/dev/null
  check "$label: Cancel closes it at once" closed "$dialog"

  # --- Cancel ---------------------------------------------------------------
  local before
  before=$(reg_dump)
  check "$label: the item's command opens the dialog" open_options
  check_eq "$label: the panel owns it" "$ORBITON_PANEL" "$(probe owner "$dialog")"
  check_eq "$label: every box is clear" "check=0 check=0 check=0 check=0" "$(boxes)"
  check_eq "$label: no language box while Language is not stored" visible=0 "$(field 1034 5)"
  fits "$label dialog" "$dialog" 115
  screenshot "options-$arch"
  probe click "$dialog" 1031 >/dev/null
  probe click "$dialog" 1033 >/dev/null
  check_eq "$label: the boxes took the clicks" "check=0 check=1 check=0 check=1" "$(boxes)"
  probe click "$dialog" 2 >/dev/null
  check "$label: Cancel closes it" closed "$dialog"
  check_eq "$label: Cancel stores nothing" "$before" "$(reg_dump)"
  ctl option tip
  check_eq "$label: orbictl reads tip as off" "0 off ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"

  # --- OK ---------------------------------------------------------------------
  check "$label: the dialog opens again" open_options
  check_eq "$label: still every box clear" "check=0 check=0 check=0 check=0" "$(boxes)"
  probe click "$dialog" 1031 >/dev/null
  probe click "$dialog" 1 >/dev/null
  check "$label: OK closes it" closed "$dialog"
  check_eq "$label: OK stored the one box that changed" '"Tip"="True"' "$(options_in_registry)"
  ctl option tip
  check_eq "$label: orbictl reads tip as on" "0 on ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
  ctl option nomenu
  check_eq "$label: and nomenu as off" "0 off ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"

  # --- orbictl sets them, the dialog shows them --------------------------------
  ctl option fullscreenpause on
  check_eq "$label: option fullscreenpause on: the panel reloaded" "0 reloaded ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
  ctl option Tip OFF
  check_eq "$label: option Tip OFF: the panel reloaded" "0 reloaded ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
  check_eq "$label: stored as True and False" "True False" \
    "$(reg_value ORBITON FullScreenPause) $(reg_value ORBITON Tip)"
  ctl option monitorzones yes
  check_eq "$label: a wrong value is a usage error" "1 orbictl: option 'monitorzones' takes on or off, not 'yes'" \
    "$CTL_RC $(head -n 1 <<<"$CTL_ERR")"
  check_eq "$label: and stores nothing" "" "$(reg_value ORBITON MonitorZones 2>/dev/null)"
  check "$label: the dialog opens once more" open_options
  check_eq "$label: it shows what orbictl stored" "check=0 check=0 check=0 check=1" "$(boxes)"
  probe click "$dialog" 2 >/dev/null
  check "$label: Cancel closes it again" closed "$dialog"

  # --- the language box, once Language is stored ---------------------------------
  ctl option language ja
  check_eq "$label: option language ja: the panel reloaded" "0 reloaded ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
  check "$label: the dialog opens with Language stored" open_options
  check_eq "$label: the language box shows, clear for Japanese" "visible=1 check=0" "$(field 1034 5) $(field 1034 6)"
  fits "$label dialog with the language" "$dialog" 115
  probe click "$dialog" 1034 >/dev/null
  probe click "$dialog" 1 >/dev/null
  check "$label: OK closes it once more" closed "$dialog"
  check_eq "$label: OK stored English, the switches as they were" "en True False" \
    "$(reg_value ORBITON Language) $(reg_value ORBITON FullScreenPause) $(reg_value ORBITON Tip)"
  dialog="Extra Options"
  check "$label: the dialog now opens in English" open_options
  check_eq "$label: its language box is checked" "visible=1 check=1" "$(field 1034 5) $(field 1034 6)"
  fits "$label English dialog" "$dialog" 1115
  screenshot "options-en-$arch"
  probe click "$dialog" 2 >/dev/null
  check "$label: Cancel closes the English dialog" closed "$dialog"
  dialog="拡張設定"

  stop_orbiton
  check_eq "$label: the program ends with 0" 0 $?
}

# fits LABEL CAPTION ID: no text of the running dialog is clipped.
fits() {
  local fit
  fit=$(probe text-fit "$exe" "$3" "$2")
  printf '# %s, as shown\n%s\n' "$1" "$fit" >>"$E2E_ARTIFACTS/text-fit.txt"
  check "$1: its texts are measured" test -n "$fit"
  check_eq "$1: no text it shows is clipped" "" "$(grep '^clip' <<<"$fit")"
}

run_arch 32-bit win32 "$ORBITON_EXE" "$ORBICTL_EXE"
run_arch 64-bit win64 "$ORBITON_EXE64" "$ORBICTL_EXE64"

e2e_finish
