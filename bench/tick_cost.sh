#!/usr/bin/env bash
# What orbiton.exe costs against tick_reference.exe, a program that makes
# only the platform calls a tick requires (bench/tick_reference.cpp). Both
# run side by side in one Wine prefix on a private Xvfb, in four cases:
# the cursor still or circling, both windows shown or both minimised. Each
# case lasts BENCH_SECONDS (default and least 60). For each case it prints
# the CPU time (utime + stime from /proc) of each program's Wine process and
# the ratio orbiton/reference, and their peak memory (VmHWM) with its ratio.
#
#   bash bench/tick_cost.sh             build/win32 executables (built first)
#   BENCH_SECONDS=120 bash bench/tick_cost.sh
#
# Not part of the test command: it measures, it does not judge.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"

seconds=${BENCH_SECONDS:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 60)); then
  echo "tick_cost: BENCH_SECONDS must be a whole number of at least 60" >&2
  exit 2
fi
say() { printf '[tick_cost] %s\n' "$*" >&2; }

build=$root/build/win32
say "building orbiton.exe, tick_reference.exe and the probe (preset win32)"
{
  [[ -f $build/CMakeCache.txt ]] || (cd "$root" && cmake --preset win32)
  cmake --build "$build" --target orbiton tick_reference e2e_probe
} >/dev/null || { say "the build failed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orbiton-tick-cost.XXXXXX") || exit 1
circler=
cleanup() {
  [[ -n $circler ]] && kill "$circler" 2>/dev/null && wait "$circler" 2>/dev/null
  orbiton_stop_wine "$work/prefix"
  orbiton_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

orbiton_wine_locale "$root/build/e2e" || exit 1
orbiton_start_xvfb || exit 1
say "preparing a Wine prefix"
orbiton_make_prefix "$work/prefix" || exit 1
mkdir -p "$work/prefix/drive_c/bench"
cp "$build/orbiton.exe" "$build/bench/tick_reference.exe" "$build/e2e/probe.exe" "$work/prefix/drive_c/bench/" || exit 1
# Installed settings without first-run presets: every slot runs nothing,
# so circling costs recognition but starts no program.
wine reg add 'HKCU\Software\ORBITON\ORBITON' /v iniset /d 1 /f >/dev/null 2>&1

wine 'C:\bench\orbiton.exe' >"$work/orbiton.out" 2>&1 &
wine 'C:\bench\tick_reference.exe' >"$work/reference.out" 2>&1 &
probe() { wine 'C:\bench\probe.exe' "$@" 2>/dev/null; }
if ! probe find-class ORBITON32 >/dev/null || ! probe find-class OrbitonTickReference >/dev/null; then
  say "the two windows did not appear"
  exit 1
fi

# pid_of EXE: the Wine process of this prefix running EXE.
pid_of() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/cmdline" | grep -qxF "C:\\bench\\$1" || continue
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$work/prefix" || continue
    printf '%s\n' "${p#/proc/}"
    return 0
  done
  return 1
}
if ! orbiton_pid=$(pid_of orbiton.exe) || ! reference_pid=$(pid_of tick_reference.exe); then
  say "cannot find the programs' processes"
  exit 1
fi

# cpu PID: utime + stime in clock ticks; hwm PID: VmHWM in kB.
cpu() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
hwm() { awk '$1 == "VmHWM:" { print $2 }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

# circling: moves the pointer round a circle clear of both windows, 48 steps
# of 20 ms a turn, until killed.
circling() {
  local -a path
  mapfile -t path < <(awk 'BEGIN {
      pi = atan2(0, -1)
      for (k = 0; k < 48; k++) printf "mousemove\n%d\n%d\nsleep\n0.02\n", 600 + 150 * sin(2 * pi * k / 48), 450 - 150 * cos(2 * pi * k / 48)
    }')
  while :; do xdotool "${path[@]}"; done
}

show_both() {
  local command=$1 state=$2 window
  for window in ORBITON32 OrbitonTickReference; do
    probe post "$window" - WM_SYSCOMMAND "$command" 0 >/dev/null
    probe state "$(probe find-class "$window")" "iconic=$state" >/dev/null
  done
}

printf '%-34s %12s %12s %7s %12s %12s %7s\n' case "orbiton s" "reference s" ratio "orbiton kB" "reference kB" ratio
for cursor in still circling; do
  for panel in visible minimised; do
    if [[ $panel == visible ]]; then show_both 0xF120 0; else show_both 0xF020 1; fi # SC_RESTORE, SC_MINIMIZE
    xdotool mousemove 600 300
    if [[ $cursor == circling ]]; then
      circling &
      circler=$!
    fi
    sleep 2 # settle
    o0=$(cpu "$orbiton_pid") r0=$(cpu "$reference_pid")
    sleep "$seconds"
    o1=$(cpu "$orbiton_pid") r1=$(cpu "$reference_pid")
    if [[ -n $circler ]]; then
      kill "$circler" 2>/dev/null
      wait "$circler" 2>/dev/null
      circler=
    fi
    om=$(hwm "$orbiton_pid") rm=$(hwm "$reference_pid")
    awk -v c="cursor $cursor, panel $panel" -v o=$((o1 - o0)) -v r=$((r1 - r0)) -v hz="$hz" -v om="$om" -v rm="$rm" 'BEGIN {
        printf "%-34s %12.2f %12.2f %7s %12d %12d %7.2f\n", c, o / hz, r / hz, (r > 0 ? sprintf("%.2f", o / r) : "-"), om, rm, (rm > 0 ? om / rm : 0)
      }'
  done
done
printf 'each case %d s; CPU in seconds of utime + stime; memory the peak resident set (VmHWM) so far\n' "$seconds"
if ! kill -0 "$orbiton_pid" 2>/dev/null || ! kill -0 "$reference_pid" 2>/dev/null; then
  say "a program ended during the run"
  exit 1
fi
