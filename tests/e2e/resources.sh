#!/usr/bin/env bash
# The resources of the real executable, read back through the ANSI calls
# under code page 932: the Japanese string table holds exactly the action
# labels of the one list in the sources, byte for byte (the English labels
# beside it, strings 11000 + code, are english.sh's), and the pictures have
# the sizes and depth the panel relies on.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix resources

cp "$ORBITON_EXE" "$WINEPREFIX/drive_c/e2e/orbiton.exe"
out=$(probe resources 'C:\e2e\orbiton.exe')
check_eq "the probe reads the executable's resources" 0 $?

expected=$(sed -nE 's/^ORBITON_ACTION\(([0-9]+), *[A-Za-z0-9]+, *[A-Za-z0-9]+, *"([^"]*)", *"[^"]*"\)$/\1\t\2/p' \
  "$E2E_ROOT/src/actions/action_codes.inc" |
  awk -F'\t' '{ printf "string %d\t%s\n", 10000 + $1, $2 }')
japanese_strings=$(grep -E '^string 10[0-9]{3}	' <<<"$out")
check_eq "the Japanese string table is exactly the 48 labels" 48 "$(grep -c '^string ' <<<"$japanese_strings")"
check_eq "with the labels' own bytes" "$expected" "$japanese_strings"
check_eq "every other string is an English label (11000 + code)" 48 \
  "$(grep '^string ' <<<"$out" | grep -cvE '^string 10[0-9]{3}	')"
read -r _ blocks _ japanese <<<"$(grep '^string-blocks ' <<<"$out")"
# A block holds the ids 16 (n - 1) .. 16 n - 1.
label_blocks=$(cut -f1 <<<"$expected" | awk '{ print int($2 / 16) + 1 }' | sort -u | wc -l)
check_eq "every block of the Japanese labels is in Japanese (language 1041)" "$label_blocks" "$japanese"
english_blocks=$(cut -f1 <<<"$expected" | awk '{ print int(($2 + 1000) / 16) + 1 }' | sort -u | wc -l)
check_eq "and the English labels' blocks beside them are not" "$((label_blocks + english_blocks))" "$blocks"
check "and there are string blocks at all" test "${blocks:-0}" -gt 0
check_eq "the longest label is 26 bytes in Shift-JIS" 26 \
  "$(cut -f2 <<<"$japanese_strings" | while IFS= read -r l; do printf '%s' "$l" | iconv -f UTF-8 -t CP932 | wc -c; done | sort -n | tail -n 1)"

check_eq "the face and the pressed buttons" \
  "$(printf 'bitmap 105 200x100 4\nbitmap 106 48x48 4\nbitmap 107 48x48 4\nbitmap 108 48x48 4')" \
  "$(grep '^bitmap ' <<<"$out")"
check_eq "the two icons" "$(printf 'icon 101 32x32\nicon 110 32x32')" "$(grep '^icon ' <<<"$out")"

e2e_finish
