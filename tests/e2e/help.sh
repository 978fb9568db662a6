#!/usr/bin/env bash
# HELP as a user of the package meets it. The package puts the guides
# README-ja.txt and README-en.txt beside the programs; HELP opens the one of
# the program's language in a text viewer: the viewer associated with .txt
# when there is one (seen through an association that starts the marker),
# Notepad otherwise (Wine's prefixes associate none). With orbi32.hlp beside
# the program, the help engine is asked for it, as the program always did,
# and the guide does not open. With the guide missing, one box owned by the
# panel says where it should be. The shell library is loaded when HELP
# first needs it, not at start. The folder's name has a blank and 表, whose
# second byte in code page 932 is a backslash; the 64-bit build opens the
# guide too.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
programs=$(dirname "$ORBITON_EXE")
e2e_setup

folder_name='オービトン 表示'
folder_win="C:\\e2e\\$folder_name"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$E2E_ROOT/build/win32/CMakeCache.txt")

# guides_into DIR: the guides as the package has them: the package's own
# when the programs run from the unpacked package, otherwise made from
# docs/ as scripts/package.sh makes them (byte order mark, CRLF, version).
guides_into() {
  local lang
  for lang in ja en; do
    if [[ -f $programs/README-$lang.txt ]]; then
      cp "$programs/README-$lang.txt" "$1/" || return 1
    else
      { printf '\xEF\xBB\xBF' && sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' \
        "$E2E_ROOT/docs/guide_$lang.txt"; } >"$1/README-$lang.txt" || return 1
    fi
  done
}

# layout NAME ARCH EXE: a prefix of its own with the package's layout in
# $folder: the program as orbiton.exe beside both guides; ORBITON_EXE is it.
layout() {
  e2e_prefix "$1" "$2"
  folder=$WINEPREFIX/drive_c/e2e/$folder_name
  mkdir -p "$folder" && cp "$3" "$folder/orbiton.exe" && guides_into "$folder" || exit 1
  ORBITON_EXE=$folder/orbiton.exe
}

# click_help: a click on the plate makes the panel active, then HELP is
# pressed and released, as a user does.
click_help() {
  local cx cy
  read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
  xdotool mousemove $((cx + 100)) $((cy + 20)) click 1
  probe state "$ORBITON_PANEL" foreground=1 3000 >/dev/null
  xdotool mousemove $((cx + 100)) $((cy + 68)) mousedown 1 sleep 0.1 mouseup 1
}

notepad_title() { printf '%s - メモ帳' "$1"; }
# viewer_opens GUIDE: Notepad shows GUIDE within 10 s.
viewer_opens() { probe find-title "$(notepad_title "$1")" 10000 >/dev/null; }
no_viewer() { ! probe find-title "$(notepad_title "$1")" 3000 >/dev/null; }
close_viewer() {
  probe post - "$(notepad_title "$1")" WM_CLOSE 0 0 >/dev/null
  probe gone-title "$(notepad_title "$1")" 5000 >/dev/null
}
panel_answers() { [[ $(probe send ORBITON32 ORBITON32 WM_USER 0 0) == 5377 ]]; }

# --- the Japanese guide, in Notepad ------------------------------------------

layout help win32 "$ORBITON_EXE"
reg_seed 'ORBITON/iniset=1'
# The loader's trace of this first start: the shell library comes with HELP.
# The trace holds the desktop's process too (which loads the shell at
# once): only the lines of the program's thread count.
trace=$E2E_WORK/orbiton.out
program_loaded() {
  local thread
  thread=$(sed -nE 's/^([0-9a-f]+):trace:loaddll:.*[\\/]orbiton\.exe".*/\1/p' "$trace" | head -n 1)
  [[ -n $thread ]] && grep -iqE "^$thread:trace:loaddll:.*[\\\\/]$1\"" "$trace"
}
shell_loaded() { program_loaded 'shell32\.dll'; }
ORBITON_WINEDEBUG=+loaddll start_orbiton
check "the panel appears from the package's folder" test -n "$ORBITON_PANEL"
sleep 1
check "the trace shows the program's start-up libraries" program_loaded 'user32\.dll'
check "shell32.dll is not loaded at start" eval '! shell_loaded'
click_help
check "HELP opens README-ja.txt in Notepad" viewer_opens README-ja.txt
check "having loaded shell32.dll" shell_loaded
check "Notepad shows it" grep -qx $'[^\t]*\tNotepad\t.*\tREADME-ja.txt - メモ帳' <(probe list)
sleep 0.5
screenshot guide-ja
check "no error box" eval '! probe find-title エラー 500 >/dev/null'
close_viewer README-ja.txt
check "the panel still answers" panel_answers
stop_orbiton

# --- English --------------------------------------------------------------------

reg_seed 'ORBITON/Language=en'
check "the panel appears in English" start_orbiton
click_help
check "HELP opens README-en.txt" viewer_opens README-en.txt
sleep 0.5
screenshot guide-en
close_viewer README-en.txt
stop_orbiton
reg_seed 'ORBITON/Language=ja'

# --- an associated viewer -----------------------------------------------------

# The marker stands in for the user's viewer of .txt files: it notes the
# path it is given.
wine reg add 'HKCR\.txt' /ve /d orbiton.e2e.txt /f >/dev/null 2>&1
wine reg add 'HKCR\orbiton.e2e.txt\shell\open\command' /ve /d "$E2E_MARKER viewer \"%1\"" /f >/dev/null 2>&1
check "the panel appears" start_orbiton
click_help
check "HELP hands the guide's full path to the viewer associated with .txt" \
  wait_for_marker "viewer \"$folder_win\\README-ja.txt\""
check "and Notepad does not open" no_viewer README-ja.txt
stop_orbiton
wine reg delete 'HKCR\.txt' /f >/dev/null 2>&1

# --- the help file beside the program -------------------------------------------

: >"$folder/orbi32.hlp"
check "the panel appears" start_orbiton
click_help
check "with orbi32.hlp beside the program, HELP starts the help engine" \
  probe find-class MS_WINHELP 10000
# Asked for the bare name, as the program always asked, Wine's engine does
# not find the file beside the program and says so; answered, it ends.
check "which is asked for orbi32.hlp" grep -q "'orbi32.hlp'" <(probe answer エラー IDOK 5000)
check "and the guide does not open" no_viewer README-ja.txt
screenshot help-engine
stop_orbiton
rm -f "$folder/orbi32.hlp"

# --- the guide missing ------------------------------------------------------------

rm -f "$folder/README-ja.txt"
check "the panel appears" start_orbiton
click_help
check "without the guide, a box appears" probe find-title "ORBITON ヘルプ" 10000
check_eq "the panel owns it" "$ORBITON_PANEL" "$(probe owner "ORBITON ヘルプ")"
box=$(probe answer "ORBITON ヘルプ" IDOK 10000)
check "it says where the guide is" grep -qxF "$folder_win\\README-ja.txt" <<<"$box"
check "and Notepad does not open" no_viewer README-ja.txt
check "the panel still answers" panel_answers
stop_orbiton
check_eq "the program ends with 0" 0 $?

# --- the 64-bit build ---------------------------------------------------------------

if [[ -f $ORBITON_EXE64 ]]; then
  layout help64 win64 "$ORBITON_EXE64"
  reg_seed 'ORBITON/iniset=1'
  check "the 64-bit panel appears" start_orbiton
  click_help
  check "64-bit: HELP opens README-ja.txt in Notepad" viewer_opens README-ja.txt
  close_viewer README-ja.txt
  stop_orbiton
else
  fail "64-bit: the win64 preset is built" "no $ORBITON_EXE64"
fi

e2e_finish
