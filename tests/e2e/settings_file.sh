#!/usr/bin/env bash
# The settings as a file a user carries: `orbictl export` of a first-run
# tree is the golden file, byte for byte (to a file and to standard
# output); the key deleted, `orbictl import` of it and a second export give
# the same bytes; Wine's regedit agrees with it both ways (its Unicode
# export of the key after our import holds the same keys and values, read
# by a parser of this scenario's own; `regedit /S` of our file into an
# empty tree exports as our file again; our import of regedit's Unicode
# file exports as our file again), also for values of every kind; files
# that must be rejected are, with one line naming the file, the line and
# the reason, and leave the registry as it was; with --ini the file goes
# into a portable copy's ini file and comes out the same bytes, the
# registry untouched; and an import while the panel runs makes the next
# circles follow the imported slot and turn level without a restart.
# 32-bit, then 64-bit in a 64-bit prefix with the 64-bit orbictl.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
ORBICTL_EXE64=${ORBICTL_EXE64:-$E2E_ROOT/build/win64/orbictl.exe}
# The export of a first-run tree (see golden/README.md for how it was made).
GOLDEN=$E2E_GOLDEN/orbictl-first-run.reg
# Values of every kind, as regedit's Unicode export writes them.
EXTRAS=$E2E_GOLDEN/extras-unicode.reg

e2e_setup

# reg_norm FILE: the keys and values of a registry file, REGEDIT4 in CP932
# or regedit's Unicode export, one line each ("[KEY]", then "KEY<TAB>NAME
# <TAB>TYPE DATA"), sorted, in UTF-8; exit 2 and a message on anything it
# does not take (a line end other than CRLF among them). It is this
# scenario's own reading of the format, so that the comparisons with Wine
# do not go through the parser under test.
reg_norm() {
  python3 - "$1" <<'EOF'
import sys

def fail(msg):
    sys.stderr.write("reg_norm: %s: %s\n" % (sys.argv[1], msg))
    sys.exit(2)

raw = open(sys.argv[1], "rb").read()
if raw.startswith(b"\xff\xfe"):
    text, header, wide = raw[2:].decode("utf-16-le"), "Windows Registry Editor Version 5.00", True
else:
    text, header, wide = raw.decode("cp932"), "REGEDIT4", False
if "\r" in text.replace("\r\n", "") or "\n" in text.replace("\r\n", ""):
    fail("a line end other than CRLF")
lines = text.split("\r\n")
if lines[0] != header:
    fail("the header %r" % lines[0])

def unquote(s, i):
    """The quoted text that starts at s[i]; it and the index after it."""
    out, i = [], i + 1
    while True:
        if i >= len(s):
            fail("an unterminated string in %r" % s)
        c = s[i]
        if c == '"':
            return "".join(out), i + 1
        if c == "\\":
            if s[i + 1:i + 2] not in ('\\', '"'):
                fail("a bad escape in %r" % s)
            i += 1
            c = s[i]
        out.append(c)
        i += 1

def text_of(data):
    """A text type's bytes as text, in the file's encoding, NULs shown."""
    return data.decode("utf-16-le" if wide else "cp932").replace("\0", "\\0")

records, key, i = [], None, 1
while i < len(lines):
    line = lines[i]
    i += 1
    while line.endswith("\\") and i < len(lines):  # a hex list goes on
        line = line[:-1] + lines[i].lstrip(" ")
        i += 1
    if line == "":
        continue
    if line.startswith("["):
        if not line.endswith("]"):
            fail("a bad section %r" % line)
        key = line[1:-1]
        records.append((key, "", "[%s]" % key))
        continue
    if key is None:
        fail("a value before any key")
    if line.startswith("@"):
        name, j = "@", 1
    elif line.startswith('"'):
        name, j = unquote(line, 0)
        name = '"%s"' % name
    else:
        fail("a bad line %r" % line)
    if line[j:j + 1] != "=":
        fail("no = in %r" % line)
    data = line[j + 1:]
    if data.startswith('"'):
        s, k = unquote(data, 0)
        if k != len(data):
            fail("text after a string in %r" % line)
        value = "sz " + s
    elif data.startswith("dword:"):
        value = "dword %08x" % int(data[6:], 16)
    elif data.startswith("hex"):
        kind, _, body = data.partition(":")
        kind = 3 if kind == "hex" else int(kind[4:-1], 16)
        b = bytes(int(x, 16) for x in body.split(",")) if body else b""
        value = ("text(%d) %s" % (kind, text_of(b))) if kind in (1, 2, 7) else ("hex(%d) %s" % (kind, b.hex()))
    else:
        fail("a bad value %r" % line)
    records.append((key, name, "%s\t%s\t%s" % (key, name, value)))
sys.stdout.write("".join(r[2] + "\n" for r in sorted(records)))
EOF
}

# ini_norm FILE: an ini file's values as reg_norm writes those of its
# product key's subkeys (a section is a subkey), unsorted.
ini_norm() {
  iconv -f CP932 -t UTF-8 "$1" | tr -d '\r' | awk -v root='HKEY_CURRENT_USER\\Software\\ORBITON' '
    /^\[.*\]$/ { key = root "\\" substr($0, 2, length($0) - 2); print "[" key "]"; next }
    /=/ { i = index($0, "="); print key "\t\"" substr($0, 1, i - 1) "\"\tsz " substr($0, i + 1) }'
}

# Where the files lie: in the prefix's C:\e2e, seen from here and by Wine.
dir_of_files() { printf '%s\n' "$WINEPREFIX/drive_c/e2e"; }
win() { printf 'C:\\e2e\\%s\n' "$1"; }

# cp932_file NAME TEXT: the file C:\e2e\NAME, TEXT (UTF-8, lines ending
# in \n) in CP932 with CRLF line ends.
cp932_file() {
  printf '%s' "$2" | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 >"$(dir_of_files)/$1"
}

# registry_snapshot FILE: the product key exported by `wine reg export`
# into FILE (nothing when the key does not exist).
registry_snapshot() {
  rm -f "$1"
  wine reg export 'HKCU\Software\ORBITON' "$(winpath "$1")" /y >/dev/null 2>&1 || : >"$1"
}

delete_key() { wine reg delete 'HKCU\Software\ORBITON' /f >/dev/null 2>&1; }
key_gone() { ! wine reg query 'HKCU\Software\ORBITON' >/dev/null 2>&1; }
first_run_done() { [[ $(reg_value ORBITON iniset) == 1 ]]; }

# same_bytes NAME EXPECTED ACTUAL: the two files are the same bytes; a
# failure shows where their texts differ.
same_bytes() {
  if cmp -s "$2" "$3"; then
    pass "$1"
  else
    fail "$1" "$(diff <(iconv -f CP932 -t UTF-8 "$2" 2>&1 | tr -d '\r') \
      <(iconv -f CP932 -t UTF-8 "$3" 2>&1 | tr -d '\r') | head -n 20)"
  fi
}

# same_content NAME EXPECTED ACTUAL: the two registry files hold the same
# keys and values, as reg_norm reads them (which must take both and find
# something in them).
same_content() {
  local a b
  if ! a=$(reg_norm "$2") || ! b=$(reg_norm "$3") || [[ -z $a ]]; then
    fail "$1" "reg_norm could not read them (or found nothing)"
    return
  fi
  check_eq "$1" "$a" "$b"
}

# imported FILE LAST_LINE: what an import of FILE must print: the count of
# its values and keys, as reg_norm finds them, then LAST_LINE (what became
# of the panels).
imported() {
  local all keys
  all=$(reg_norm "$1") || return 1
  keys=$(grep -c '^\[' <<<"$all")
  printf 'imported %d values in %d keys\n%s\n' "$(($(grep -c '' <<<"$all") - keys))" "$keys" "$2"
}
NO_PANEL_LINE="no ORBITON panel is running: the program reads them when it starts"

# --- the golden file against the registry golden -----------------------
# The golden export was made from the registry golden of a first run
# (golden/README.md); whatever becomes of either, they must hold the same
# keys and values.
same_content "the golden export holds the keys and values of the registry golden first-run.reg" \
  "$E2E_GOLDEN/first-run.reg" "$GOLDEN"

# reg_escape TEXT: TEXT (UTF-8) as a registry file's string holds it, \
# and " escaped; escaped while UTF-8, so that a CP932 trail byte 0x5C is
# left alone once converted.
reg_escape() {
  local t=${1//\\/\\\\}
  printf '%s\n' "${t//\"/\\\"}"
}

# The files that must be rejected, made in C:\e2e: each first holds a good
# value that would change the tree (the first run stores no "kakunin"), so
# a partial import would show in the registry. The table: NAME, the line
# the error must name, a word its reason must hold.
rejected=("outside.reg 6 outside" "outside-unicode.reg 6 outside" "deletion.reg 6 deletion"
  "escape.reg 7 escape" "cut.reg 5 cut")
make_rejected_files() {
  local d head=$'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\ORBITON\\ORBITON]\n"kakunin"="True"\n'
  local outside=$'\n[HKEY_CURRENT_USER\\Software\\Other]\n"x"="1"\n'
  d=$(dir_of_files)
  cp932_file outside.reg "$head$outside"
  { printf '\xff\xfe'; printf '%s' "Windows Registry Editor Version 5.00${head#REGEDIT4}$outside" |
    sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } >"$d/outside-unicode.reg"
  cp932_file deletion.reg "$head"$'\n[-HKEY_CURRENT_USER\\Software\\ORBITON\\D0R]\n'
  cp932_file escape.reg "$head"$'\n[HKEY_CURRENT_USER\\Software\\ORBITON\\D0R]\n"D0"="1,C:\\e2e\\marker.exe"\n'
  # 表 is 0x95 0x5C; this file ends after the 0x95, with no line end.
  { printf '%s' "$head" | sed 's/$/\r/' | iconv -f UTF-8 -t CP932; printf '"wave"="\x95'; } >"$d/cut.reg"
}

# rejected_cases LABEL: each of them is refused: exit 1, nothing on
# standard output, one line on standard error naming the file, its line
# and its reason, and the registry the same bytes after it as before.
rejected_cases() {
  local label=$1 case name line word before=$E2E_WORK/before.reg after=$E2E_WORK/after.reg
  make_rejected_files
  registry_snapshot "$before"
  for case in "${rejected[@]}"; do
    read -r name line word <<<"$case"
    ctl import "$(win "$name")"
    check_eq "$label: import of $name: exit 1, nothing on stdout" "1 ''" "$CTL_RC '$CTL_OUT'"
    check_eq "$label: one line on stderr: the file, line $line, a reason with '$word'" "1 yes" \
      "$(printf '%s' "$CTL_ERR" | grep -c '') $([[ $CTL_ERR == "orbictl: $(win "$name"):$line: "*"$word"* ]] && echo yes || echo "no: $CTL_ERR")"
    registry_snapshot "$after"
    check "$label: and the registry is the same bytes after it" cmp -s "$before" "$after"
  done
}

# file_steps LABEL ARCH ORBITON ORBICTL: everything, in a prefix of its own.
file_steps() {
  local label=$1 arch=$2 d
  ORBITON_EXE=$3
  e2e_prefix "settings-file-$arch" "$arch"
  cp "$4" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
  d=$(dir_of_files)

  # A first run writes the first-run defaults; their export is the golden
  # one, to a file and to standard output alike.
  check "$label: the panel appears on a first run" start_orbiton
  check "$label: the first run marks the installation" wait_until 10 first_run_done
  stop_orbiton
  check_eq "$label: the program ends with 0" 0 $?
  ctl export "$(win first.reg)"
  check_eq "$label: export to a file: exit 0, nothing said" "0 '' ''" "$CTL_RC '$CTL_OUT' '$CTL_ERR'"
  same_bytes "$label: the export of a first run is the golden file" "$GOLDEN" "$d/first.reg"
  orbictl_into "$d/stdout.reg" export
  check_eq "$label: export to standard output: exit 0, nothing on stderr" "0 ''" "$CTL_RC '$CTL_ERR'"
  same_bytes "$label: and the same bytes" "$GOLDEN" "$d/stdout.reg"

  # Delete, import, export: the same bytes.
  delete_key
  check "$label: the key is deleted" key_gone
  ctl import "$(win first.reg)"
  check_eq "$label: import into an empty tree: its counts, no panel to reload" \
    "0 $(imported "$d/first.reg" "$NO_PANEL_LINE") ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
  ctl export "$(win again.reg)"
  same_bytes "$label: export after the import: the same bytes" "$GOLDEN" "$d/again.reg"

  # Wine's regedit, which writes its export in Unicode: after our import
  # it exports the same keys and values as our file.
  rm -f "$d/wine.reg"
  wine regedit /E "$(win wine.reg)" 'HKEY_CURRENT_USER\Software\ORBITON' >/dev/null 2>&1
  check_eq "$label: regedit /E writes a Unicode export" "fffe 'Windows Registry Editor Version 5.00'" \
    "$(head -c 2 "$d/wine.reg" | od -An -tx1 | tr -d ' \n') '$(iconv -f UTF-16 -t UTF-8 "$d/wine.reg" | head -n 1 | tr -d '\r')'"
  same_content "$label: regedit /E after our import: the same keys and values as our file" \
    "$d/first.reg" "$d/wine.reg"
  # regedit /S of our file into an empty tree: our export of it is our file.
  delete_key
  wine regedit /S "$(win first.reg)" >/dev/null 2>&1
  ctl export "$(win regedit-s.reg)"
  same_bytes "$label: regedit /S of our file, then our export: the same bytes" "$GOLDEN" "$d/regedit-s.reg"
  # Our import of regedit's Unicode export into an empty tree: the same.
  delete_key
  ctl import "$(win wine.reg)"
  check_eq "$label: import of regedit's Unicode export: its counts" \
    "0 $(imported "$d/wine.reg" "$NO_PANEL_LINE") ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
  ctl export "$(win unicode.reg)"
  same_bytes "$label: and our export after it: the same bytes" "$GOLDEN" "$d/unicode.reg"

  # Values of every kind, which no first run stores but a user or another
  # version may have (a default value, escapes in a name, a DWORD, a long
  # binary, REG_EXPAND_SZ and REG_MULTI_SZ with a 0x5C trail byte, a key
  # two levels down), put there by regedit from a Unicode file.
  delete_key
  cp "$EXTRAS" "$d/extras-unicode.reg" || exit 1
  wine regedit /S "$(win extras-unicode.reg)" >/dev/null 2>&1
  ctl export "$(win extras.reg)"
  check_eq "$label: export of values of every kind: exit 0, nothing said" "0 '' ''" "$CTL_RC '$CTL_OUT' '$CTL_ERR'"
  wine regedit /E "$(win extras-wine.reg)" 'HKEY_CURRENT_USER\Software\ORBITON' >/dev/null 2>&1
  same_content "$label: it holds what regedit /E holds" "$d/extras-wine.reg" "$d/extras.reg"
  delete_key
  ctl import "$(win extras.reg)"
  ctl export "$(win extras-again.reg)"
  same_bytes "$label: delete, import, export: the same bytes" "$d/extras.reg" "$d/extras-again.reg"
  delete_key
  wine regedit /S "$(win extras.reg)" >/dev/null 2>&1
  wine regedit /E "$(win extras-wine-again.reg)" 'HKEY_CURRENT_USER\Software\ORBITON' >/dev/null 2>&1
  check "$label: regedit /S of it gives what regedit /E gave, byte for byte" \
    cmp "$d/extras-wine.reg" "$d/extras-wine-again.reg"
  # The rejected files below start from the first-run tree.
  delete_key
  ctl import "$(win first.reg)"

  rejected_cases "$label"

  # A portable copy: the file into an ini file and out of it again, and
  # the registry untouched by either.
  local ini='C:\e2e\portable\orbiton.ini'
  mkdir -p "$d/portable"
  registry_snapshot "$E2E_WORK/before.reg"
  ctl import --ini "$ini" "$(win first.reg)"
  check_eq "$label: import --ini: exit 0, its counts, nothing on stderr" \
    "0 $(imported "$d/first.reg" "" | head -n 1) ''" "$CTL_RC $(head -n 1 <<<"$CTL_OUT") '$CTL_ERR'"
  check_eq "$label: the ini file holds the file's values, a section a key" \
    "$(reg_norm "$d/first.reg" | grep -vxF '[HKEY_CURRENT_USER\Software\ORBITON]' | LC_ALL=C sort)" \
    "$(ini_norm "$d/portable/orbiton.ini" | LC_ALL=C sort)"
  ctl export --ini "$ini" "$(win portable.reg)"
  check_eq "$label: export --ini: exit 0, nothing said" "0 '' ''" "$CTL_RC '$CTL_OUT' '$CTL_ERR'"
  same_bytes "$label: the same bytes as the file it was made from" "$d/first.reg" "$d/portable.reg"
  registry_snapshot "$E2E_WORK/after.reg"
  check "$label: and the registry is the same bytes after both" cmp -s "$E2E_WORK/before.reg" "$E2E_WORK/after.reg"

  # With the panel running: an import of the marker in 右回り's slot and
  # turn level 3 (two turns). The first circle of two and a half turns runs
  # the marker (the first-run slot would start Notepad), the next of one
  # and a quarter runs nothing (at the first-run level it would): both
  # values reached the panel, which was not restarted.
  check "$label: the panel appears again" start_orbiton
  local slot
  slot=$(marker_slot D0R/D0 "imported-$arch ソ表")
  slot=${slot#D0R/D0=}
  cp932_file marker.reg $'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\ORBITON\\D0R]\n'"\"D0\"=\"$(reg_escape "$slot")\""$'\n"orbiorbi"="3"\n'
  ctl import "$(win marker.reg)"
  check_eq "$label: import with the panel running: its counts, the panel reloaded" \
    "0 $(imported "$d/marker.reg" reloaded) ''" "$CTL_RC $CTL_OUT '$CTL_ERR'"
  check_eq "$label: the slot is stored as the file says" "$slot 3" \
    "$(reg_value D0R D0) $(reg_value D0R orbiorbi)"
  draw_circle 512 384 120 cw 2.5
  check_drawn "$label: the next circle runs the imported slot" wait_for_marker "imported-$arch ソ表"
  draw_circle 512 384 120 cw 1.25
  settle
  check_eq "$label: one and a quarter turns run nothing at the imported level" "imported-$arch ソ表" "$(markers)"
  stop_orbiton
  check_eq "$label: the program ends with 0" 0 $?
  # For the record: our exports and regedit's.
  for f in first.reg wine.reg extras.reg extras-wine.reg; do cp "$d/$f" "$E2E_ARTIFACTS/$arch-$f" 2>/dev/null; done
}

file_steps 32-bit win32 "$ORBITON_EXE" "$ORBICTL_EXE"
file_steps 64-bit win64 "$ORBITON_EXE64" "$ORBICTL_EXE64"

e2e_finish
