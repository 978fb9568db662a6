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
# The time from the cursor's last change to the first sample after it with
# the tip hidden (0 when it was hidden already), or "never"; and whether it
# was ever shown again after that.
tip_hide_delay() {
  tip_samples | awk '
    { t[n] = $1; x[n] = $2; y[n] = $3; v[n] = ($4 == 1 && $5 == 1); n++ }
    END {
      last = 0
      for (i = 1; i < n; i++) if (x[i] != x[i - 1] || y[i] != y[i - 1]) last = i
      hid = -1
      for (i = last; i < n; i++) if (!v[i]) { hid = i; break }
      if (hid < 0) { print "never"; exit }
      again = 0
      for (i = hid; i < n; i++) if (v[i]) again = 1
      print (t[hid] - t[last]), again
    }'
}

# hidden_soon_enough DELAY: DELAY is a number of milliseconds within the limit.
hidden_soon_enough() { [[ $1 =~ ^[0-9]+$ ]] && (($1 <= TIP_HIDE_LIMIT_MS)); }

# tip_run ARCH EXE: the whole check in a prefix of its own.
tip_run() {
  local arch=$1 delay again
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
  read -r delay again < <(tip_hide_delay)
  e2e_log "$arch: the tip was hidden $delay ms after the cursor's last motion"
  check "$arch: hidden within $TIP_HIDE_LIMIT_MS ms of the last motion" hidden_soon_enough "$delay"
  check_eq "$arch: and not shown again" 0 "${again:-1}"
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
