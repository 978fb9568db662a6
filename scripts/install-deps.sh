#!/usr/bin/env bash
# Installs what building ORBITON and running its tests needs on Debian 12:
# the mingw-w64 cross compilers, 32-bit Wine, an X server to run it in,
# xdotool, the native tool chain for unit tests and benchmarks, clang
# with libFuzzer for the fuzz targets, and perf for bench/requests.sh.
# Safe to run again: when every package is already installed it touches
# nothing and returns at once.
#
# Every program that the scripts, CMake and the tests run comes from this
# list, or from the packages that every Debian system has (coreutils, tar,
# grep, sed, mawk, findutils, diffutils, libc-bin for iconv and localedef,
# apt, dpkg). scripts/check-bare-machine.sh proves it on a minimal root.
set -euo pipefail

packages=(
  g++-mingw-w64-i686 g++-mingw-w64-x86-64          # orbiton.exe, probe, marker
  wine wine32:i386 wine64                          # running them
  xvfb xdotool imagemagick fonts-ipafont-gothic fonts-wine locales
  cmake make g++ googletest libgtest-dev libbenchmark-dev valgrind
  python3                                          # tools/make_art.py
  shellcheck                                       # scripts/test.sh checks every script
  zip unzip                                        # scripts/package.sh, and its check
  clang-14 libclang-rt-14-dev                      # the fuzz targets: clang and libFuzzer
  linux-perf                                       # bench/requests.sh counts system calls
)

# shellcheck source=scripts/lib/log.sh
source "$(dirname "$0")/lib/log.sh"
log_as 'install-deps:' stdout

installed() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) || return 1
  [[ $status == ii* ]]
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  say "all ${#packages[@]} packages already installed; nothing to do"
  exit 0
fi

say "missing: ${missing[*]}"

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  say "not root and no sudo: cannot install" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  say "adding the i386 architecture (needed by wine32)"
  "${as_root[@]}" dpkg --add-architecture i386
fi

say "apt-get update"
"${as_root[@]}" apt-get update
say "apt-get install ${missing[*]}"
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

still=()
for p in "${missing[@]}"; do
  installed "$p" || still+=("$p")
done
if ((${#still[@]})); then
  say "still missing after install: ${still[*]}" >&2
  exit 1
fi
say "done"
