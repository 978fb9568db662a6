#!/usr/bin/env bash
# Instructions per tracker sample (on the benchmark's circling trace, and
# with the cursor still), per accepted gesture and per timer tick of the
# whole program over the fake host, counted by callgrind: inclusive, as the
# program pays them (the key-state reads through the seam included), and the
# heap allocations per sample, gesture and tick. Instruction counts, not
# times, so that the figures repeat from run to run on the same build.
#
#   bash bench/instructions.sh        builds the native preset's benchmark first
#
# Not part of the test command: it measures, it does not judge.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
# shellcheck source=scripts/lib/log.sh
source "$root/scripts/lib/log.sh"
log_as '[instructions]'

for tool in valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { say "$tool is missing (Debian package valgrind)"; exit 1; }
done

build=$root/build/native
say "building the benchmark (preset native)"
{
  [[ -f $build/CMakeCache.txt ]] || (cd "$root" && cmake --preset native)
  cmake --build "$build" --target orbiton_bench -j "${ORBITON_JOBS:-3}"
} >/dev/null || { say "the build failed"; exit 1; }
bench=$build/bench/orbiton_bench
[[ -x $bench ]] || { say "no $bench: is Google Benchmark installed (libbenchmark-dev)?"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orbiton-instructions.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# measure NAME: runs benchmark NAME alone under callgrind, a fixed number of
# iterations; leaves the annotated call tree in $work/NAME.tree and the
# benchmark's own output in $work/NAME.out.
measure() {
  local name=$1 file=${1//\//_}
  nice valgrind --tool=callgrind --callgrind-out-file="$work/$file.cg" \
    "$bench" --fixed-iterations --benchmark_filter="^$name(/iterations:[0-9]+)?\$" >"$work/$file.out" 2>"$work/$file.err" ||
    { say "callgrind failed on $name:"; cat "$work/$file.err" >&2; return 1; }
  callgrind_annotate --inclusive=yes --tree=caller "$work/$file.cg" >"$work/$file.tree" 2>/dev/null
}

# inclusive NAME CALLER CALLEE: "instructions calls" of CALLEE, inclusive,
# counted over its calls from CALLER in the run of benchmark NAME.
inclusive() {
  local file=${1//\//_}
  awk -v caller="$2" -v callee="$3" '
    /^$/ { n = 0; next }
    /^ *[0-9,]+ +\( *[0-9.]+%\) +</ { lines[++n] = $0; next }
    /^ *[0-9,]+ +\( *[0-9.]+%\) +\*/ && index($0, callee) {
      for (i = 1; i <= n; i++) {
        if (!index(lines[i], caller)) continue
        split(lines[i], f, " ")
        ir = f[1]; gsub(",", "", ir)
        match(lines[i], /\(([0-9,]+)x\)/)
        calls = substr(lines[i], RSTART + 1, RLENGTH - 3); gsub(",", "", calls)
        print ir, calls
        exit
      }
    }' "$work/$file.tree"
}

# allocations NAME COUNTER: the benchmark's own count of heap allocations.
allocations() {
  local file=${1//\//_}
  grep -o "$2=[^ ]*" "$work/$file.out" | head -n 1 | cut -d= -f2
}

# row WHAT NAME CALLER CALLEE [PER] [COUNTER]: one line of the table; PER
# calls of CALLEE make one unit (default 1).
row() {
  local what=$1 name=$2 caller=$3 callee=$4 per=${5:-1} counter=${6:-} ir calls allocs
  read -r ir calls < <(inclusive "$name" "$caller" "$callee")
  if [[ -z ${ir:-} || -z ${calls:-} || $calls == 0 ]]; then
    say "no calls of $callee from $caller in $name"
    return 1
  fi
  allocs=-
  [[ -n $counter ]] && allocs=$(allocations "$name" "$counter")
  awk -v w="$what" -v ir="$ir" -v c="$calls" -v per="$per" -v a="${allocs:--}" 'BEGIN {
      printf "%-56s %10.1f %12d %8s\n", w, ir * per / c, c / per, a
    }'
}

status=0
for name in BM_TrackerSample BM_TrackerStillSample BM_AcceptedGesture BM_AppTick/circling/visible \
  BM_AppTick/circling/minimised BM_AppTick/still/visible BM_AppTick/still/minimised \
  BM_AppTick/circling/visible/trace BM_AppTick/circling/visible/NoMenu \
  BM_AppTick/circling/visible/MonitorZones BM_AppTick/circling/visible/FullScreenPause BM_MenuGuardTick/held BM_MenuGuardTick/looking \
  BM_TipTick/circling BM_TipTick/still BM_AppTick/still/minimised/FullScreenPause \
  BM_AppTick/still/minimised/MonitorZones; do
  say "callgrind: $name"
  measure "$name" || exit 1
done

printf '%-56s %10s %12s %8s\n' "" instructions "over" allocs
row "tracker sample, circling trace (CircleTracker::onSample)" BM_TrackerSample BM_TrackerSample \
  CircleTracker::onSample 1 allocs_per_sample || status=1
row "tracker sample, cursor still" BM_TrackerStillSample BM_TrackerStillSample \
  CircleTracker::onSample 1 allocs_per_sample || status=1
row "accepted gesture (acceptGesture)" BM_AcceptedGesture AcceptingSink::onGesture \
  acceptGesture 1 allocs_per_gesture || status=1
row "accepted gesture, whole: 13 samples and acceptance" BM_AcceptedGesture BM_AcceptedGesture \
  CircleTracker::onSample 13 allocs_per_gesture || status=1
for c in circling/visible circling/minimised still/visible still/minimised; do
  row "tick (panelProc WM_TIMER), ${c%/*}, panel ${c#*/}" "BM_AppTick/$c" BM_AppTick panelProc 1 \
    allocs_per_tick || status=1
done
# (the Tip on: its own rows below, over a host that answers its window calls quietly)
for o in trace NoMenu MonitorZones FullScreenPause; do
  row "tick, circling, panel visible, $o on" "BM_AppTick/circling/visible/$o" BM_AppTick panelProc 1 \
    allocs_per_tick || status=1
done
row "NoMenu guard tick, button held (MenuGuard::onTick)" BM_MenuGuardTick/held BM_MenuGuardTick \
  MenuGuard::onTick 1 allocs_per_tick || status=1
row "NoMenu guard tick, released, no menu" BM_MenuGuardTick/looking BM_MenuGuardTick \
  MenuGuard::onTick 1 allocs_per_tick || status=1
# Tip: the same ticks with the turn-progress tip on, panel minimised.
for c in circling still; do
  row "tick with Tip on, $c, panel minimised" "BM_TipTick/$c" BM_TipTick panelProc 1 allocs_per_tick || status=1
done
for o in FullScreenPause MonitorZones; do
  row "tick, still, panel minimised, $o on" "BM_AppTick/still/minimised/$o" BM_AppTickWithOption panelProc 1 \
    allocs_per_tick || status=1
done
echo "instructions: callgrind's inclusive Ir per unit; over: units counted; allocs: operator new calls per unit"
exit "$status"
