#!/usr/bin/env bash
# What orbiton.exe costs against tick_reference.exe, a program that makes
# only the platform calls a tick requires (bench/tick_reference.cpp). Both
# run side by side in one Wine prefix on a private Xvfb, in four cases: the
# cursor still or circling, both windows shown or both minimised. Each case
# lasts BENCH_SECONDS (default and least 60); the four cases make a round,
# and each of BENCH_ROUNDS rounds (default 4, least 3) starts both programs
# afresh, orbiton.exe first in odd rounds and the reference first in even
# ones: under Wine the program started first costs several per cent more
# CPU than the same program started second. For each case and round it measures the CPU time of
# each program's Wine process (all its threads, from /proc) and its peak
# resident memory during the case (VmHWM, reset at the case's start through
# clear_refs), and prints the ratios orbiton/reference; then, per case, the
# ratios' min, median and max over the rounds. The peak of each round's
# start-up (before the first case) is compared too.
#
#   bash bench/tick_cost.sh             build/win32 executables (built first)
#   BENCH_SECONDS=120 BENCH_ROUNDS=5 bash bench/tick_cost.sh
#   BENCH_ORBITON=/other/orbiton.exe bash bench/tick_cost.sh   another build
#   BENCH_STOPMODE=2 bash bench/tick_cost.sh   both following CapsLock
#
# Not part of the test command: it measures, it does not judge.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
# shellcheck source=bench/bench_prefix.sh
source "$root/bench/bench_prefix.sh"

seconds=${BENCH_SECONDS:-60} rounds=${BENCH_ROUNDS:-4} stopmode=${BENCH_STOPMODE:-1}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 60)); then
  echo "tick_cost: BENCH_SECONDS must be a whole number of at least 60" >&2
  exit 2
fi
if ! [[ $rounds =~ ^[0-9]+$ ]] || ((rounds < 3)); then
  echo "tick_cost: BENCH_ROUNDS must be a whole number of at least 3" >&2
  exit 2
fi
if ! [[ $stopmode =~ ^[1-3]$ ]]; then
  echo "tick_cost: BENCH_STOPMODE must be 1, 2 or 3" >&2
  exit 2
fi

bench_prepare tick_cost e2e_probe e2e/probe.exe || exit 1
# shellcheck source=bench/bench_pair.sh
source "$root/bench/bench_pair.sh"
wine reg add 'HKCU\Software\ORBITON\ORBITON' /v stopmode /d "$stopmode" /f >/dev/null 2>&1

# cpu PID: the CPU time of all its threads so far, in nanoseconds (the
# scheduler's own count: utime and stime come in 10 ms ticks, a few per
# cent of a case's total); hwm PID: VmHWM in kB; reset_hwm PID: the peak
# starts again from the present resident size.
cpu() {
  local t ns sum=0
  for t in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$t" 2>/dev/null && sum=$((sum + ns))
  done
  echo "$sum"
}
hwm() { awk '$1 == "VmHWM:" { print $2 }' "/proc/$1/status"; }
reset_hwm() { echo 5 >"/proc/$1/clear_refs"; }

# Lines of $results: case round orbiton-ticks reference-ticks orbiton-kB reference-kB
results=$work/results
: >"$results"
cases=("still visible" "still minimised" "circling visible" "circling minimised")
printf '%-30s %5s %10s %12s %7s %11s %13s %7s\n' case round "orbiton s" "reference s" ratio "orbiton kB" "reference kB" ratio
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then first=orbiton; else first=reference; fi
  say "round $round: $first started first"
  start_both "$first" || exit 1
  sleep 2 # settle
  # The start-up's peak, before the first case resets it.
  printf 'start-up %d 0 0 %s %s\n' "$round" "$(hwm "$orbiton_pid")" "$(hwm "$reference_pid")" >>"$results"
  for c in "${cases[@]}"; do
    read -r cursor panel <<<"$c"
    case_begin "$cursor" "$panel"
    sleep 2 # settle
    if ! reset_hwm "$orbiton_pid" || ! reset_hwm "$reference_pid"; then
      say "cannot reset the peak memory"
      exit 1
    fi
    o0=$(cpu "$orbiton_pid") r0=$(cpu "$reference_pid")
    sleep "$seconds"
    o1=$(cpu "$orbiton_pid") r1=$(cpu "$reference_pid")
    om=$(hwm "$orbiton_pid") rm=$(hwm "$reference_pid")
    case_end
    printf '%s_%s %d %d %d %d %d\n' "$cursor" "$panel" "$round" $((o1 - o0)) $((r1 - r0)) "$om" "$rm" >>"$results"
    awk -v c="cursor $cursor, panel $panel" -v n="$round" -v o=$((o1 - o0)) -v r=$((r1 - r0)) -v om="$om" -v rm="$rm" 'BEGIN {
        printf "%-30s %5d %10.3f %12.3f %7s %11d %13d %7.3f\n", c, n, o / 1e9, r / 1e9, (r > 0 ? sprintf("%.3f", o / r) : "-"), om, rm, (rm > 0 ? om / rm : 0)
      }'
  done
  if ! kill -0 "$orbiton_pid" 2>/dev/null || ! kill -0 "$reference_pid" 2>/dev/null; then
    say "a program ended during round $round"
    exit 1
  fi
  stop_both || exit 1
done

echo
printf 'over %d rounds of %d s a case (CPU of all threads; memory the peak resident set during the case)\n' "$rounds" "$seconds"
printf '%-30s %-26s %-26s\n' case "CPU ratio min/median/max" "memory ratio min/median/max"
# summary KEY LABEL: the min/median/max of both ratios over the rounds.
summary() {
  awk -v key="$1" -v label="$2" '
    function stats(v, n,    i, j, t, m) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      return sprintf("%.3f/%.3f/%.3f", v[1], m, v[n])
    }
    $1 == key {
      n++
      cpu[n] = $4 > 0 ? $3 / $4 : 0
      mem[n] = $6 > 0 ? $5 / $6 : 0
      hascpu = hascpu || $4 > 0
    }
    END { printf "%-30s %-26s %-26s\n", label, (hascpu ? stats(cpu, n) : "-"), stats(mem, n) }' "$results"
}
for c in "${cases[@]}"; do
  read -r cursor panel <<<"$c"
  summary "${cursor}_$panel" "cursor $cursor, panel $panel"
done
summary start-up "start-up (peak before the cases)"
