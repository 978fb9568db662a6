#!/usr/bin/env bash
# The libraries only rare actions need are loaded when such an action first
# runs, not at start: Wine's loader trace of the running program shows
# winmm.dll (the multimedia commands) first after a CD action, and
# comdlg32.dll (the file chooser) first when the chooser opens. With a wave
# file set, the sound is opened at start-up, and winmm.dll with it.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix lazy_dll
# The loader's trace of the program alone, in $E2E_WORK/orbiton.out.
export ORBITON_WINEDEBUG=+loaddll
trace=$E2E_WORK/orbiton.out

# loaded DLL: the program's trace since its last start shows DLL loaded.
loaded() { grep -iqE "loaddll.*[\\\\/]$1\"" "$trace"; }
# becomes_loaded DLL: within 5 s.
becomes_loaded() { wait_until 5 loaded "$1"; }
not_loaded() { ! loaded "$1"; }
restart() {
  stop_orbiton
  : >"$trace"
  start_orbiton
}

# --- no wave file: nothing multimedia at start -----------------------------

# CD eject (89) on a clockwise circle, without confirmation; no wave file.
# 右ボタン＋左回り starts a program, so that its assignment offers browse.
reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False' 'ORBITON/wave=' 'D0R/D0=89' "$(marker_slot D1L/D0 chosen)"
check "the panel appears" restart
sleep 1 # some ticks: the dot moves, the tracker samples
# The trace is read from the program's own loads: without them the
# absence of winmm.dll below would prove nothing.
check "the trace shows the program's start-up libraries (user32.dll, gdi32.dll)" \
  eval 'loaded user32.dll && loaded gdi32.dll'
check "winmm.dll is not loaded at start" not_loaded winmm.dll
check "comdlg32.dll is not loaded at start" not_loaded comdlg32.dll
draw_circle 700 500 100 cw 1.25
check_drawn "the CD action loads winmm.dll" becomes_loaded winmm.dll
# There is no CD drive: the commands fail, as they would with the library
# loaded at start, and the program goes on.
check_eq "the program still answers after the CD action" 5377 "$(probe send ORBITON32 ORBITON32 WM_USER 0 0)"
check "the CD action does not load comdlg32.dll" not_loaded comdlg32.dll

# --- the file chooser --------------------------------------------------------

read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
click_setup "$cx" "$cy"
probe dialog Setup 5000 >/dev/null || fail "SETUP opens the setup menu"
probe click Setup 1014 100 >/dev/null # 右ボタン＋左回り
check "the menu opens the assignment" probe dialog ORBITON 5000
check "the setup dialogs do not load comdlg32.dll" not_loaded comdlg32.dll
probe click ORBITON 5000 100 >/dev/null # browse
if chooser=$(probe dialog "ファイル選択" 5000); then pass "browse opens the chooser"
else fail "browse opens the chooser"; fi
check "the chooser has loaded comdlg32.dll" loaded comdlg32.dll
probe click "$chooser" 2 >/dev/null
check "the chooser closes on Cancel" closed "ファイル選択"
probe click ORBITON 2 >/dev/null
check "Cancel closes the assignment" closed ORBITON
probe click Setup 1 >/dev/null
check "the setup menu closes" closed Setup

# --- a wave file: opened at start, winmm.dll with it ----------------------------

reg_seed 'ORBITON/wave=C:\windows\media\none.wav'
check "the panel appears with a wave file set" restart
check "opening the sound at start loads winmm.dll" becomes_loaded winmm.dll
check "comdlg32.dll still waits for the chooser" not_loaded comdlg32.dll
check "the program ends normally" stop_orbiton

e2e_finish
