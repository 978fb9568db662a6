#!/usr/bin/env bash
# What the program stores on a Japanese system, byte for byte: under the
# ja_JP locale (code page 932) the whole product key is exported after the
# first run and after the OK of each setup dialog, and each export must be
# the same bytes as the golden one in tests/e2e/golden (see its README for
# how and from which build those were made). The 32-bit build in a 32-bit
# prefix and the 64-bit build in a 64-bit prefix go through the same steps
# and must both give the golden exports.
#
#   tests/e2e/registry_golden.sh           compare with tests/e2e/golden
#   E2E_GOLDEN_WRITE=1 tests/e2e/registry_golden.sh
#                                          write the 32-bit exports there
#                                          (and compare the 64-bit ones)
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

exe32=$ORBITON_EXE
exe64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}

e2e_setup

# The same helpers as the setup scenarios, over this panel.
open_from_menu() {
  probe click Setup "$1" 100 >/dev/null
  probe dialog "$2" 5000 >/dev/null
}
position_of() {
  probe wide-items ORBITON 5001 | tail -n +2 | grep -nxF -- "$1" | cut -d: -f1 | awk '{ print $1 - 1 }'
}
first_run_done() { [[ $(reg_value ORBITON iniset) == 1 ]]; }

# golden_steps LABEL: the steps, in the current prefix with $ORBITON_EXE.
golden_steps() {
  local label=$1 cx cy general="動作環境の設定" program window
  check "$label: the panel appears on a first run" start_orbiton
  check "$label: the first run marks the installation" wait_until 10 first_run_done
  golden_export first-run "$label"
  read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"

  # The general settings: every kind of control changed.
  click_setup "$cx" "$cy"
  check "$label: SETUP opens the menu" probe dialog Setup 5000
  check "$label: the general settings open" open_from_menu 1006 "$general"
  probe click "$general" 1018 >/dev/null
  probe click "$general" 1020 >/dev/null
  probe set-text "$general" 5002 2500
  probe set-text "$general" 5006 45
  probe click "$general" 1 >/dev/null
  check "$label: OK closes the general settings" closed "$general"
  golden_export general "$label"

  # The gesture assignment of 右ボタン＋左回り: a program with a Japanese
  # parameter for the whole screen, then split with a program, a window
  # title and nothing in the quadrants.
  check "$label: the gesture assignment opens" open_from_menu 1014 ORBITON
  program=$(position_of 'ｱﾌﾟﾘｹｰｼｮﾝ起動（普通に）')
  window=$(position_of '特定のｳｲﾝﾄﾞｳをｱｸﾃｨﾌﾞにする')
  probe select ORBITON 5001 "$program"
  probe set-text ORBITON 5002 'C:\e2e\marker.exe 日本語の引数 ソ表'
  probe click ORBITON 1018 >/dev/null
  probe select ORBITON 5005 "$program"
  probe set-text ORBITON 5006 'C:\e2e\marker.exe ソ表 左上'
  probe select ORBITON 5009 "$window"
  probe set-text ORBITON 5010 '(無題) - メモ帳'
  probe select ORBITON 5017 "$program"
  probe set-text ORBITON 5018 'C:\e2e\ﾏｰｶｰ\marker.exe 右下'
  probe click ORBITON 1 >/dev/null
  check "$label: OK closes the gesture assignment" closed ORBITON
  golden_export assign "$label"

  # The sensitivity, from the assignment of 右回り: two turns.
  check "$label: the gesture assignment of 右回り opens" open_from_menu 1007 ORBITON
  probe click ORBITON 1025 100 >/dev/null
  check "$label: the sensitivity opens" probe dialog "感度調整" 5000
  probe click "感度調整" 1021 >/dev/null
  probe click "感度調整" 1 >/dev/null
  check "$label: OK closes the sensitivity" closed "感度調整"
  golden_export sensitivity "$label"
  probe click ORBITON 2 >/dev/null
  check "$label: Cancel closes the gesture assignment" closed ORBITON
  probe click Setup 1 >/dev/null
  check "$label: 閉じる closes the menu" closed Setup
  stop_orbiton
  check_eq "$label: the program ends with 0" 0 $?
  # Nothing more is written on the way out.
  golden_export sensitivity "$label, after the end"
}

ORBITON_EXE=$exe32
e2e_prefix golden32
golden_steps 32-bit

if [[ -f $exe64 ]]; then
  ORBITON_EXE=$exe64
  e2e_prefix golden64 win64
  golden_steps 64-bit
else
  fail "64-bit: the win64 preset is built" "no $exe64"
fi

e2e_finish
