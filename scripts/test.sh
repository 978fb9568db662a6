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
ctest --preset native -j "$jobs" 2>&1 | tail -n 15
unit=${PIPESTATUS[0]}
e2e=0
if ((!native_only)); then
  say "end-to-end tests under Wine"
  ORBITON_EXE="$root/build/win32/orbiton.exe" bash tests/e2e/run.sh
  e2e=$?
fi

say "summary"
echo "native unit tests: $([[ $unit == 0 ]] && echo passed || echo FAILED)"
((native_only)) || echo "end-to-end tests: $([[ $e2e == 0 ]] && echo passed || echo FAILED)"
((unit == 0 && e2e == 0))
