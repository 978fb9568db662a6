#!/usr/bin/env bash
# Stored settings that the program must not lose. A general subkey that
# grants reading only (a DACL of KEY_READ) is no first run: neither the
# start nor the reload after OK in the general settings writes the presets
# over the user's six gestures. And the product key deleted while the
# program runs is made anew by the next write, so OK in the general
# settings still stores its four values.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix settings_recovery
# Wine keeps a key's security in the running wineserver only: kept running
# from here to the teardown, it holds the DACL set below through the runs.
wineserver -p

# The user's installation: general values and, in every gesture subkey, an
# assignment of the user's own that is no preset.
seed=('ORBITON/iniset=1' 'ORBITON/kakunin=False' 'ORBITON/timeout=1000' 'ORBITON/MinRadius=30'
  'ORBITON/stopmode=1')
for g in D0R D0L D1R D1L D2R D2L; do
  seed+=("$g/D4Flag=False" "$(marker_slot "$g/D0" "$g")" "$g/D1=0" "$g/D2=0" "$g/D3=0" "$g/D4=0")
done
reg_seed "${seed[@]}"

general="動作環境の設定"
# open_general: SETUP on the panel, then 一般的な動作環境 in the menu.
open_general() {
  click_setup "$cx" "$cy"
  probe dialog Setup 5000 >/dev/null || return 1
  probe click Setup 1006 100 >/dev/null
  probe dialog "$general" 5000 >/dev/null
}
# close_menu: 閉じる in the setup menu.
close_menu() {
  probe click Setup 1 >/dev/null
  closed Setup
}
# written_to_general: a value can be written to the general subkey.
written_to_general() {
  wine reg add 'HKCU\Software\ORBITON\ORBITON' /v e2e /d x /f >/dev/null 2>&1
}

# --- a general subkey that grants reading only --------------------------------

check "the general subkey is made readable only" probe reg-dacl 'Software\ORBITON\ORBITON' read
check "Wine refuses a write to it" test "$(written_to_general && echo written)" != written
check_eq "and still reads it" 1 "$(reg_value ORBITON iniset)"
stored=$(reg_dump)
check "the user's assignments are stored" grep -qF 'marker.exe D2L' <<<"$stored"

check "the panel appears" start_orbiton
probe move "$ORBITON_PANEL" 200 150 >/dev/null
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
check_eq "the start writes nothing: the user's gestures are kept" "$stored" "$(reg_dump)"

check "the general settings open" open_general
probe click "$general" 1 >/dev/null
check "OK closes them" closed "$general"
check "閉じる closes the menu" close_menu
check_eq "nor does the reload after OK write anything" "$stored" "$(reg_dump)"
check "the program still runs" probe state "$ORBITON_PANEL" visible=1 1000
stop_orbiton
check_eq "and ends with 0" 0 $?

# --- the product key deleted while the program runs ---------------------------

check "the general subkey grants all again" probe reg-dacl 'Software\ORBITON\ORBITON' all
check "the panel appears again" start_orbiton
probe move "$ORBITON_PANEL" 200 150 >/dev/null
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
wine reg delete 'HKCU\Software\ORBITON' /f >/dev/null 2>&1
check "the product key is deleted while it runs" test "$(reg_dump || echo missing)" = missing

check "the general settings open" open_general
probe click "$general" 1018 >/dev/null
probe click "$general" 1021 >/dev/null
probe set-text "$general" 5002 2500
probe set-text "$general" 5006 55
probe click "$general" 1 >/dev/null
check "OK closes them" closed "$general"
check "閉じる closes the menu" close_menu
check_eq "OK stores the four values in the product key made anew" "True 2500 55 3" \
  "$(reg_value ORBITON kakunin) $(reg_value ORBITON timeout) $(reg_value ORBITON MinRadius) $(reg_value ORBITON stopmode)"
# The tree made anew had no "iniset": the reload took it for a first run.
check_eq "and the reload wrote the first-run presets" "1 1,notepad.exe" \
  "$(reg_value ORBITON iniset) $(reg_value D0R D0)"
stop_orbiton
check_eq "the program ends with 0" 0 $?

e2e_finish
