#!/usr/bin/env bash
# Proves the end-to-end machinery itself, without orbiton.exe: the X server
# and virtual desktop, the prefix and code page 932, the probe's window,
# message and state commands, the mouse as Wine sees it, registry seeding
# and reading with Japanese text, the marker, message boxes, and a
# screenshot.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix smoke

check_eq "virtual desktop is 1024x768" "1024 768" "$(probe screen)"

# A window with a Japanese title whose Shift-JIS form has 0x5C trail bytes
# (表, ソ): the title must survive shell -> Wine -> program -> shell.
title="ORBITON試験 表示ソフト"
log=$E2E_WORK/window.log
probe_window "$title" --log "$(winpath "$log")"
check "probe window appears" test -n "$PROBE_WINDOW"
check_eq "its title round-trips through CP932" "$title" \
  "$(probe list | awk -F'\t' -v h="$PROBE_WINDOW" '$1 == h { print $5 }')"
check_eq "it is shown normally and in front" "visible=1 iconic=0 foreground=1 enabled=1" \
  "$(probe state "$PROBE_WINDOW")"

probe post - "$title" WM_KEYDOWN 0x41 0x001e0001 >/dev/null
probe send - "$title" WM_NULL 0 0 >/dev/null # the post has been handled once this returns
check "a posted WM_KEYDOWN is logged" \
  grep -qx 'WM_KEYDOWN wParam=0x00000041 lParam=0x001e0001' "$log"

probe post - "$title" WM_SYSCOMMAND 0xF020 0 >/dev/null # SC_MINIMIZE
check "the window can be seen minimised" probe state "$PROBE_WINDOW" iconic=1

probe post - "$title" WM_CLOSE 0 0 >/dev/null
check "a closed window is gone" probe gone-title "$title"
wait_exit "$PROBE_WINDOW_PID"
check_eq "the window process ends with 0" 0 $?
check_eq "close and destroy are logged in order" \
  $'WM_CLOSE wParam=0x00000000 lParam=0x00000000\nWM_DESTROY wParam=0x00000000 lParam=0x00000000' \
  "$(grep -E '^WM_(CLOSE|DESTROY)' "$log")"

# The pointer as Wine sees it, moved by xdotool (a Wine program has
# connected to the display by now, which xdotool needs).
xdotool mousemove 300 200
check_eq "GetCursorPos follows xdotool" "300 200" "$(probe cursor)"
draw_circle 512 384 100 cw 1.25
check_eq "a drawn circle ends where it should" "612 384" "$(probe cursor)"
draw_ellipse 400 300 150 60 ccw 0.5
check_eq "a drawn ellipse ends where it should" "400 360" "$(probe cursor)"
xdotool mousedown 3
check_eq "a held right button is seen" "lbutton=0 rbutton=1 capslock=0" "$(probe keys)"
xdotool mouseup 3
check_eq "the released button is seen" "lbutton=0 rbutton=0 capslock=0" "$(probe keys)"

# Registry values with Japanese text, backslashes and quotes.
reg_seed 'ORBITON/kakunin=True' 'D0R/0=1,C:\表示\ソフト.exe "引数"' 'D0R/1='
check_eq "a seeded plain value reads back" "True" "$(reg_value ORBITON kakunin)"
check_eq "a seeded Japanese value reads back" '1,C:\表示\ソフト.exe "引数"' "$(reg_value D0R 0)"
check "a seeded empty value exists" reg_value D0R 1
check_eq "and is empty" "" "$(reg_value D0R 1)"
check "a missing value is reported missing" test "$(reg_value D0R 2 || echo missing)" = missing
check "a missing key is reported missing" test "$(reg_query D9X >/dev/null || echo missing)" = missing

# The marker records exactly its command line, Japanese included. (Wine
# quotes a shell argument that holds a space, hence two arguments here.)
wine "$E2E_MARKER" D0R-0 >/dev/null 2>&1
wine "$E2E_MARKER" D1L-2 起動 >/dev/null 2>&1
wine "$E2E_MARKER" 表示 >/dev/null 2>&1 # a lead byte right after the blank
check_eq "the marker log lists what ran" $'D0R-0\nD1L-2 起動\n表示' "$(markers)"
check "wait_for_marker finds a line" wait_for_marker "D1L-2 起動"

# A message box titled 確認 is found, read and answered.
msgbox_out=$E2E_WORK/msgbox.out
wine "$E2E_PROBE" msgbox "確認" "アプリケーション起動（普通に）" >"$msgbox_out" 2>/dev/null &
msgbox_pid=$!
check_eq "answer prints the box's text" "アプリケーション起動（普通に）" "$(probe answer "確認" IDCANCEL)"
wait_exit "$msgbox_pid"
check_eq "the box was answered with IDCANCEL" 2 "$(tr -d '\r\n' <"$msgbox_out")"

# Another program of the prefix, by class.
wine notepad >/dev/null 2>&1 &
notepad=$(probe find-class Notepad)
check "Wine's notepad is found by class" test -n "$notepad"
check_eq "it is in front" "$notepad	Notepad	(無題) - メモ帳" "$(probe foreground)"

screenshot smoke
check_eq "the screenshot is a 1024x768 PNG" "PNG 1024x768" \
  "$(identify -format '%m %wx%h' "$E2E_ARTIFACTS/smoke.png")"

probe post Notepad - WM_CLOSE 0 0 >/dev/null
check "notepad closes" probe gone-title "(無題) - メモ帳"

e2e_finish
