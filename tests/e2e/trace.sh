#!/usr/bin/env bash
# The decision trace against the real panel, 32- and 64-bit: with the trace
# on, a circle too small, a circle held still for three ticks halfway, a
# circle that runs its slot and a circle while paused leave their decisions
# in the dump, in that order and with their reasons; `orbictl replay` of
# the dump prints the dump's decision lines again; both sizes of orbictl
# dump both sizes of panel. Then the health report of a panel that ticks,
# of one whose process is stopped and of the same one running again, and
# the gesture map of a first run.
#
# The drawings lie in boxes of their own, so that each tick line of the
# dump tells which drawing it belongs to; between two drawings the pointer
# moves along one axis at a time, which starts no chain and leaves nothing
# in the trace.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

ORBICTL_EXE=${ORBICTL_EXE:-$E2E_ROOT/build/win32/orbictl.exe}
ORBICTL_EXE64=${ORBICTL_EXE64:-$E2E_ROOT/build/win64/orbictl.exe}
ORBITON_EXE64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
ORBITON_EXE32=$ORBITON_EXE
E2E_ORBICTL32='C:\e2e\orbictl32.exe'
DUMP='C:\e2e\trace.txt'

# The drawings: name, centre, radius. "paused" is drawn while detection is
# paused and must leave no tick in the trace.
drawings=("small 150 150 20" "held 400 300 120" "valid 750 450 120" "paused 300 600 120")

# park X Y: the pointer to X,Y, first along x, then along y, four ticks
# after each move: a motion along one axis starts no chain. It waits six
# ticks first, so that a drawing just made has ended its chain where it
# stopped.
park() {
  local x y
  sleep 0.3
  read -r x y < <(xdotool getmouselocation | sed -E 's/^x:([0-9]+) y:([0-9]+).*/\1 \2/')
  ((x == $1)) || xdotool mousemove "$1" "$y" sleep 0.2
  ((y == $2)) || xdotool mousemove "$1" "$2" sleep 0.2
}

# draw NAME TURNS [AT:SECONDS]: the clockwise circle of drawing NAME, from
# its top, the pointer parked there first.
draw() {
  local d name cx cy r
  for d in "${drawings[@]}"; do
    read -r name cx cy r <<<"$d"
    [[ $name == "$1" ]] || continue
    park "$cx" $((cy - r))
    draw_circle "$cx" "$cy" "$r" cw "$2" none ${3:+"$3"}
    disturbed_drawing[$1]=$E2E_LAST_DISTURBED
    return
  done
  e2e_log "draw: no drawing $1"
  return 2
}

# body FILE: the dump's records, between the ring line and the end line.
body() { tr -d '\r' <"$1" | sed -n '/^ring /,/^end: /p' | sed '1d;$d'; }
# decision_lines FILE: what a replay of the dump prints: every record but
# the tick lines.
decision_lines() { body "$1" | grep -v '^tick '; }

# drawn_decisions FILE: the decisions that tell the drawings apart, in the
# order of the dump, each after the drawing it belongs to (the drawing
# whose box holds the tick before it, "elsewhere" when none does): every
# decision on a completed circle (accepted or dropped), every chain that
# ended where the held drawing held still, the pause, and a tick after the
# pause (nothing is traced while paused). The other ends of chains (where
# a drawing stops, or a chain started mid-circle meets the next extreme
# point) and late ticks are left to the replay's comparison.
drawn_decisions() {
  body "$1" | awk -v boxes="${drawings[*]}" -v held="$held_at" '
    BEGIN { n = split(boxes, b, " "); for (i = 1; i <= n; i += 4) { name[i] = b[i]; cx[i] = b[i + 1]; cy[i] = b[i + 2]; r[i] = b[i + 3] + 10 } }
    /^tick / {
      x = $4; y = $5; d = "elsewhere"
      for (i in name) if (x >= cx[i] - r[i] && x <= cx[i] + r[i] && y >= cy[i] - r[i] && y <= cy[i] + r[i]) d = name[i]
      if (paused) { print "paused: a tick after the pause, in " d; paused = 0 }
      next
    }
    /^paused$/ { print "paused: paused"; paused = 1; next }
    /^(accepted|dropped: )/ { print d ": " $0; next }
    /^ended: / && x " " y == held { print d ": " $0 " at " x " " y }'
}

# Where the held drawing holds still (the bottom of its circle), and what
# each drawing must have decided.
held_at="400 420"
expected_decisions() {
  printf '%s\n' "small: dropped: too small (0 of 4 sides >= MinRadius 30)" \
    "held: ended: cursor still at $held_at" "valid: accepted D0R zone 0 level 1 code 1" "paused: paused"
}

# The header of the dump of a panel with the first-run presets and the
# marker in D0R's slot.
expected_header() {
  printf '%s\n' "ORBITON trace 1" "version 1.21" \
    "period 50 ms, timeout 20 ticks, MinRadius 30, centre 512 384, stopmode 1" \
    "gesture D0R level 1 split 0 codes 1 0 0 0 0" \
    "gesture D0L level 1 split 0 codes 20 0 0 0 0" \
    "gesture D1R level 1 split 1 codes 0 80 81 82 83" \
    "gesture D1L level 1 split 0 codes 31 0 0 0 0" \
    "gesture D2R level 1 split 0 codes 4 0 0 0 0" \
    "gesture D2L level 1 split 0 codes 11 0 0 0 0" \
    "ring 8192 records, 0 overwritten, 0 left out"
}

# dump_to FILE [ORBICTL]: the trace dumped by orbictl (or by ORBICTL, a
# Windows path in the prefix) into FILE, as it wrote it; 0 when it exited
# with 0 and said nothing on standard error.
dump_to() {
  E2E_ORBICTL=${2:-$E2E_ORBICTL} orbictl_into "$1" trace dump
  ((CTL_RC == 0)) && [[ -z $CTL_ERR ]]
}

# sequence LABEL [OTHER_ORBICTL]: the trace cleared, the four drawings, and
# while paused the dump into $DUMP (and by OTHER_ORBICTL into $DUMP.again),
# kept among the artifacts; then the drawings' decisions and the slot's
# runs compared with what they must be. A failed comparison marks the
# sequence as disturbed when a drawing it names was (the valid one for the
# slot's runs), so that check_drawn draws it again then and only then.
declare -A disturbed_drawing
attempt=0
sequence() {
  local file=$WINEPREFIX/drive_c/e2e/trace.txt got wrong name
  attempt=$((attempt + 1))
  disturbed_drawing=()
  : >"$E2E_MARKERS"
  park 600 40
  sleep 0.3
  ctl trace clear
  [[ $CTL_RC == 0 && $CTL_OUT == "trace cleared" ]] || { e2e_log "trace clear: exit $CTL_RC, '$CTL_OUT' '$CTL_ERR'"; return 1; }
  draw small 1.25
  draw held 1.0 0.5:0.15
  draw valid 1.25
  wait_for_marker circle 5
  sleep 0.5
  ctl pause
  draw paused 1.25
  settle
  rm -f "$file" "$file.again"
  dump_to "$file" || e2e_log "trace dump exited $CTL_RC: $CTL_ERR"
  [[ -z ${2:-} ]] || dump_to "$file.again" "$2" || e2e_log "the other trace dump exited $CTL_RC: $CTL_ERR"
  ctl resume
  cp "$file" "$E2E_ARTIFACTS/$1-trace-$attempt.txt" 2>/dev/null
  got=$(drawn_decisions "$file")
  wrong=$(diff <(expected_decisions) - <<<"$got" | sed -n 's/^[<>] \([a-z]*\):.*/\1/p' | sort -u)
  [[ $(markers) == circle ]] || wrong+=$'\nvalid'
  E2E_LAST_DISTURBED=0
  [[ -z $wrong ]] && return 0
  e2e_log "the drawings' decisions:"$'\n'"$got"$'\n'"the slot ran: $(markers | tr '\n' ' ')"
  for name in $wrong; do
    [[ ${disturbed_drawing[$name]:-0} == 1 ]] && E2E_LAST_DISTURBED=1
  done
  return 1
}

# traced_run LABEL EXE [OTHER_ORBICTL]: the program EXE in a fresh prefix
# whose orbictl is of the same size: a first run and its gesture map, then the
# trace of the four drawings, its replay, the dump by OTHER_ORBICTL too,
# and the health report. Leaves the program running, the trace off.
traced_run() {
  local label=$1 exe=$2 other=${3:-} file=$WINEPREFIX/drive_c/e2e/trace.txt
  first_run "$label" "$exe"
  reg_seed 'ORBITON/kakunin=False' "$(marker_slot D0R/D0 circle)"
  check "$label: the panel appears again" start_orbiton
  ctl_expect "$label: trace on" 0 "trace on" "" trace on
  check_drawn "$label: the dump names each drawing's decision, in order" sequence "$label" "$other"
  check_eq "$label: the dump's header names the settings" "$(expected_header)" "$(tr -d '\r' <"$file" | head -n 10)"
  check_eq "$label: the dump ends with the count of its records" \
    "end: $(body "$file" | wc -l) records" "$(tr -d '\r' <"$file" | tail -n 1)"
  check_eq "$label: one circle was accepted" 1 "$(body "$file" | grep -c '^accepted ')"

  ctl replay "$DUMP"
  check_eq "$label: the replay prints the dump's decision lines" \
    "$(printf 'exit 0\n%s\n-- stderr:\n' "$(decision_lines "$file")")" \
    "$(printf 'exit %s\n%s\n-- stderr:\n%s' "$CTL_RC" "$CTL_OUT" "$CTL_ERR")"
  replay_cut "$label" "$file"

  if [[ -n $other ]]; then
    check "$label: the orbictl of the other size dumped it too, in the same pause" test -s "$file.again"
    check "$label: its dump holds the same records, and after them late ticks at most" \
      same_trace "$file" "$file.again"
    E2E_ORBICTL=$other ctl replay "$DUMP"
    check_eq "$label: the orbictl of the other size replays the dump alike" \
      "$(printf 'exit 0\n%s' "$(decision_lines "$file")")" "$(printf 'exit %s\n%s' "$CTL_RC" "$CTL_OUT")"
  fi

  ctl_expect "$label: trace off" 0 "trace off" "" trace off
  ctl trace dump
  check_eq "$label: a dump with the trace off: exit 3, nothing printed" "3 ''" "$CTL_RC '$CTL_OUT'"
  health_checks "$label" "$(basename "$exe")"
}

# same_trace FIRST SECOND: two dumps of one trace, the second taken later:
# the same header, the first's records, after them late ticks at most
# (the panel was paused, and a tick may come late at any time).
same_trace() {
  [[ $(tr -d '\r' <"$1" | head -n 10) == "$(tr -d '\r' <"$2" | head -n 10)" ]] || return 1
  local n
  n=$(body "$1" | wc -l)
  [[ $(body "$2" | head -n "$n") == "$(body "$1")" ]] || return 1
  ! body "$2" | tail -n +$((n + 1)) | grep -qv '^ticks late: '
}

# replay_cut LABEL FILE: the dump without its end line is taken for cut:
# one line on standard error, nothing on standard output, exit 1.
replay_cut() {
  head -n -1 "$2" >"$WINEPREFIX/drive_c/e2e/cut.txt"
  ctl replay 'C:\e2e\cut.txt'
  check_eq "$1: a dump cut before its end line: exit 1, nothing on stdout, one line on stderr" \
    "1 '' 1" "$CTL_RC '$CTL_OUT' $(wc -l <<<"$CTL_ERR")"
  check "$1: the line names the file and a line of it" grep -qE '^orbictl: C:\\e2e\\cut\.txt:[0-9]+: ' <<<"$CTL_ERR"
}

# health_checks LABEL NAME: health answers 0 while the panel (the Windows
# program NAME) ticks, also paused, 4 while its process is stopped, 0 again
# once it runs on and has ticked.
health_checks() {
  local label=$1 pid figures='period 50 ms, [0-9]+ ticks, last tick [0-9]+ ms ago'
  ctl health
  check_eq "$label: health with the panel ticking: exit 0, nothing on stderr" "0 ''" "$CTL_RC '$CTL_ERR'"
  check "$label: health names the state, the period, the ticks and the last tick" \
    grep -qxE "running, $figures" <<<"$CTL_OUT"
  ctl pause
  ctl health
  check_eq "$label: health while paused by orbictl: exit 0" 0 "$CTL_RC"
  check "$label: health names the pause's reason" grep -qxE "paused \(control message\), $figures" <<<"$CTL_OUT"
  ctl resume
  if ! pid=$(unix_pid_of "$2"); then
    fail "$label: the panel's Unix process is found"
    return
  fi
  kill -STOP "$pid"
  ctl health
  kill -CONT "$pid"
  check_eq "$label: health with the panel's process stopped: exit 4, it did not answer" \
    "exit 4, '', orbictl: panel $ORBITON_PANEL did not answer" "exit $CTL_RC, '$CTL_OUT', $CTL_ERR"
  sleep 1 # twenty ticks
  ctl health
  check_eq "$label: health once it runs again: exit 0" 0 "$CTL_RC"
  check "$label: and it ticks" grep -qxE "running, $figures" <<<"$CTL_OUT"
}

# gesture_map LABEL WHEN: `orbictl list` against the presets of the first
# run as the golden export holds them; WHEN says when it runs.
gesture_map() {
  ctl list
  check_eq "$1: list $2: exit 0, nothing on stderr" "0 ''" "$CTL_RC '$CTL_ERR'"
  check_eq "$1: list $2 shows the first-run presets" "$(expected_list)" "$CTL_OUT"
}

# expected_list: the gesture map of the golden first-run export, as list
# prints it: ASCII, a byte of a parameter outside it as \xHH.
expected_list() {
  iconv -f UTF-16 -t CP932 "$E2E_GOLDEN/first-run.reg" | tr -d '\r' | LC_ALL=C awk '
    BEGIN { for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i }
    /^\[/ { key = $0; sub(/.*\\/, "", key); sub(/\]$/, "", key); next }
    /^"/ { split($0, kv, "\"=\""); n = kv[1]; sub(/^"/, "", n); v = kv[2]; sub(/"$/, "", v); val[key, n] = v }
    function ascii(p,    out, i, c) {
      out = ""
      for (i = 1; i <= length(p); i++) {
        c = substr(p, i, 1)
        if (c == "\\") out = out "\\\\"
        else if (ord[c] < 32 || ord[c] > 126) out = out sprintf("\\x%02x", ord[c])
        else out = out c
      }
      return out
    }
    END {
      split("D0R D0L D1R D1L D2R D2L", kinds, " ")
      for (k = 1; k <= 6; k++) {
        g = kinds[k]; whole = val[g, "D4Flag"] != "True"
        printf "%s level %d split %d\n", g, (val[g, "orbiorbi"] == "" ? 1 : val[g, "orbiorbi"]), !whole
        for (z = (whole ? 0 : 1); z <= (whole ? 0 : 4); z++) {
          v = val[g, "D" z]; c = v; p = ""
          if (index(v, ",")) { c = substr(v, 1, index(v, ",") - 1); p = substr(v, index(v, ",") + 1) }
          printf "  zone %d code %d%s\n", z, c, (p == "" ? "" : " param " ascii(p))
        }
      }
    }'
}

# label_of CODE: the program's Japanese label of an action code, from the
# table it is built from.
label_of() {
  sed -n "s/^ORBITON_ACTION($1, *[A-Za-z]*, *[A-Za-z]*, *\"\([^\"]*\)\".*/\1/p" "$E2E_ROOT/src/actions/action_codes.inc"
}

# nothing_stored: the program's key does not exist.
nothing_stored() { ! wine reg query 'HKCU\Software\ORBITON' >/dev/null 2>&1; }

# first_run LABEL EXE: list before anything is stored (what a first run
# would store, and nothing written), then the program's first run and list
# again; with --labels, a label and a parameter in code page 932.
first_run() {
  local label=$1
  ORBITON_EXE=$2
  gesture_map "$label" "with nothing stored"
  check "$label: list stores nothing" nothing_stored
  check "$label: the panel appears on a first run" start_orbiton
  gesture_map "$label" "after the first run"
  ctl list --labels
  check_eq "$label: list --labels gives D2R's label and parameter in code page 932" \
    "  zone 0 code 4 label $(label_of 4) param プログラム マネージャ" \
    "$(iconv -f CP932 -t UTF-8 <"$E2E_WORK/ctl.out" | tr -d '\r' | sed -n '/^D2R /{n;p}')"
  stop_orbiton
  check_eq "$label: the program ends with 0" 0 $?
}

e2e_setup

# --- 32-bit: the program and orbictl in a 32-bit prefix ---------------------
e2e_prefix trace32
cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
traced_run "32-bit" "$ORBITON_EXE32"
stop_orbiton
check_eq "32-bit: the program ends with 0" 0 $?

# --- 64-bit, and each orbictl against the panel of the other size -------------
if [[ -f $ORBICTL_EXE64 && -f $ORBITON_EXE64 ]]; then
  e2e_prefix trace64 win64
  cp "$ORBICTL_EXE64" "$WINEPREFIX/drive_c/e2e/orbictl.exe" || exit 1
  cp "$ORBICTL_EXE" "$WINEPREFIX/drive_c/e2e/orbictl32.exe" || exit 1
  traced_run "64-bit" "$ORBITON_EXE64" "$E2E_ORBICTL32"
  stop_orbiton
  check_eq "64-bit: the program ends with 0" 0 $?

  # The 32-bit panel in the 64-bit prefix, dumped by both.
  reg_seed 'ORBITON/kakunin=False' "$(marker_slot D0R/D0 circle)"
  ORBITON_EXE=$ORBITON_EXE32
  check "32-bit panel, 64-bit prefix: the panel appears" start_orbiton
  ctl_expect "32-bit panel, 64-bit orbictl: trace on" 0 "trace on" "" trace on
  : >"$E2E_MARKERS"
  draw valid 1.25
  check_drawn "32-bit panel, 64-bit prefix: a circle runs its slot" wait_for_marker circle
  ctl pause
  sleep 0.3
  file=$WINEPREFIX/drive_c/e2e/trace.txt
  check "32-bit panel: the 64-bit orbictl dumps its trace" dump_to "$file"
  check "32-bit panel: the 32-bit orbictl dumps the same" dump_to "$file.again" "$E2E_ORBICTL32"
  check "32-bit panel: the two dumps hold the same records" same_trace "$file" "$file.again"
  check "32-bit panel: its dump shows the accepted circle" grep -qx 'accepted D0R zone 0 level 1 code 1' <(tr -d '\r' <"$file")
  ctl replay "$DUMP"
  check_eq "32-bit panel: the 64-bit orbictl replays its dump" \
    "$(printf 'exit 0\n%s' "$(decision_lines "$file")")" "$(printf 'exit %s\n%s' "$CTL_RC" "$CTL_OUT")"
  ctl resume
  ctl_expect "32-bit panel, 64-bit orbictl: trace off" 0 "trace off" "" trace off
  stop_orbiton
  check_eq "32-bit panel, 64-bit prefix: the program ends with 0" 0 $?
else
  fail "64-bit: the win64 preset is built" "no $ORBICTL_EXE64 or $ORBITON_EXE64"
fi

e2e_finish
