# shellcheck shell=bash
# Sourced by the Wine benchmarks (tick_cost.sh, requests.sh, startup_cost.sh): builds
# orbiton.exe and the reference with one more helper program, and puts the
# three into C:\bench of a fresh Wine prefix on a private Xvfb, with
# installed settings without first-run presets (every slot runs nothing, so
# circling costs recognition but starts no program). Everything is removed
# again on exit; a script with more to stop defines bench_stop_extra.
#
#   bench_prepare NAME HELPER_TARGET HELPER_EXE
#     NAME          the script's name, for its messages and its work folder
#     HELPER_TARGET the CMake target of the helper program
#     HELPER_EXE    its path under build/win32
# Sets work (the work folder) and build (build/win32). Honours BENCH_ORBITON
# (another build of the program to measure).

# root, the project's top folder, is set by the sourcing script.
# shellcheck source=scripts/wine-env.sh disable=SC2154
source "$root/scripts/wine-env.sh"

log_as '[bench]'

bench_stop_extra() { :; }
bench_cleanup() {
  bench_stop_extra
  orbiton_stop_wine "$work/prefix"
  orbiton_stop_xvfb
  rm -rf "$work"
}

bench_prepare() {
  bench_name=$1
  log_as "[$bench_name]"
  local target=$2 helper=$3
  build=$root/build/win32
  say "building orbiton.exe, tick_reference.exe and ${helper##*/} (preset win32)"
  {
    [[ -f $build/CMakeCache.txt ]] || (cd "$root" && cmake --preset win32)
    cmake --build "$build" --target orbiton tick_reference "$target"
  } >/dev/null || { say "the build failed"; return 1; }

  work=$(mktemp -d "${TMPDIR:-/tmp}/orbiton-$bench_name.XXXXXX") || return 1
  trap bench_cleanup EXIT
  trap 'exit 130' INT TERM

  orbiton_wine_locale "$root/build/e2e" || return 1
  orbiton_start_xvfb || return 1
  say "preparing a Wine prefix"
  orbiton_make_prefix "$work/prefix" || return 1
  mkdir -p "$work/prefix/drive_c/bench"
  cp "${BENCH_ORBITON:-$build/orbiton.exe}" "$work/prefix/drive_c/bench/orbiton.exe" || return 1
  cp "$build/bench/tick_reference.exe" "$build/$helper" "$work/prefix/drive_c/bench/" || return 1
  wine reg add 'HKCU\Software\ORBITON\ORBITON' /v iniset /d 1 /f >/dev/null 2>&1
  return 0
}
