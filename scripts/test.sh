#!/usr/bin/env bash
# Builds every preset and runs every test: the native unit tests, the same
# tests under AddressSanitizer and UBSan, shellcheck over every script, the
# fuzz targets for about 20 s each (scripts/fuzz.sh), then the real
# orbiton.exe end to end under Wine, and what a tick of it asks of the
# system against the reference (bench/requests.sh). Installs what is
# missing first.
#
#   scripts/test.sh            everything
#   scripts/test.sh --native   the native unit tests only (plain and sanitized)
#
# ORBITON_JOBS sets the number of parallel build jobs (default: one per
# processor). Ends with one line "N passed, N failed" over every check, and
# exits non-zero when anything failed or nothing ran.

# No -e: every group of tests runs and is counted, also after another one
# has failed; the summary line and the exit code say how it went.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
cd "$root" || exit 1
jobs=${ORBITON_JOBS:-$(nproc 2>/dev/null || echo 2)}
# shellcheck source=scripts/lib/log.sh
source "$root/scripts/lib/log.sh"
log_as $'\n==' stdout # a heading: a blank line, then "== WHAT"

native_only=0
[[ ${1:-} == --native ]] && native_only=1

passed=0 failed=0
results=() times=()
# result WHAT PASSED FAILED: adds a group's counts to the summary.
result() {
  results+=("$1: $2 passed, $3 failed")
  passed=$((passed + $2)) failed=$((failed + $3))
}
# timed WHAT COMMAND...: runs the command and notes its wall time.
timed() {
  local what=$1 start=$SECONDS rc
  shift
  "$@"
  rc=$?
  times+=("$what $((SECONDS - start)) s")
  return "$rc"
}
summary() {
  say "summary"
  local line all=
  for line in "${results[@]}"; do echo "$line"; done
  for line in "${times[@]}"; do all+=${all:+, }$line; done
  echo "wall times: $all (whole run $SECONDS s)"
  echo "$passed passed, $failed failed"
}

log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT

say "installing what is missing (Debian packages)"
if ! timed install bash scripts/install-deps.sh; then
  result "installation" 0 1
  summary
  exit 1
fi

presets=(native native-asan)
((native_only)) || presets+=(win32 win64)
declare -A built
build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}
for p in "${presets[@]}"; do
  say "configuring and building preset $p"
  if timed "build $p" build "$p"; then
    built[$p]=1
  else
    built[$p]=0
    result "build of preset $p" 0 1
  fi
done

# unit_tests PRESET WHAT: runs the preset's ctest and counts its tests.
unit_tests() {
  local preset=$1 what=$2 rc total failures
  ((built[$preset])) || return 1
  say "$what"
  timed "$preset tests" ctest --preset "$preset" -j "$jobs" >"$log" 2>&1
  rc=$?
  grep -vE '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|Start +[0-9]+: )' "$log"
  # "100% tests passed, 0 tests failed out of 72"
  total=$(sed -nE 's/.*tests failed out of ([0-9]+).*/\1/p' "$log" | tail -n 1)
  failures=$(sed -nE 's/.* ([0-9]+) tests failed out of.*/\1/p' "$log" | tail -n 1)
  total=${total:-0} failures=${failures:-0}
  # No test found, or ctest failing without naming a test, is a failure too.
  ((rc == 0 && total > 0)) || ((failures > 0)) || failures=1
  result "$what" "$((total - failures))" "$failures"
}
unit_tests native "native unit tests"
unit_tests native-asan "unit tests under ASan and UBSan"

if ((!native_only)); then
  say "shellcheck over every script"
  # Every shell script of the project: *.sh, and the CI entry.
  mapfile -t scripts < <(find . -path ./build -prune -o -path ./.git -prune -o \
    -type f \( -name '*.sh' -o -path ./.ci/run \) -print | sort)
  # Each script is checked with the helpers it sources, so the checks add up
  # to a minute on one processor: the scripts go to one shellcheck per job,
  # dealt out in turn (the scenarios, the costly ones, lie together in the
  # sorted list), and each one's findings are printed whole, in turn.
  shellcheck_all() {
    local dir i k rc=0 group pids=()
    dir=$(mktemp -d) || return 1
    for ((i = 0; i < jobs && i < ${#scripts[@]}; i++)); do
      group=()
      for ((k = i; k < ${#scripts[@]}; k += jobs)); do group+=("${scripts[k]}"); done
      shellcheck "${group[@]}" >"$dir/$i" 2>&1 &
      pids+=($!)
    done
    for i in "${!pids[@]}"; do
      wait "${pids[i]}" || rc=1
      cat "$dir/$i"
    done
    rm -rf "$dir"
    return "$rc"
  }
  if timed shellcheck shellcheck_all; then
    echo "shellcheck: ${#scripts[@]} scripts clean"
    result "shellcheck of ${#scripts[@]} scripts" 1 0
  else
    result "shellcheck of ${#scripts[@]} scripts" 0 1
  fi

  # The short form: every seed replayed (libFuzzer runs the whole corpus
  # before it explores, whatever the time), then a short search. 20 s each
  # is the 120 processor-seconds that four targets had at 30 s, the same
  # search for each target on any machine; the targets run $jobs at once.
  # Five of the six find their last new edge within 18 s; the long form
  # is scripts/fuzz.sh without --seconds.
  say "fuzzing: every target for about 20 s, $jobs at once"
  start=$SECONDS
  ORBITON_JOBS=$jobs bash scripts/fuzz.sh --seconds 20 2>&1 | tee "$log"
  fuzz=${PIPESTATUS[0]}
  times+=("fuzzing $((SECONDS - start)) s")
  # "fuzzing: 4 targets, 4 clean, 0 with findings"
  read -r fuzz_targets fuzz_clean fuzz_dirty < <(sed -nE \
    's/^fuzzing: ([0-9]+) targets, ([0-9]+) clean, ([0-9]+) with findings.*/\1 \2 \3/p' "$log" | tail -n 1)
  fuzz_targets=${fuzz_targets:-0} fuzz_clean=${fuzz_clean:-0} fuzz_dirty=${fuzz_dirty:-0}
  # A failure without a finding named, or no target at all, counts too.
  ((fuzz == 0 && fuzz_targets > 0 || fuzz_dirty > 0)) || fuzz_dirty=$((fuzz_dirty + 1))
  result "fuzzing: $fuzz_targets targets" "$fuzz_clean" "$fuzz_dirty"

  # --- the release package; the end-to-end tests run from it ---------------
  # Unpacked where a user might put it, in a path with spaces and Japanese.
  e2e_programs=(ORBITON_EXE="$root/build/win32/orbiton.exe")
  e2e_where="build/win32"
  say "the release package"
  package_dir=$(mktemp -d) || exit 1
  trap 'rm -rf "$log" "$package_dir"' EXIT
  unpacked="$package_dir/オービトン テスト/orbiton $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt 2>/dev/null)"
  timed package bash scripts/check-package.sh "$unpacked" >"$log" 2>&1
  package=$?
  cat "$log"
  read -r package_passed _ package_failed _ < <(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  package_passed=${package_passed:-0} package_failed=${package_failed:-0}
  ((package == 0 || package_failed > 0)) || package_failed=$((package_failed + 1)) # a broken check counts
  result "release package" "$package_passed" "$package_failed"
  if [[ -f $unpacked/orbiton.exe ]]; then
    e2e_programs=(ORBITON_EXE="$unpacked/orbiton.exe" ORBITON_EXE64="$unpacked/orbiton64.exe"
      ORBICTL_EXE="$unpacked/orbictl.exe" ORBICTL_EXE64="$unpacked/orbictl64.exe")
    e2e_where=$unpacked
  fi
  # ---------------------------------------------------------------------------

  if ((built[win32])); then
    say "end-to-end tests under Wine, the programs from $e2e_where"
    # The 32-bit prefix the scenarios start from is kept for
    # bench/requests.sh, which starts from a copy of it.
    templates=$(mktemp -d) || exit 1
    trap 'rm -rf "$log" "$package_dir" "$templates"' EXIT
    export E2E_TEMPLATE=${E2E_TEMPLATE:-$templates/prefix}
    start=$SECONDS
    env "${e2e_programs[@]}" bash tests/e2e/run.sh 2>&1 | tee "$log"
    e2e=${PIPESTATUS[0]}
    times+=("e2e $((SECONDS - start)) s")
    read -r e2e_passed _ e2e_failed _ < <(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
    e2e_passed=${e2e_passed:-0} e2e_failed=${e2e_failed:-0}
    ((e2e == 0 || e2e_failed > 0)) || e2e_failed=$((e2e_failed + 1)) # a broken scenario counts
    # "drawings: 107 drawn, 3 disturbed, 0 redrawn": how many circles had to be drawn again.
    drawings=$(grep -E '^drawings: [0-9]+ drawn' "$log" | tail -n 1)
    result "end-to-end checks${drawings:+ ($drawings)}" "$e2e_passed" "$e2e_failed"

    # One group: orbiton.exe asks no more of the system per tick than the
    # reference (exit 0); 3 says that this machine cannot count system calls.
    say "wineserver requests and system calls per tick against the reference (bench/requests.sh)"
    start=$SECONDS
    BENCH_TEMPLATE=$E2E_TEMPLATE bash bench/requests.sh 2>&1 | tee "$log"
    requests=${PIPESTATUS[0]}
    times+=("requests $((SECONDS - start)) s")
    if ((requests == 3)); then
      results+=("requests per tick: not run, $(tail -n 1 "$log")")
    elif ((requests == 0)); then
      result "requests per tick against the reference" 1 0
    else
      result "requests per tick against the reference" 0 1
    fi
  fi
fi

summary
((failed == 0 && passed > 0))
