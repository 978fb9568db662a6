#!/usr/bin/env bash
# Runs end-to-end scenarios, by default every tests/e2e/*.sh but the
# helpers, side by side, and adds up their summaries. Each scenario has its
# own X server and its own prefixes, made cheaply from templates that are
# prepared once here. Every scenario's output is printed whole, in the
# order of the list, as soon as it and those before it have ended.
# Exits 0 only when every scenario reported and none failed.
#
#   tests/e2e/run.sh [SCENARIO.sh ...]
#
# E2E_JOBS: how many scenarios run at a time (default: one per two
# processors, at least two per processor up to 6, at most 8).
set -u # no -e: every scenario runs and is summed up, also after one has failed
here=$(cd "$(dirname "$0")" && pwd) || exit 1

if (($#)); then
  scenarios=("$@")
else
  scenarios=()
  for f in "$here"/*.sh; do
    case ${f##*/} in lib.sh | run.sh) ;; *) scenarios+=("$f") ;; esac
  done
fi

# A scenario mostly waits: for the program's ticks, a drawing's 20 ms
# steps, a settling second; the pointer and the X server run under a
# real-time policy (lib.sh). On two processors, 31 scenarios with 143
# drawings took 367 to 391 s two at a time (3 drawings disturbed), 187 to
# 217 s four at a time (1 to 6 disturbed), 144 to 167 s six at a time (4
# to 16 disturbed): four keeps the disturbed drawings near two's count.
cpus=$(nproc 2>/dev/null || echo 2)
jobs=${E2E_JOBS:-$((cpus / 2))}
least=$((2 * cpus < 6 ? 2 * cpus : 6))
((${E2E_JOBS:-0} > 0 || jobs >= least)) || jobs=$least
((${E2E_JOBS:-0} > 0 || jobs <= 8)) || jobs=8

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbiton-e2e-run.XXXXXX") || exit 1
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export E2E_TEMPLATE=${E2E_TEMPLATE:-$scratch/prefix}
export E2E_TEMPLATE64=${E2E_TEMPLATE64:-$scratch/prefix64}

# The tools, the locale and both templates, once for all.
started=$SECONDS
echo "=== preparing: the tools, the locale, the 32- and 64-bit prefixes"
# shellcheck disable=SC2016 # expanded by the shell that sources lib.sh
if ! bash -c 'source "$1/lib.sh" && e2e_prepare win64' prepare "$here"; then
  echo "broken: preparing the scenarios failed"
  echo "0 passed, 1 failed"
  exit 1
fi
export E2E_PREPARED=1
echo "=== prepared in $((SECONDS - started)) s; ${#scenarios[@]} scenarios, $jobs at a time"

# Scenario i writes $scratch/i.out and, when it has ended, $scratch/i.rc.
run_one() {
  local i=$1 s=${scenarios[$1]} start=$SECONDS
  bash "$s" >"$scratch/$i.out" 2>&1
  local rc=$?
  echo "$((SECONDS - start))" >"$scratch/$i.time"
  echo "$rc" >"$scratch/$i.rc"
}

passed=0 failed=0 drawn=0 disturbed=0 redrawn=0 broken=() times=()
# report I: prints scenario I whole and adds it up.
report() {
  local i=$1 s=${scenarios[$1]} rc summary p f d
  rc=$(<"$scratch/$i.rc")
  echo "=== ${s##*/} ($(<"$scratch/$i.time") s)"
  cat "$scratch/$i.out"
  times+=("${s##*/} $(<"$scratch/$i.time")")
  d=$(sed -nE 's/^drawings: ([0-9]+) drawn, ([0-9]+) disturbed, ([0-9]+) redrawn$/\1 \2 \3/p' \
    "$scratch/$i.out" | tail -n 1)
  if [[ -n $d ]]; then
    read -r a b c <<<"$d"
    drawn=$((drawn + a)) disturbed=$((disturbed + b)) redrawn=$((redrawn + c))
  fi
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$scratch/$i.out" | tail -n 1)
  if [[ -z $summary ]]; then
    broken+=("${s##*/} (exit $rc, no summary)")
    return
  fi
  read -r p _ f _ <<<"$summary"
  passed=$((passed + p)) failed=$((failed + f))
  ((rc == 0)) || [[ $f != 0 ]] || broken+=("${s##*/} (exit $rc)")
}

# The longest scenarios start first, so that the run ends with short ones
# (longest first as measured on 2 processors, 2 at a time, where the
# order counts most; the others follow in list order). The output keeps
# the list's order.
slow_first=" panel_circles.sh pause.sh trace.sh gestures.sh locale_en_us.sh panel.sh actions.sh orbictl.sh settings_file.sh setup_general.sh setup_assign.sh options.sh full_screen.sh no_menu.sh portable.sh english.sh help.sh "
order=()
for ((i = 0; i < ${#scenarios[@]}; i++)); do
  [[ $slow_first == *" ${scenarios[i]##*/} "* ]] && order+=("$i")
done
for ((i = 0; i < ${#scenarios[@]}; i++)); do
  [[ $slow_first == *" ${scenarios[i]##*/} "* ]] || order+=("$i")
done

started_count=0 shown=0 running=0
while ((shown < ${#scenarios[@]})); do
  while ((running < jobs && started_count < ${#order[@]})); do
    run_one "${order[started_count]}" &
    pids+=($!)
    started_count=$((started_count + 1)) running=$((running + 1))
  done
  # Print every finished scenario whose predecessors in the list are printed.
  while ((shown < ${#scenarios[@]})) && [[ -f $scratch/$shown.rc ]]; do
    report "$shown"
    shown=$((shown + 1))
  done
  # Count the ones still running.
  running=0
  for ((i = 0; i < started_count; i++)); do
    [[ -f $scratch/${order[i]}.rc ]] || running=$((running + 1))
  done
  ((shown < ${#scenarios[@]})) && sleep 0.5
done
pids=()

echo "=== scenario wall times (s): ${times[*]}"
echo "e2e wall time: $((SECONDS - started)) s with $jobs at a time"
echo "drawings: $drawn drawn, $disturbed disturbed, $redrawn redrawn"
for b in "${broken[@]}"; do echo "broken: $b"; done
echo "$passed passed, $failed failed"
((failed == 0 && ${#broken[@]} == 0))
