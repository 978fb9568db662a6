#!/usr/bin/env bash
# The turn-progress tip ("Tip" on), 32- and 64-bit: no window at start; while
# a circle is drawn the tip window exists and is shown, and it never becomes
# the foreground window nor its own thread's active or focus window; once the
# cursor stops it is hidden within the ticks the rule allows, and stays so.
# The window and the cursor are sampled together by the probe (watch-window)
# every few milliseconds on one clock, so the delay is read off one record.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

TIP_CLASS='ORBITON32 tip'
ORBITON_EXE32=${ORBITON_EXE:-$E2E_ROOT/build/win32/orbiton.exe}
ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
# The last motion, then the tick that samples the still cursor, then the two
# ticks that the rule gives to hide it.
TIP_HIDE_LIMIT_MS=$((3 * E2E_TICK_MS))

e2e_setup

# tip_watch_begin: the probe samples the tip window and the cursor into
# $TIP_FILE until tip_watch_end.
tip_watch_begin() {
  TIP_FILE=$WINEPREFIX/drive_c/e2e/tip.txt
  rm -f "$TIP_FILE" "$TIP_FILE.stop"
  wine "$E2E_PROBE" watch-window "$TIP_CLASS" 'C:\e2e\tip.txt' 60000 >/dev/null 2>&1 &
  TIP_WATCH_PID=$!
  wait_until --every 0.02 10 test -s "$TIP_FILE"
}
tip_watch_end() {
  : >"$TIP_FILE.stop"
  wait_exit "$TIP_WATCH_PID" 5 >/dev/null 2>&1 || kill "$TIP_WATCH_PID" 2>/dev/null
}
# The record's lines: MS X Y EXISTS VISIBLE FOREGROUND ACTIVE.
tip_samples() { awk 'NF == 7' "$TIP_FILE"; }
no_tip_window() { ! probe find-class "$TIP_CLASS" 0 >/dev/null; }
tip_never_existed() { tip_samples | awk '$4 == 1 { found = 1 } END { exit found }'; }
tip_was_shown() { tip_samples | awk '$4 == 1 && $5 == 1 { found = 1 } END { exit !found }'; }
tip_never_active() { tip_samples | awk '$6 == 1 || $7 == 1 { bad = 1 } END { exit bad }'; }
# The time from the cursor's last change to the first sample after which the
# tip is never shown again, up to the watch's end a second after the circle
# (0 when it was hidden already and stayed so), or "never". The probe records
# changes only. A stall in the drawing may hide the tip before the last
# motion: the tick that sees the motion shows it again, so the hide that
# counts is the last one, and a tip shown again late makes the delay long.
tip_hide_delay() {
  tip_samples | awk '
    { t[n] = $1; x[n] = $2; y[n] = $3; v[n] = ($4 == 1 && $5 == 1); n++ }
    END {
      last = 0
      for (i = 1; i < n; i++) if (x[i] != x[i - 1] || y[i] != y[i - 1]) last = i
      shown = -1
      for (i = 0; i < n; i++) if (v[i]) shown = i
      hid = (shown < last) ? last : shown + 1
      if (n == 0 || hid >= n) { print "never"; exit }
      print t[hid] - t[last]
    }'
}

# hidden_soon_enough DELAY: DELAY is a number of milliseconds within the limit.
hidden_soon_enough() { [[ $1 =~ ^[0-9]+$ ]] && (($1 <= TIP_HIDE_LIMIT_MS)); }

# tip_run ARCH EXE: the whole check in a prefix of its own.
tip_run() {
  local arch=$1 delay
  ORBITON_EXE=$2
  e2e_prefix "tip_$arch" "$arch"
  # One turn, so that the tip shows long before the circle completes.
  reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False' 'ORBITON/Tip=True' 'D0R/orbiorbi=2' \
    "$(marker_slot D0R/D0 "tip-$arch")"
  check "$arch: the panel appears" start_orbiton
  settle
  check "$arch: no tip window at start" no_tip_window
  check "$arch: the watcher starts" tip_watch_begin
  draw_circle 500 380 150 cw 1.25
  check_drawn "$arch: the circle runs its slot" wait_for_marker "tip-$arch"
  sleep 1 # the tip stays hidden after the circle
  tip_watch_end
  check "$arch: the tip window existed and was shown while the circle was drawn" tip_was_shown
  check "$arch: the tip never became the foreground, active or focus window" tip_never_active
  delay=$(tip_hide_delay)
  e2e_log "$arch: the tip was hidden for good $delay ms after the cursor's last motion"
  check "$arch: hidden within $TIP_HIDE_LIMIT_MS ms of the last motion, and not shown again" \
    hidden_soon_enough "$delay"
  cp "$TIP_FILE" "$E2E_ARTIFACTS/tip_$arch.txt" 2>/dev/null
  stop_orbiton
  check_eq "$arch: closing the panel ends it with 0" 0 $?
}

# Off (the value absent): the same circle runs its slot and no tip window
# is ever made.
tip_off_run() {
  ORBITON_EXE=$ORBITON_EXE32
  e2e_prefix tip_off win32
  reg_seed 'ORBITON/iniset=1' 'ORBITON/kakunin=False' 'D0R/orbiorbi=2' "$(marker_slot D0R/D0 tip-off)"
  check "off: the panel appears" start_orbiton
  settle
  check "off: the watcher starts" tip_watch_begin
  draw_circle 500 380 150 cw 1.25
  check_drawn "off: the circle runs its slot" wait_for_marker tip-off
  tip_watch_end
  check "off: no tip window existed while the circle was drawn" tip_never_existed
  stop_orbiton
}

tip_run win32 "$ORBITON_EXE32"
tip_run win64 "$ORBITON_EXE64"
tip_off_run

e2e_finish
