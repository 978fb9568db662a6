#!/usr/bin/env bash
# How long the cursor, as Wine's GetCursorPos gives it, stands still while
# clockwise circles of radius 120 cross the panel, compared with the same
# circles across a plain window of the panel's size at the panel's place,
# and across nothing. Each drawing is watched as the end-to-end checks
# watch theirs (tests/e2e/lib.sh); the table splits each drawing's longest
# still into the part before the point where the circle completes (step 36
# of 48 a turn), which can break the program's chain, and the part after,
# which cannot.
#
#   bash bench/cursor_stills.sh [N [CASES]]
#     N      drawings of each of the two circles per case (default 10)
#     CASES  some of: panel quiet plain none (default all four)
#       panel  the panel on the path; the slot starts a program (WinExec)
#       quiet  the panel on the path; the slot starts nothing
#       plain  a plain window on the path, the panel out of the way
#       none   nothing on the path, the panel out of the way
#
# Under load, e.g.: taskset -c 0,1 sh -c 'while :; do :; done' & and run
# this script under taskset -c 0,1 too. The watch files stay in
# build/e2e/artifacts/cursor_stills. Not part of the tests: it measures.
set -u
source "$(dirname "$0")/../tests/e2e/lib.sh"
n=${1:-10}
cases=${2:-panel quiet plain none}
out=$E2E_ARTIFACTS
rm -f "$out"/*.watch "$out/stills.txt"

e2e_setup
e2e_prefix cursor_stills
r=120
quiet_slot='D0R/D0=4,no window has this title'

# orbiton_with SLOT: the program (re)started with SLOT as the circle's slot.
orbiton_with() {
  [[ -n $ORBITON_PID ]] && stop_orbiton
  reg_seed 'ORBITON/iniset=1' 'ORBITON/MinRadius=30' "$1" || exit 1
  start_orbiton || exit 1
}

orbiton_with "$(marker_slot D0R/D0 D0R)"
slot=marker
# The panel's place in every case, its client area's centre on the paths.
pl=300 pt=250
probe move "$ORBITON_PANEL" "$pl" "$pt" || exit 1
read -r _ _ pr pb <<<"$(probe rect "$ORBITON_PANEL")"
read -r px py pw ph <<<"$(probe client "$ORBITON_PANEL")"
mx=$((px + pw / 2)) my=$((py + ph / 2))
e2e_log "panel $pl,$pt-$pr,$pb; circles with the three-quarter point at, or starting at, $mx,$my"

# draw_one CASE KIND I: one circle; KIND q has its three-quarter point on
# the panel's centre, s starts there. Keeps the watch file.
draw_one() {
  local cx=$mx cy=$((my + r))
  [[ $2 == q ]] && cx=$((mx + r)) cy=$my
  draw_circle "$cx" "$cy" "$r" cw 1.25
  cp "$WINEPREFIX/drive_c/e2e/watch.txt" "$out/$1-$2-$3.watch"
  printf '%s %s %s\n' "$1-$2-$3" "$cx" "$cy" >>"$out/stills.txt"
  sleep 0.3
}

for c in $cases; do
  case $c in
    panel) [[ $slot == marker ]] || orbiton_with "$(marker_slot D0R/D0 D0R)"; slot=marker ;;
    quiet) [[ $slot == quiet ]] || orbiton_with "$quiet_slot"; slot=quiet ;;
    plain | none) ;;
    *) e2e_log "unknown case $c"; exit 2 ;;
  esac
  if [[ $c == panel || $c == quiet ]]; then
    probe move "$ORBITON_PANEL" "$pl" "$pt" || exit 1
  else
    probe move "$ORBITON_PANEL" 0 600 || exit 1
  fi
  if [[ $c == plain ]]; then
    probe_window 'plain window' --size $((pr - pl)) $((pb - pt))
    probe move "$PROBE_WINDOW" "$pl" "$pt" || exit 1
  fi
  sleep 0.5
  for i in $(seq "$n"); do
    draw_one "$c" q "$i"
    draw_one "$c" s "$i"
  done
  if [[ $c == plain ]]; then
    probe post - 'plain window' WM_CLOSE 0 0 >/dev/null
    wait_exit "$PROBE_WINDOW_PID" 5
  fi
done
stop_orbiton

# Per drawing: the longest still before and after the completion point,
# and where it began ("x,y#step"; step -1: a sample off the path).
while read -r name cx cy; do
  awk -v cx="$cx" -v cy="$cy" -v r="$r" -v name="$name" 'BEGIN {
      pi = atan2(0, -1)
      for (k = 0; k <= 60; k++) {
        a = 2 * pi * k / 48
        px[k] = int(cx + r * sin(a) + 0.5); py[k] = int(cy - r * cos(a) + 0.5)
      }
    }
    NR > 1 && NF == 3 { t[m] = $1; x[m] = $2; y[m] = $3; m++ }
    END {
      k = 0
      for (i = 0; i < m; i++) {
        step[i] = -1
        for (j = k; j <= 60; j++) if (px[j] == x[i] && py[j] == y[i]) { step[i] = j; k = j; break }
      }
      s = 0
      for (i = 0; i < m; i++) if (step[i] == 0) { s = i; break }
      b = 0; a = 0; bat = "-"; aat = "-"
      for (i = s + 1; i < m - 1; i++) {
        d = t[i + 1] - t[i]
        if (step[i] >= 0 && step[i] < 36) { if (d > b) { b = d; bat = x[i] "," y[i] "#" step[i] } }
        else if (d > a) { a = d; aat = x[i] "," y[i] "#" step[i] }
      }
      print name, b, bat, a, aat
    }' "$out/$name.watch"
done <"$out/stills.txt" >"$out/per_drawing.txt"

# The table: per case, drawings, how many stood still >= 50 ms, median and
# maximum, the commonest place of those stills; before and after.
printf '%-6s %4s | %-31s | %-31s\n' case n 'before completion: >=50 med max' 'after completion: >=50 med max (where)'
for c in $cases; do
  awk -v c="$c" '
    function median(v, n,   i, j, x) {
      for (i = 1; i < n; i++) for (j = i; j > 0 && v[j - 1] > v[j]; j--) { x = v[j]; v[j] = v[j - 1]; v[j - 1] = x }
      return n % 2 ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2
    }
    function summary(v, w, n,   i, big, max, best, place, count) {
      big = 0; max = 0; best = "-"
      for (i = 0; i < n; i++) { if (v[i] >= 50) { big++; count[w[i]]++ } if (v[i] > max) max = v[i] }
      for (place in count) if (best == "-" || count[place] > count[best]) best = place
      return sprintf("%2d %5.0f %4d (%s x%d)", big, median(v, n), max, best, best == "-" ? 0 : count[best])
    }
    BEGIN { n = 0 }
    split($1, part, "-") && part[1] == c { b[n] = $2; bw[n] = $3; a[n] = $4; aw[n] = $5; n++ }
    END { if (n) printf "%-6s %4d | %-31s | %s\n", c, n, summary(b, bw, n), summary(a, aw, n) }
  ' "$out/per_drawing.txt"
done
