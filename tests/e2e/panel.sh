#!/usr/bin/env bash
# The panel as a user meets it: the activity dot running round the end of
# the name and standing still while the panel is minimised, a button drawn
# pressed as soon as it is pressed, the command of the button under the
# release point (the About box, the help file), and the About box with its
# version, closed by OK, Enter, Esc and its close box. The About box's
# template is read back from the executable as stored.
#
# The dot's platform calls are watched with Wine's relay trace of the few
# calls it makes; the pictures are compared pixel for pixel with the
# executable's own bitmaps. The README's two pictures, the panel with its
# dot and the About box, are saved as readme-panel.png and readme-about.png
# among the artifacts.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix panel
reg_seed 'ORBITON/iniset=1'
exe='C:\e2e\orbiton.exe'
cp "$ORBITON_EXE" "$WINEPREFIX/drive_c/e2e/orbiton.exe" || exit 1
# The program runs from that copy, with the help file beside it: HELP then
# asks the help engine for it (help.sh covers the user guide it opens
# otherwise).
ORBITON_EXE=$WINEPREFIX/drive_c/e2e/orbiton.exe
: >"$WINEPREFIX/drive_c/e2e/orbi32.hlp"

# --- the About box as stored ---------------------------------------------

# probe prints the texts in CP932; the icon's text is an ordinal that
# `children` prints as raw bytes, hence -c.
probe_lenient() { wine "$E2E_PROBE" "$@" 2>/dev/null | iconv -c -f CP932 -t UTF-8; }

# Style words: the dialog DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
# with DS_SETFONT for its font; the button BS_DEFPUSHBUTTON | WS_TABSTOP,
# the icon SS_ICON, the texts SS_LEFT | WS_GROUP, each a visible child.
check_eq "dialog 102 is laid out as designed, its controls in tab order" \
  "$(printf '%s\n' \
    $'dialog\t0x80c800c0\t0x00000000\t0,0\t108x97\t\t\tAbout\t10\tsystem' \
    $'item\t1\tButton\t0x50010001\t0x00000000\t29,80\t50x14\tOK' \
    $'item\t-1\tStatic\t0x50000003\t0x00000000\t6,4\t18x20\t#101' \
    $'item\t-1\tStatic\t0x50020000\t0x00000000\t32,6\t69x9\tＯＲＢＩＴＯＮ' \
    $'item\t1024\tStatic\t0x50020000\t0x00000000\t38,15\t70x10\tversion 1.21')" \
  "$(probe dialog-template "$exe" 102)"

# The executable's pictures, as PPM files on this side.
pictures=$WINEPREFIX/drive_c/e2e
for id in 105 106 107 108; do
  probe bitmap "$exe" "$id" "C:\\e2e\\bitmap$id.ppm" >/dev/null ||
    fail "bitmap $id can be read from the executable"
done
# The face's square of a button, as the raised picture.
for b in 0 1 2; do
  convert "$pictures/bitmap105.ppm" -crop "48x48+$((24 + 52 * b))+44" +repage "$pictures/raised$b.ppm"
done

# --- the panel's pixels ----------------------------------------------------

check "the panel appears" start_orbiton
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
check "its client area is found on the screen" test -n "${cy:-}"

check_eq "the dot's path has 16 points" 16 "$(dot_path | wc -l)"

shot() { screenshot "$1" && printf '%s\n' "$E2E_ARTIFACTS/$1.png"; }

# square SHOT X Y: the 48 x 48 square at client (X, Y) of the screenshot.
square() { convert "$1" -crop "48x48+$((cx + $2))+$((cy + $3))" +repage "$E2E_WORK/square.ppm"; }
# differing PICTURE: how many pixels of the last square differ from it.
differing() { compare -metric AE "$E2E_WORK/square.ppm" "$1" null: 2>&1; }

check_eq "the face has no yellow cross on the dot's path" "" "$(dot_points "$pictures/bitmap105.ppm" 0 0)"
# Two screenshots six ticks apart, each with one whole yellow cross.
dot_twice "$cx" "$cy"
first=$DOT_FIRST second=$DOT_SECOND a=$E2E_ARTIFACTS/dot-1.png b=$E2E_ARTIFACTS/dot-2.png
check "the dot is one whole yellow cross on its path" test "$(wc -w <<<"$first")" = 1
check "and one again some ticks later" test "$(wc -w <<<"$second")" = 1
check "it has moved on" test "$first" != "$second"
check "so the pixels at its two points differ between the two shots" test \
  "$(dot_crosses "$a" "$cx" "$cy" | sed -n "$((first + 1))p;$((second + 1))p")" != \
  "$(dot_crosses "$b" "$cx" "$cy" | sed -n "$((first + 1))p;$((second + 1))p")"
# The README's picture, with the dot at its first point, on light grey.
for _ in $(seq 40); do
  a=$(shot readme-panel-whole)
  [[ $(dot_points "$a" "$cx" "$cy") == 0 ]] && break
done
convert "$a" -crop "$(probe rect "$ORBITON_PANEL" | awk '{ printf "%dx%d+%d+%d", $3 - $1, $4 - $2, $1, $2 }')" \
  +repage -strip "$E2E_ARTIFACTS/readme-panel.png"

# --- buttons ---------------------------------------------------------------

# press_at X Y, release_at X Y: the left button at a point of the panel's
# client area.
press_at() { xdotool mousemove $((cx + $1)) $((cy + $2)) mousedown 1 sleep 0.1; }
release_at() { xdotool mousemove $((cx + $1)) $((cy + $2)) sleep 0.1 mouseup 1; }
# A click on the plate makes the panel the active window; a press on a
# button that the activation reaches late would otherwise be cleared.
focus_panel() {
  press_at 100 20
  release_at 100 20
  probe state "$ORBITON_PANEL" foreground=1 3000 >/dev/null
}
no_about() { ! probe find-title About 1000 >/dev/null; }

names=(SETUP HELP ABOUT)
for b in 0 1 2; do
  focus_panel
  x=$((48 + 52 * b))
  square "$(shot "raised-$b")" $((x - 24)) 44
  check_eq "${names[b]} is drawn raised at first" 0 "$(differing "$pictures/raised$b.ppm")"
  press_at "$x" 68
  square "$(shot "pressed-$b")" $((x - 24)) 44
  check_eq "a press on ${names[b]} draws bitmap $((106 + b)) at once" 0 "$(differing "$pictures/bitmap$((106 + b)).ppm")"
  check "which is not the raised picture" test "$(differing "$pictures/raised$b.ppm")" -gt 100
  release_at 126 20 # on the plate: nothing runs
  check "released on the plate, it opens nothing" no_about
  sleep 0.2
  square "$(shot "released-$b")" $((x - 24)) 44
  check_eq "and ${names[b]} is drawn raised again" 0 "$(differing "$pictures/raised$b.ppm")"
done

# open_about: a click on ABOUT, and the box that it opens.
open_about() {
  focus_panel
  press_at 152 68
  release_at 152 68
  probe find-title About 5000 >/dev/null
}
about_closed() { probe gone-title About 3000 >/dev/null; }

check "a release on ABOUT opens the About box" open_about
box=$(probe_lenient children About | cut -f2,3,6)
check_eq "it shows \"Version 1.21\"" "Version 1.21" "$(awk -F'\t' '$1 == 1024 { print $3 }' <<<"$box")"
check "and the name" grep -qxF $'65535\tStatic\tＯＲＢＩＴＯＮ' <<<"$box"
check "and its OK button" grep -qxF $'1\tButton\tOK' <<<"$box"
check_eq "the panel owns it" "$ORBITON_PANEL" "$(probe owner About)"
check_eq "it is the active window" "About" "$(probe foreground | cut -f3)"
sleep 0.3
convert "$(shot about)" -crop "$(probe rect About | awk '{ printf "%dx%d+%d+%d", $3 - $1, $4 - $2, $1, $2 }')" \
  +repage -strip "$E2E_ARTIFACTS/readme-about.png"
read -r l t r btm <<<"$(probe rect About 1)"
xdotool mousemove $(((l + r) / 2)) $(((t + btm) / 2)) click 1
check "OK closes it" about_closed

check "it opens again" open_about
xdotool key Return
check "Enter closes it" about_closed

check "and again" open_about
xdotool key Escape
check "Esc closes it" about_closed

check "and once more" open_about
read -r x y <<<"$(probe nc-point About 20)" # HTCLOSE
xdotool mousemove "${x:-0}" "${y:-0}" click 1
check "its close box closes it" about_closed

focus_panel
press_at 47 68
release_at 152 68
check "a press on SETUP released on ABOUT opens the About box" probe find-title About 5000
probe post - About WM_COMMAND 2 0 >/dev/null
about_closed

focus_panel
before=$(probe list | grep -c 'visible=1')
press_at 100 68
release_at 126 68 # between HELP and ABOUT
check "a press on HELP released beside the buttons opens nothing" no_about
check_eq "no window appears" "$before" "$(probe list | grep -c 'visible=1')"

focus_panel
press_at 100 68
release_at 100 68
# Asked for the bare name, Wine's help engine does not look beside the
# program, finds no orbi32.hlp and says so.
check "a release on HELP asks the help engine for orbi32.hlp" \
  grep -q "'orbi32.hlp'" <(probe answer "エラー" IDOK 5000)

stop_orbiton
check_eq "the program ends with 0" 0 $?

# --- the dot's platform calls ------------------------------------------------

# The relay trace of the calls the dot makes, and of the paint.
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /f /d \
  'user32.IsIconic;user32.GetDC;user32.ReleaseDC;gdi32.GetPixel;gdi32.SetPixel;user32.BeginPaint;gdi32.BitBlt' \
  >/dev/null 2>&1
trace=$E2E_WORK/relay.log
WINEDEBUG=+relay wine "$ORBITON_EXE" >"$trace" 2>&1 &
ORBITON_PID=$!
ORBITON_PANEL=$(probe find-class ORBITON32)
check "the panel appears under the relay trace" test -n "$ORBITON_PANEL"
sleep 1

# calls FROM TO: the names of the calls traced between two line counts.
lines() { wc -l <"$trace"; }
calls() { sed -n "$(($1 + 1)),$2p" "$trace" | sed -nE 's/^[0-9a-f]+:Call (user32|gdi32)\.([A-Za-z]+)\(.*/\2/p'; }
# ticks CALLS: each tick's calls on one line, a tick starting with IsIconic.
ticks() { awk '$1 == "IsIconic" { if (t != "") print t; t = "IsIconic"; next } { t = t " " $1 } END { if (t != "") print t }'; }

from=$(lines)
sleep 1
to=$(lines)
step="IsIconic GetDC$(printf ' SetPixel%.0s' 1 2 3 4 5)$(printf ' GetPixel%.0s' 1 2 3 4 5)$(printf ' SetPixel%.0s' 1 2 3 4 5) ReleaseDC"
check_eq "each tick of a shown panel: five pixels restored, read and drawn, on the window's own DC" \
  "$step" "$(calls "$from" "$to" | ticks | sed '1d;$d' | sort -u)"
check "about twenty ticks a second" test "$(calls "$from" "$to" | grep -c '^IsIconic$')" -ge 10

probe post ORBITON32 ORBITON32 WM_SYSCOMMAND 0xF020 0 >/dev/null # SC_MINIMIZE
probe state "$ORBITON_PANEL" iconic=1 >/dev/null
sleep 0.2
from=$(lines)
sleep 1.5
to=$(lines)
check "while minimised the ticks go on" test "$(calls "$from" "$to" | grep -c '^IsIconic$')" -ge 10
check_eq "but the dot stands still: nothing but IsIconic" "IsIconic" "$(calls "$from" "$to" | sort -u)"

probe post ORBITON32 ORBITON32 WM_SYSCOMMAND 0xF120 0 >/dev/null # SC_RESTORE
probe state "$ORBITON_PANEL" iconic=0 >/dev/null
sleep 0.5
# The restore repaints the whole face; the next step restores point 0 to
# light grey and draws at point 1, (175, 10) = (0xaf, 0xa).
after_paint=$(sed -n "$((to + 1)),\$p" "$trace" | grep -E ':Call (gdi32\.BitBlt|gdi32\.SetPixel)' |
  awk '/BitBlt/ { n = 0; seen = 1; next } seen && n < 6 { print; n++ }' | sed -nE 's/.*SetPixel\([0-9a-f]+,([0-9a-f]+),([0-9a-f]+),([0-9a-f]+)\).*/\1 \2 \3/p' | head -n 6)
check_eq "the restored panel's dot starts again at point 0 over light grey" \
  "$(printf '%s\n' '000000a2 00000008 00c0c0c0' '000000a3 00000008 00c0c0c0' '000000a1 00000008 00c0c0c0' \
    '000000a2 00000009 00c0c0c0' '000000a2 00000007 00c0c0c0' '000000af 0000000a 0000ffff')" "$after_paint"

stop_orbiton
check_eq "the traced program ends with 0" 0 $?

e2e_finish
