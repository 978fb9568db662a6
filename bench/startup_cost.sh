#!/usr/bin/env bash
# How long orbiton.exe takes to a visible panel that waits for input,
# against tick_reference.exe's window (bench/tick_reference.cpp), in one
# Wine prefix on a private Xvfb with a running wineserver. Each pair starts
# one program after the other, the order alternating from pair to pair;
# bench/startup_timer.cpp times each start from CreateProcess until the
# program is idle in its message loop with its window visible, then closes
# it. Prints every pair, then the ratio orbiton/reference as min, median
# and max over the pairs, and the median of each program's time.
#
#   bash bench/startup_cost.sh             30 pairs (the least accepted)
#   BENCH_PAIRS=60 bash bench/startup_cost.sh
#   BENCH_ORBITON=/other/orbiton.exe bash bench/startup_cost.sh
#                                          another build of the program
#
# Not part of the test command: it measures, it does not judge.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
# shellcheck source=bench/bench_prefix.sh
source "$root/bench/bench_prefix.sh"

pairs=${BENCH_PAIRS:-30}
if ! [[ $pairs =~ ^[0-9]+$ ]] || ((pairs < 30)); then
  echo "startup_cost: BENCH_PAIRS must be a whole number of at least 30" >&2
  exit 2
fi

bench_prepare startup_cost startup_timer bench/startup_timer.exe || exit 1

# time_start CLASS EXE: microseconds to EXE's idle, visible window.
time_start() { wine 'C:\bench\startup_timer.exe' "$1" "C:\\bench\\$2" 2>>"$work/timer.err" | tr -d '\r'; }
# Three starts of each first, untimed: the prefix's first-run work is done
# and its DLLs are in the page cache for both alike.
for _ in 1 2 3; do
  time_start ORBITON32 orbiton.exe >/dev/null
  time_start OrbitonTickReference tick_reference.exe >/dev/null
done

printf '%-6s %-10s %14s %14s %8s\n' pair first "orbiton us" "reference us" ratio
results=$work/results
: >"$results"
for ((i = 1; i <= pairs; i++)); do
  if ((i % 2)); then
    first=orbiton
    o=$(time_start ORBITON32 orbiton.exe)
    r=$(time_start OrbitonTickReference tick_reference.exe)
  else
    first=reference
    r=$(time_start OrbitonTickReference tick_reference.exe)
    o=$(time_start ORBITON32 orbiton.exe)
  fi
  if ! [[ $o =~ ^[0-9]+$ && $r =~ ^[0-9]+$ ]] || ((r == 0)); then
    say "pair $i failed: $(tail -n 2 "$work/timer.err")"
    exit 1
  fi
  printf '%s %s\n' "$o" "$r" >>"$results"
  awk -v i="$i" -v f="$first" -v o="$o" -v r="$r" 'BEGIN { printf "%-6d %-10s %14d %14d %8.3f\n", i, f, o, r, o / r }'
done

# median of the numbers on stdin, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratios=$(awk '{ printf "%.4f\n", $1 / $2 }' "$results")
printf 'start-up to an idle, visible window, %d pairs, alternating order\n' "$pairs"
printf 'orbiton median %.0f us, reference median %.0f us\n' "$(awk '{ print $1 }' "$results" | median)" \
  "$(awk '{ print $2 }' "$results" | median)"
printf 'ratio orbiton/reference: min %.3f, median %.3f, max %.3f\n' "$(sort -g <<<"$ratios" | head -n 1)" \
  "$(median <<<"$ratios")" "$(sort -g <<<"$ratios" | tail -n 1)"
