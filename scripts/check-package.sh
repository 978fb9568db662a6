#!/usr/bin/env bash
# Builds the release package twice and checks it: the same bytes both times,
# exactly the expected files, each executable a PE of its machine and
# subsystem that needs no DLL beyond the system's, and the guides complete
# in both languages with the line ends and encoding Notepad needs. Unpacks
# the package into DEST (made; it must not exist), where the end-to-end
# tests can run it.
#
#   scripts/check-package.sh DEST
#
# Prints PASS and FAIL lines and ends with "N passed, N failed"; exits 0
# only when every check passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
cd "$root" || exit 1
dest=${1:?usage: scripts/check-package.sh DEST}

# pass, fail, check, check_eq and results_finish, as the end-to-end tests count.
# shellcheck source=scripts/lib/results.sh
source "$root/scripts/lib/results.sh"

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

if ! zip=$(bash scripts/package.sh 2>"$scratch/log"); then
  cat "$scratch/log"
  fail "the package builds"
  results_finish
fi
pass "the package builds"
cp "$zip" "$scratch/first.zip" || exit 1
if bash scripts/package.sh >/dev/null 2>"$scratch/log"; then
  if cmp -s "$scratch/first.zip" "$zip"; then
    pass "a second build gives the same bytes"
  else
    fail "a second build gives the same bytes" "$(cmp "$scratch/first.zip" "$zip")"
  fi
else
  cat "$scratch/log"
  fail "the package builds a second time"
fi

expected=(README-en.txt README-ja.txt orbictl.exe orbictl64.exe orbiton.exe orbiton64.exe)
check_eq "it holds exactly the expected files, in order" \
  "$(printf '%s\n' "${expected[@]}")" "$(unzip -Z1 "$zip")"

if [[ -e $dest ]]; then
  fail "unpacking it" "$dest exists already"
  results_finish
fi
if ! { mkdir -p "$dest" && unzip -q "$zip" -d "$dest"; }; then
  fail "unpacking it into $dest"
  results_finish
fi
pass "it unpacks into a folder named '${dest##*/}'"

# exe FILE FORMAT SUBSYSTEM: the machine (objdump's format name), the
# subsystem, and the DLLs the file imports.
system_dlls=' advapi32 comctl32 comdlg32 gdi32 imm32 kernel32 msvcrt ntdll ole32 oleaut32 shell32 shlwapi user32 version winmm '
exe() {
  local file=$dest/$1 format=$2 subsystem=$3 dll others=
  check_eq "$1 is $format" "$format" "$(objdump -f "$file" 2>&1 | sed -n 's/.*file format //p')"
  check_eq "$1 is a $subsystem program" "$subsystem" \
    "$(objdump -p "$file" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*(\(.*\))$/\1/p')"
  while read -r dll; do
    dll=${dll,,}
    [[ $system_dlls == *" ${dll%.dll} "* ]] || others+=" $dll"
  done < <(objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
  check_eq "$1 needs no DLL beyond the system's" "" "$others"
}
exe orbiton.exe pei-i386 "Windows GUI"
exe orbiton64.exe pei-x86-64 "Windows GUI"
exe orbictl.exe pei-i386 "Windows CUI"
exe orbictl64.exe pei-x86-64 "Windows CUI"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt)
# guide FILE HEADING...: UTF-8 with its byte order mark and CRLF on every
# line, the version filled in, the headings each on a line of their own, the
# removal command and the exit codes of orbictl.
guide() {
  local name=$1 file=$dest/$1 text heading missing=
  shift
  check_eq "$name ends every line with CRLF" 0 "$(grep -c $'[^\r]$\\|^$' "$file")"
  text=$(sed '1s/^\xEF\xBB\xBF//' "$file" | tr -d '\r')
  check "$name is titled with version $version" grep -qxF "ORBITON $version" <<<"$text"
  check_eq "$name has no placeholder left" "" "$(grep -n @VERSION@ <<<"$text")"
  for heading; do
    grep -qxF -- "$heading" <<<"$text" || missing+=" '$heading'"
  done
  check_eq "$name has every section" "" "$missing"
  check "$name gives the command that removes the settings" \
    grep -qxF '     reg delete HKCU\Software\ORBITON /f' <<<"$text"
  check_eq "$name begins with the UTF-8 byte order mark" "efbbbf" "$(head -c 3 "$file" | od -An -tx1 | tr -d ' \n')"
  check "$name is valid UTF-8" iconv -f UTF-8 -t UTF-8 "$file" -o /dev/null
  check_eq "$name lists the six exit codes of orbictl" "0 1 2 3 4 5" \
    "$(grep -E '^  [0-9]  ' <<<"$text" | awk '{ print $1 }' | tr '\n' ' ' | sed 's/ $//')"
}
guide README-en.txt "The files" "Starting and ending" "Japanese and English" "Setting a gesture" "Pausing" \
  "orbictl" "Where the settings live" "Removing ORBITON"
guide README-ja.txt "ファイル" "起動と終了" "日本語と英語" "動作の設定" "一時停止" "orbictl" "設定の保存場所" \
  "ORBITON を削除するには"

results_finish
