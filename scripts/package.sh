#!/usr/bin/env bash
# Builds the release package dist/orbiton-VERSION.zip: both Windows builds of
# the program and of orbictl, and the user guide in English and Japanese.
#
#   scripts/package.sh
#
# VERSION is the project's version as CMake has it. The package is the same
# bytes on every run from the same commit, on any machine: the executables
# carry the commit time as their link time (SOURCE_DATE_EPOCH, which the
# mingw linker honours), and every file in the zip has that time, a fixed
# mode and a fixed place in the listing. ORBITON_JOBS sets the number of
# parallel build jobs, as for scripts/test.sh. Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${ORBITON_JOBS:-$(nproc 2>/dev/null || echo 2)}
# shellcheck source=scripts/lib/log.sh
source "$root/scripts/lib/log.sh"
log_as 'package:'

bash scripts/install-deps.sh >&2

# The commit's time unless the caller fixes another one; outside a git
# checkout, a fixed date (zip cannot store times before 1980).
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=946684800
fi
export SOURCE_DATE_EPOCH
# zip stores local times: in UTC the stored time is the same everywhere.
export TZ=UTC

for preset in win32 win64; do
  say "building preset $preset"
  cmake --preset "$preset" >/dev/null
  # Linked again, so that an executable built earlier without the fixed
  # time does not make this package differ from one of a fresh checkout.
  rm -f "build/$preset/orbiton.exe" "build/$preset/orbictl.exe"
  cmake --build --preset "$preset" -j "$jobs" --target orbiton orbictl >/dev/null
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt)
if [[ ! $version =~ ^[0-9]+(\.[0-9]+)*$ ]]; then
  say "no project version in build/win32/CMakeCache.txt"
  exit 1
fi

stage=build/package/orbiton-$version
rm -rf "$stage"
mkdir -p "$stage" dist
cp build/win32/orbiton.exe "$stage/orbiton.exe"
cp build/win64/orbiton.exe "$stage/orbiton64.exe"
cp build/win32/orbictl.exe "$stage/orbictl.exe"
cp build/win64/orbictl.exe "$stage/orbictl64.exe"

# guide SOURCE TARGET: the guide with the version filled in, for Notepad:
# CRLF line ends, and the UTF-8 byte order mark in front, by which Notepad
# knows the encoding whatever the system's code page is (the English guide
# too quotes the Japanese texts of the dialogs).
guide() {
  {
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$1"
  } >"$2"
}
guide docs/guide_en.txt "$stage/README-en.txt"
guide docs/guide_ja.txt "$stage/README-ja.txt"

# The listing's order: by name, as Explorer shows it.
files=(README-en.txt README-ja.txt orbictl.exe orbictl64.exe orbiton.exe orbiton64.exe)
chmod 0755 "$stage"/*.exe
chmod 0644 "$stage"/*.txt
touch -d "@$SOURCE_DATE_EPOCH" "${files[@]/#/$stage/}"

zipfile=dist/orbiton-$version.zip
rm -f "$zipfile" "$zipfile.tmp"
# -X: no uid, gid or extra time fields; -D: no directory entries.
(cd "$stage" && zip -q -X -D -9 "$root/$zipfile.tmp" "${files[@]}")
mv "$zipfile.tmp" "$zipfile"
say "$zipfile: $(stat -c %s "$zipfile") bytes, sha256 $(sha256sum "$zipfile" | cut -d' ' -f1)"
echo "$root/$zipfile"
