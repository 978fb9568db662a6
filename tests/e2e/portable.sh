#!/usr/bin/env bash
# Portable mode, 32- and 64-bit: orbiton.exe in a folder of its own with an
# orbiton.ini beside it keeps every setting in that file and never touches
# the registry. A first run with the file empty writes the first-run
# presets into it (the values of the golden first-run export); a slot
# written into the file by another program runs on the next circle once
# the panel is asked to reload; a setting changed in a dialog goes into the
# file. A read-only file: the program starts, runs what the file holds,
# and neither a first-run check nor a dialog's OK changes a byte of it.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBITON_EXE32=${ORBITON_EXE:-$E2E_ROOT/build/win32/orbiton.exe}
ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
e2e_setup

options='拡張設定'

# ini_values FILE: every value of an ini file as SECTION/NAME=TEXT in UTF-8,
# sorted; read on the file's own terms (every line a header, a value or
# blank, as the program writes them).
ini_values() {
  iconv -f CP932 -t UTF-8 "$1" | tr -d '\r' | awk '
    /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
    /^$/ { next }
    { i = index($0, "="); print section "/" substr($0, 1, i - 1) "=" substr($0, i + 1) }' | LC_ALL=C sort
}

# golden_values NAME: the values of the golden export NAME under the
# product key in the same form: its subkeys are the sections, its
# "name"="data" lines the values with their escapes undone.
golden_values() {
  iconv -f UTF-16 -t UTF-8 "$E2E_GOLDEN/$1.reg" | tr -d '\r' | awk '
    /^\[/ {
      section = $0
      if (sub(/^\[HKEY_CURRENT_USER\\Software\\ORBITON\\/, "", section)) sub(/\]$/, "", section)
      else section = ""
      next
    }
    section != "" && /^"/ {
      i = index($0, "\"=\"")
      name = substr($0, 2, i - 2)
      data = substr($0, i + 3, length($0) - i - 3)
      gsub(/\\"/, "\"", data)
      gsub(/\\\\/, "\\", data)
      print section "/" name "=" data
    }' | LC_ALL=C sort
}

# set_ini_text FILE SECTION NAME TEXT: writes the value's line as another
# program (an editor) would: the line of NAME in SECTION gets TEXT, CRLF kept.
set_ini_text() {
  local file=$1 out
  out=$(S="[$2]" N=$3 T=$4 LC_ALL=C awk '
    BEGIN { s = ENVIRON["S"]; n = ENVIRON["N"]; t = ENVIRON["T"] }
    { line = $0; sub(/\r$/, "", line) }
    line ~ /^\[/ { here = (line == s) }
    here && index(line, n "=") == 1 { print n "=" t "\r"; next }
    { print }' "$file") || return 1
  printf '%s\n' "$out" >"$file"
}

# no_registry_key: reg reads the user's Software key, and finds no key of
# the program under it.
no_registry_key() {
  wine reg query 'HKCU\Software' >/dev/null 2>&1 && ! wine reg query 'HKCU\Software\ORBITON' >/dev/null 2>&1
}
holds() { ini_values "$1" | grep -qxF -- "$2"; }
reload() { [[ $(probe send ORBITON32 ORBITON32 0x0403 0 0x4F524249) == 1 ]]; }
open_options() {
  probe post ORBITON32 ORBITON32 0x0112 0x0110 0 >/dev/null
  probe dialog "$options" 5000 >/dev/null
}
# toggle_tip: the options dialog's Tip box clicked, then OK.
toggle_tip() {
  open_options || return 1
  probe click "$options" 1031 >/dev/null
  probe click "$options" 1 >/dev/null
  closed "$options"
}

# portable_run ARCH EXE: the whole check in a prefix of its own.
portable_run() {
  local arch=$1 started=$SECONDS
  e2e_prefix "portable_$arch" "$arch"
  # A folder named in Japanese, with 0x5C trail bytes in its code page 932
  # form (表, ソ), as a user's folder may be.
  local folder="$WINEPREFIX/drive_c/ポータブル 表ソ"
  local ini=$folder/orbiton.ini
  mkdir -p "$folder" && cp "$2" "$folder/orbiton.exe" || exit 1
  : >"$ini"
  ORBITON_EXE=$folder/orbiton.exe

  # --- a first run --------------------------------------------------------
  check "$arch: the panel appears at a first run beside an empty orbiton.ini" start_orbiton
  ini_values "$ini" >"$E2E_ARTIFACTS/first-run-$arch.txt"
  check_eq "$arch: the file holds the first-run values, those of the golden export" \
    "$(golden_values first-run)" "$(cat "$E2E_ARTIFACTS/first-run-$arch.txt")"
  check "$arch: and the registry has no key of the program" no_registry_key

  # --- a slot written by another program, then a reload ---------------------
  local slot
  slot=$(marker_slot D0R/D0 "portable-$arch")
  check "$arch: the marker slot is written into the file" set_ini_text "$ini" D0R D0 "${slot#*=}"
  check "$arch: the panel reloads" reload
  settle
  draw_circle 500 380 150 cw 1.25
  check_drawn "$arch: a circle runs the slot the file holds" wait_for_marker "portable-$arch"

  # --- a setting changed in a dialog ----------------------------------------
  check "$arch: the options dialog takes the Tip box" toggle_tip
  check "$arch: the file holds Tip on" holds "$ini" ORBITON/Tip=True
  check "$arch: and keeps the slot written into it" holds "$ini" "D0R/D0=${slot#*=}"
  check "$arch: still no registry key" no_registry_key
  stop_orbiton
  check_eq "$arch: the program ends with 0" 0 $?

  # --- read-only ------------------------------------------------------------
  cp "$ini" "$E2E_WORK/held.ini"
  chmod a-w "$ini"
  : >"$E2E_MARKERS"
  check "$arch: the panel appears beside a read-only orbiton.ini" start_orbiton
  settle
  draw_circle 500 380 150 cw 1.25
  check_drawn "$arch: a circle runs the slot the read-only file holds" wait_for_marker "portable-$arch"
  check "$arch: the options dialog opens and closes with OK" toggle_tip
  check "$arch: the panel still runs" probe find-class ORBITON32 0
  check "$arch: the read-only file's bytes are unchanged" cmp -s "$E2E_WORK/held.ini" "$ini"
  check "$arch: no temporary file is left" test ! -e "$ini.new"
  check "$arch: no registry key after the read-only run" no_registry_key
  stop_orbiton
  check_eq "$arch: the read-only run ends with 0" 0 $?
  check "$arch: the bytes are still unchanged at the end" cmp -s "$E2E_WORK/held.ini" "$ini"
  e2e_log "$arch: $((SECONDS - started)) s"
}

portable_run win32 "$ORBITON_EXE32"
portable_run win64 "$ORBITON_EXE64"

e2e_finish
