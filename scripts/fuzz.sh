#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang with ASan and UBSan) and
# runs each of them, up to ORBITON_JOBS targets at once (default 3).
#
#   scripts/fuzz.sh [N] [TARGET...]          every target (or those named) for N executions
#                                            (default 10000000), at low priority
#   scripts/fuzz.sh --seconds S [TARGET...]  about S seconds each (the short form for CI)
#
# The targets: settings_load, slot_text, tracker, trace_parse, reg_file, ini_registry.
# Each target grows its corpus in build/fuzz/corpus/<target>, starting from
# the seeds in fuzz/seeds/<target>; a finding (an invariant broken, a
# sanitizer report, a crash, a leak, an input slower than 10 s or one using
# more than 2 GB) ends that target's run and is kept in
# build/fuzz/findings/<target>/. The logs go to build/fuzz/logs/<form>/, one
# folder per form of run, so a short run beside a long one keeps apart.
# Prints executions, time and findings per target, and last the line
# "fuzzing: N targets, N clean, N with findings"; exits non-zero when any
# target has a finding or did not run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
cd "$root" || exit 1

jobs=${ORBITON_JOBS:-3}
usage() {
  echo "usage: scripts/fuzz.sh [N] [TARGET...] | --seconds S [TARGET...]; targets: ${all[*]}" >&2
  exit 2
}
all=(settings_load slot_text tracker trace_parse reg_file ini_registry)
runs=10000000 seconds=
if [[ ${1:-} == --seconds ]]; then
  [[ ${2:-} =~ ^[0-9]+$ ]] || usage
  seconds=$2
  shift 2
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
for name in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $name "* ]] || usage
done

bin=build/fuzz/fuzz
if [[ -n $seconds ]]; then
  form="$seconds seconds" logs=build/fuzz/logs/seconds-$seconds
else
  form="$runs executions" logs=build/fuzz/logs/runs-$runs
fi
# shellcheck source=scripts/lib/log.sh
source "$root/scripts/lib/log.sh"
log_as 'fuzz:' stdout

say "building preset fuzz (log in build/fuzz-build.log)"
mkdir -p build
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "$jobs"; } >build/fuzz-build.log 2>&1; then
  tail -n 30 build/fuzz-build.log
  echo "fuzzing: ${#targets[@]} targets, 0 clean, ${#targets[@]} with findings (the build failed)"
  exit 1
fi

# run_target NAME: one libFuzzer run; its log, and a status line in the log's .result.
run_target() {
  local name=$1 corpus=build/fuzz/corpus/$1 findings=build/fuzz/findings/$1
  local log=$logs/$1.log start=$SECONDS limit rc
  mkdir -p "$corpus" "$findings" "$logs"
  if [[ -n $seconds ]]; then
    limit=(-max_total_time="$seconds")
  else
    limit=(-runs="$runs")
  fi
  # A reproduction shows the allocation stacks in full; a long run keeps them short.
  ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=2} \
    nice -n "$([[ -n $seconds ]] && echo 0 || echo 10)" \
    "$bin/fuzz_$name" "${limit[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/seeds/$name" >"$log" 2>&1
  rc=$?
  echo "$rc $((SECONDS - start))" >"$log.result"
}

for name in "${targets[@]}"; do
  # Findings of earlier runs stay until looked at; count this run's alone.
  mkdir -p "$logs"
  find "build/fuzz/findings/$name" -type f 2>/dev/null | sort >"$logs/$name.findings-before" ||
    : >"$logs/$name.findings-before"
done

say "running ${#targets[@]} targets, $jobs at once, $form each"
running=0
for name in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  rm -f "$logs/$name.log.result"
  run_target "$name" &
  running=$((running + 1))
done
wait

clean=0 dirty=0
for name in "${targets[@]}"; do
  log=$logs/$name.log
  read -r rc took <"$log.result" 2>/dev/null || { rc=missing took=0; }
  executions=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
  mapfile -t new < <(comm -13 "$logs/$name.findings-before" \
    <(find "build/fuzz/findings/$name" -type f 2>/dev/null | sort))
  rm -f "$logs/$name.findings-before"
  printf '%-14s %12s executions in %5s s, %d findings\n' "$name:" "${executions:-?}" "$took" "${#new[@]}"
  if [[ $rc == 0 && ${#new[@]} -eq 0 && -n $executions ]]; then
    clean=$((clean + 1))
  else
    dirty=$((dirty + 1))
    for f in "${new[@]}"; do echo "  finding: $f"; done
    echo "  exit status $rc; the end of $log:"
    grep -E 'invariant broken|^  [^ #]|ERROR|SUMMARY|deadly signal|Test unit written' "$log" | head -n 12 | sed 's/^/    /'
  fi
done
echo "fuzzing: ${#targets[@]} targets, $clean clean, $dirty with findings"
((dirty == 0))
