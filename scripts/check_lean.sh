#!/usr/bin/env bash
# Fails when a Windows executable has grown past its size limit, or when its
# link map shows a part of the runtime that the program is built to do
# without: the exception machinery, iostream, or a printf.
#
#   bash scripts/check_lean.sh EXE MAP LIMIT_BYTES
#
# The build runs it after linking orbiton.exe. The map lists every archive
# member the linker took and the symbol that brought it, and every symbol
# placed in the image, so a failure names the culprit. One thing is allowed:
# the runtime's own start-up error reports (merr.o, pseudo-reloc.o) write to
# stderr through msvcrt's fprintf and vfprintf, imported from the DLL as in
# every program this toolchain links, with no formatter in the image.
set -uo pipefail
if (($# != 3)) || ! [[ $3 =~ ^[0-9]+$ ]]; then
  echo "usage: check_lean.sh EXE MAP LIMIT_BYTES" >&2
  exit 2
fi
exe=$1 map=$2 limit=$3
name=${exe##*/}
if [[ ! -f $exe || ! -s $map ]]; then
  echo "check_lean: $exe or its link map $map is missing" >&2
  exit 1
fi

problems=()
size=$(stat -c %s "$exe") || exit 1
((size <= limit)) || problems+=("$size bytes, over the limit of $limit")

# The map without its list of discarded input, which is not in the image.
placed=$(awk '/^Discarded input sections/ { skip = 1 } /^(Memory Configuration|Linker script and memory map)/ { skip = 0 } !skip' "$map")
[[ -n $placed ]] || problems+=("the link map $map is empty")

exceptions='__cxa_throw|__cxa_begin_catch|__cxa_allocate_exception|__cxa_demangle|__gxx_personality|_Unwind_[A-Za-z]|[(/-](eh_[a-z_]+|unwind-[a-z0-9-]+|functexcept|cp-demangle)\.o\)'
iostream='ios_init\.o|ios_base|_ZSt4cout|_ZSt4cerr|basic_ostream|basic_istream|_ZNSo|_ZNSi'
printf='(^|[^A-Za-z0-9])_*(imp_+)?_*(mingw_)?v?(s|sn|f|as)?printf(_lite)?([^A-Za-z0-9_]|$)|pformat'
# The start-up reports' import stubs: the line naming why each was taken
# and the stub's own symbols.
startup_printf='libmingw32_a-(merr|pseudo-reloc)\.o\) \(v?fprintf\)$|^ +0x[0-9a-f]+ +_*(imp_+)?_*v?fprintf$'

while IFS= read -r line; do problems+=("exception machinery: ${line#"${line%%[! ]*}"}"); done < <(grep -E -- "$exceptions" <<<"$placed")
while IFS= read -r line; do problems+=("iostream: ${line#"${line%%[! ]*}"}"); done < <(grep -E -- "$iostream" <<<"$placed")
while IFS= read -r line; do problems+=("printf: ${line#"${line%%[! ]*}"}"); done < <(grep -E -- "$printf" <<<"$placed" | grep -vE -- "$startup_printf")

if ((${#problems[@]})); then
  echo "$name is not lean:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "$name: $size bytes (limit $limit); no exception machinery, iostream or printf in its link map"
