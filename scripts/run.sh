#!/usr/bin/env bash
# Builds ORBITON and starts it under Wine, in its own Wine prefix kept under
# the user's data directory so that its settings persist between runs.
#
# With a usable X display ($DISPLAY), ORBITON runs there until its panel is
# closed. Without one, a short demonstration runs on a virtual display: a
# clockwise circle is drawn, the action of that gesture runs (on a fresh
# installation: Wine's notepad opens), and a screenshot is saved.
#
# ORBITON_JOBS sets the number of parallel build jobs, as for scripts/test.sh.

# No -e: each step that can fail says so and exits, and the demonstration
# goes on when an optional step (a screenshot, notepad) does not work out.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
cd "$root" || exit 1
# shellcheck source=scripts/lib/log.sh
source "$root/scripts/lib/log.sh"
log_as '==' stdout

say "installing what is missing (Debian packages)"
bash scripts/install-deps.sh || exit 1

say "building orbiton.exe and the test helpers (preset win32)"
cmake --preset win32 >/dev/null || exit 1
cmake --build --preset win32 -j "${ORBITON_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null || exit 1
exe=$root/build/win32/orbiton.exe

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
data=${XDG_DATA_HOME:-$HOME/.local/share}/orbiton
prefix=$data/prefix
mkdir -p "$data" || exit 1
orbiton_wine_locale "$data" || exit 1
if [[ ! -f $prefix/system.reg ]]; then
  say "creating the Wine prefix $prefix (Japanese locale, code page 932; once)"
  rm -rf "$prefix"
  orbiton_make_prefix "$prefix" || exit 1
fi
orbiton_wine_vars "$prefix"

if [[ -n ${DISPLAY:-} ]] && xdotool getmouselocation >/dev/null 2>&1; then
  say "starting ORBITON on display $DISPLAY; close its panel to end it"
  say "settings: HKEY_CURRENT_USER\\Software\\ORBITON in $prefix/user.reg"
  wine "$exe"
  rc=$?
  say "ORBITON ended with exit code $rc"
  exit "$rc"
fi

say "no display: running a short demonstration on a virtual display"
# The demonstration drives the program with the end-to-end helpers: the
# probe (built above by the win32 preset) finds its windows.
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
mkdir -p "$prefix/drive_c/e2e" || exit 1
cp "$E2E_TOOLS/probe.exe" "$prefix/drive_c/e2e/" || exit 1
orbiton_start_xvfb || exit 1
demo_cleanup() { orbiton_stop_wine "$prefix"; orbiton_stop_xvfb; }
trap demo_cleanup EXIT
E2E_WORK=$data
wine "$exe" >>"$data/orbiton.out" 2>&1 &
pid=$!
if ! probe find-class ORBITON32 >/dev/null; then
  say "the ORBITON panel did not appear"
  exit 1
fi
stamp=$(date +%Y%m%d-%H%M%S)
sleep 0.3
import -window root "$data/demo-$stamp-panel.png" && say "screenshot of the panel: $data/demo-$stamp-panel.png"
say "ORBITON is running (panel found); drawing a clockwise circle"
draw_circle 600 400 150 cw 1.25
shot=$data/demo-$stamp.png
if probe find-class Notepad 8000 >/dev/null; then
  say "the gesture's action ran: notepad is open"
else
  say "no notepad window appeared (the plain clockwise circle may be assigned to another action)"
fi
sleep 0.5
import -window root "$shot" && say "screenshot of the desktop: $shot"
probe post ORBITON32 ORBITON32 WM_CLOSE 0 0 >/dev/null
wait_exit "$pid" 10
say "ORBITON ended with exit code $?"
