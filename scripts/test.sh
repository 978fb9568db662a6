#!/usr/bin/env bash
# Builds every preset and runs every test: the native unit tests, then the
# real orbiton.exe end to end under Wine. Installs what is missing first.
#
#   scripts/test.sh            everything
#   scripts/test.sh --native   the native unit tests only
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
say() { printf '\n== %s\n' "$*"; }

native_only=0
[[ ${1:-} == --native ]] && native_only=1

say "installing what is missing (Debian packages)"
bash scripts/install-deps.sh || exit 1

presets=(native)
((native_only)) || presets+=(win32 win64)
for p in "${presets[@]}"; do
  say "configuring and building preset $p"
  cmake --preset "$p" >/dev/null || exit 1
  cmake --build --preset "$p" -j "$jobs" || exit 1
done

say "native unit tests"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --preset native -j "$jobs" >"$log" 2>&1
unit=$?
grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$log"
# "100% tests passed, 0 tests failed out of 72"
unit_total=$(sed -nE 's/.*tests failed out of ([0-9]+).*/\1/p' "$log" | tail -n 1)
unit_failed=$(sed -nE 's/.* ([0-9]+) tests failed out of.*/\1/p' "$log" | tail -n 1)
unit_total=${unit_total:-0} unit_failed=${unit_failed:-0}

e2e=0 e2e_passed=0 e2e_failed=0
if ((!native_only)); then
  say "end-to-end tests under Wine"
  ORBITON_EXE="$root/build/win32/orbiton.exe" bash tests/e2e/run.sh 2>&1 | tee "$log"
  e2e=${PIPESTATUS[0]}
  read -r e2e_passed _ e2e_failed _ < <(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  e2e_passed=${e2e_passed:-0} e2e_failed=${e2e_failed:-0}
  ((e2e == 0 || e2e_failed > 0)) || e2e_failed=$((e2e_failed + 1))  # a broken scenario counts
fi

say "summary"
echo "native unit tests: $((unit_total - unit_failed)) passed, $unit_failed failed"
((native_only)) || echo "end-to-end checks: $e2e_passed passed, $e2e_failed failed"
((unit == 0 && unit_total > 0)) || ((unit_failed > 0)) || unit_failed=1
echo "$((unit_total - unit_failed + e2e_passed)) passed, $((unit_failed + e2e_failed)) failed"
((unit == 0 && e2e == 0))
