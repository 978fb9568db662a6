#!/usr/bin/env bash
# Runs end-to-end scenarios, by default every tests/e2e/*.sh but the
# helpers, sharing one prepared Wine prefix, and adds up their summaries.
# Exits 0 only when every scenario reported and none failed.
#
#   tests/e2e/run.sh [SCENARIO.sh ...]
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

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbiton-e2e-run.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
export E2E_TEMPLATE=${E2E_TEMPLATE:-$scratch/prefix}

passed=0 failed=0 broken=()
for s in "${scenarios[@]}"; do
  echo "=== ${s##*/}"
  bash "$s" 2>&1 | tee "$scratch/out"
  rc=${PIPESTATUS[0]}
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$scratch/out" | tail -n 1)
  if [[ -z $summary ]]; then
    broken+=("${s##*/} (exit $rc, no summary)")
    continue
  fi
  read -r p _ f _ <<<"$summary"
  passed=$((passed + p)) failed=$((failed + f))
  ((rc == 0)) || [[ $f != 0 ]] || broken+=("${s##*/} (exit $rc)")
done

for b in "${broken[@]}"; do echo "broken: $b"; done
echo "$passed passed, $failed failed"
((failed == 0 && ${#broken[@]} == 0))
