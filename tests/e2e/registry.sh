#!/usr/bin/env bash
# The registry of a fresh installation: the first start writes the first-run
# keys and values and nothing else, a plain clockwise circle then starts
# notepad, and a second start writes nothing, so that a value changed in
# between is kept and in force.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix registry

# The product key as the first start leaves it. D0R D0 is the argument.
first_run_keys() {
  local k='[HKEY_CURRENT_USER\Software\ORBITON'
  cat <<EOF
Windows Registry Editor Version 5.00

$k]

$k\\D0L]
"D0"="20"
"D1"="0"
"D2"="0"
"D3"="0"
"D4"="0"
"D4Flag"="False"

$k\\D0R]
"D0"="$1"
"D1"="0"
"D2"="0"
"D3"="0"
"D4"="0"
"D4Flag"="False"

$k\\D1L]
"D0"="31"
"D1"="0"
"D2"="0"
"D3"="0"
"D4"="0"
"D4Flag"="False"

$k\\D1R]
"D0"="0"
"D1"="80"
"D2"="81"
"D3"="82"
"D4"="83"
"D4Flag"="True"

$k\\D2L]
"D0"="11"
"D1"="0"
"D2"="0"
"D3"="0"
"D4"="0"
"D4Flag"="False"

$k\\D2R]
"D0"="4,プログラム マネージャ"
"D1"="0"
"D2"="0"
"D3"="0"
"D4"="0"
"D4Flag"="False"

$k\\ORBITON]
"iniset"="1"
EOF
}

check "a fresh prefix has no product key" test "$(reg_dump || echo missing)" = missing

check "the panel appears on the first start" start_orbiton
check_eq "the first start writes exactly the first-run keys and values" \
  "$(first_run_keys 1,notepad.exe)" "$(reg_dump)"

check "no notepad runs before the circle" test "$(probe find-class Notepad 0 || echo none)" = none
draw_circle 600 420 120 cw 1.25
check_drawn "a plain clockwise circle starts notepad" probe find-class Notepad
screenshot notepad
probe post Notepad - WM_CLOSE 0 0 >/dev/null
probe gone-title "(無題) - メモ帳" >/dev/null

stop_orbiton
check_eq "the first run ends with 0" 0 $?

# Changed between the runs, as the gesture assignment would change it.
changed="1,$E2E_MARKER changed"
reg_seed "D0R/D0=$changed"
check "the panel appears on the second start" start_orbiton
check_eq "the second start writes nothing: only the changed value differs" \
  "$(first_run_keys "${changed//\\/\\\\}")" "$(reg_dump)"

draw_circle 600 420 120 cw 1.25
check_drawn "the changed slot is in force" wait_for_marker changed
settle
check_eq "it ran once" changed "$(markers)"
check "and notepad did not start" test "$(probe find-class Notepad 0 || echo none)" = none

stop_orbiton
check_eq "the second run ends with 0" 0 $?

e2e_finish
