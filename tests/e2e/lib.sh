# shellcheck shell=bash
# Helpers for the end-to-end scenarios: the real orbiton.exe under Wine, in a
# private Xvfb, driven with xdotool and watched with the probe.
#
# A scenario looks like this:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup                         # tools, X server, prepared prefix
#   e2e_prefix main                   # this scenario's own copy of it
#   reg_seed 'ORBITON/kakunin=False' 'D0R/0=1,C:\e2e\marker.exe D0R-0'
#   start_orbiton
#   draw_circle 512 384 120 cw 1.25
#   check_drawn "slot D0R-0 ran" wait_for_marker D0R-0
#   e2e_finish                        # prints "N passed, N failed", exits
#
# Teardown (Wine processes of every prefix made here, the X server, the
# work directory) runs on exit, whatever the way out.
#
# Variables a caller may set beforehand:
#   ORBITON_EXE    the program under test (default build/win32/orbiton.exe)
#   E2E_TEMPLATE   a directory to keep the prepared prefix in across runs;
#                  made there when missing. Default: made once per run in
#                  the work directory.
#   E2E_TEMPLATE64 the same for the 64-bit prefix (default: E2E_TEMPLATE
#                  with "64" appended).
#   E2E_PREPARED=1 the tools, the locale and the templates are ready (set
#                  by run.sh, which prepares them once for all scenarios).
#   E2E_KEEP=1     keep the work directory (prefixes, logs) after the run.
#   E2E_LOG_DRAWINGS=1  log what the cursor watcher saw of every drawing.
#
# Everything in here works in UTF-8; the CP932 conversions are done at the
# edges (probe output, .reg files, reg query output).

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd) || exit 1
# shellcheck source=scripts/wine-env.sh
source "$E2E_ROOT/scripts/wine-env.sh"
# shellcheck source=scripts/lib/results.sh
source "$E2E_ROOT/scripts/lib/results.sh"

# Scratch space of the scenarios (locale, screenshots), and the win32
# preset's build of probe.exe and marker.exe.
E2E_BUILD=$E2E_ROOT/build/e2e
E2E_TOOLS=$E2E_ROOT/build/win32/e2e
E2E_SCENARIO=$(basename "${0%.sh}")
E2E_ARTIFACTS=$E2E_BUILD/artifacts/$E2E_SCENARIO
ORBITON_EXE=${ORBITON_EXE:-$E2E_ROOT/build/win32/orbiton.exe}
# Where the tools sit inside every scenario prefix, as Windows paths.
E2E_PROBE='C:\e2e\probe.exe'
E2E_MARKER='C:\e2e\marker.exe'
E2E_ORBICTL='C:\e2e\orbictl.exe'

E2E_PREFIXES=()
E2E_TEMPLATES_USED=()
ORBITON_PID=

e2e_log() { log_line "[$E2E_SCENARIO]" "$@"; }

# e2e_build: brings probe.exe and marker.exe in $E2E_TOOLS up to date with
# the win32 preset (configured first when it has not been yet), so that a
# scenario run alone tests current helpers too.
e2e_build() {
  mkdir -p "$E2E_BUILD" || return 1
  local log=$E2E_BUILD/build.log
  {
    if [[ ! -f $E2E_ROOT/build/win32/CMakeCache.txt ]]; then
      (cd "$E2E_ROOT" && cmake --preset win32) || return 1
    fi
    cmake --build "$E2E_ROOT/build/win32" --target e2e_probe e2e_marker e2e_host_check
  } >"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    e2e_log "building probe.exe and marker.exe failed (log: $log)"
    return 1
  }
}

# e2e_template DIR [win32|win64]: makes the prepared prefix DIR when it is
# missing, under a lock so that scenarios started side by side make it
# once. It is ready when DIR/.e2e-ready exists; from then on it is only read.
e2e_template() {
  local dir=${1:?usage: e2e_template DIR [win32|win64]} arch=${2:-win32}
  [[ -f $dir/.e2e-ready ]] && return 0
  mkdir -p "$(dirname "$dir")" || return 1
  (
    flock 9 || exit 1
    [[ -f $dir/.e2e-ready ]] && exit 0
    e2e_log "preparing the $arch Wine prefix $dir"
    rm -rf "$dir"
    ORBITON_WINEARCH=$arch orbiton_make_prefix "$dir" || exit 1
    : >"$dir/.e2e-ready"
  ) 9>"$dir.lock"
}

# e2e_prepare [win64]: what every scenario needs and may share: the tools
# built, the locale, the prepared 32-bit prefix, and with "win64" the 64-bit
# one made beside it (otherwise it is made when a scenario first asks for
# it). tests/e2e/run.sh does it once before starting scenarios side by side
# (and sets E2E_PREPARED=1); a scenario run alone does it itself.
# shellcheck disable=SC2120 # run.sh passes win64
e2e_prepare() {
  e2e_build || { e2e_log "building the tools failed"; return 1; }
  orbiton_wine_locale "$E2E_BUILD" || return 1
  [[ ${1:-} == win64 ]] || { e2e_template "$E2E_TEMPLATE" win32; return; }
  local other rc
  e2e_template "$E2E_TEMPLATE64" win64 &
  other=$!
  e2e_template "$E2E_TEMPLATE" win32
  rc=$?
  wait "$other" && return "$rc"
}

# e2e_setup: builds the tools, starts the X server and prepares the
# template prefix. Exits the scenario when any of it fails.
e2e_setup() {
  trap e2e_teardown EXIT
  trap 'exit 130' INT TERM
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/orbiton-e2e.XXXXXX") || exit 1
  mkdir -p "$E2E_ARTIFACTS" || exit 1
  E2E_TEMPLATE=${E2E_TEMPLATE:-$E2E_WORK/template}
  E2E_TEMPLATE64=${E2E_TEMPLATE64:-${E2E_TEMPLATE}64}
  if [[ ${E2E_PREPARED:-} == 1 ]]; then
    orbiton_wine_locale "$E2E_BUILD" || exit 1
  else
    # shellcheck disable=SC2119 # the 64-bit template is made when asked for
    e2e_prepare || exit 1
  fi
  orbiton_start_xvfb || exit 1
  ((${#E2E_PRIO[@]})) && chrt -f -p 10 "$ORBITON_XVFB_PID" >/dev/null 2>&1
  return 0
}

# e2e_copy_prefix TEMPLATE PREFIX: a prefix of its own at PREFIX, cheaply.
# Wine's files (some 600 MB) are hard links to the template's, which Wine
# only reads; the files that Wine rewrites (the registry, the .ini files,
# the user's profile) are real copies. Everything a scenario creates is
# its own anyway. e2e_finish checks that no shared file was written.
e2e_copy_prefix() {
  local template=$1 prefix=$2 f
  if ! cp -al "$template" "$prefix" 2>/dev/null; then
    rm -rf "$prefix"
    cp -a "$template" "$prefix" || return 1 # another file system: a full copy
    return 0
  fi
  rm -f "$prefix/.e2e-ready"
  for f in "$prefix"/*.reg "$prefix"/.update-timestamp "$prefix"/drive_c/windows/*.ini; do
    [[ -f $f ]] && { cp -p --remove-destination "$template/${f#"$prefix"/}" "$f" || return 1; }
  done
  for f in drive_c/users drive_c/ProgramData; do
    [[ -d $template/$f ]] || continue
    rm -rf "${prefix:?}/$f" && cp -a "$template/$f" "$prefix/$f" || return 1
  done
}

# e2e_prefix NAME [win32|win64]: a fresh prefix for this scenario, made
# from the prepared 32-bit (or 64-bit) template; puts the probe and marker
# into C:\e2e and points WINEPREFIX at it. The marker log of the prefix is
# $E2E_MARKERS (cleared).
e2e_prefix() {
  local name=${1:?usage: e2e_prefix NAME [win32|win64]} arch=${2:-win32} template
  local prefix=$E2E_WORK/$name
  template=$E2E_TEMPLATE
  if [[ $arch == win64 ]]; then
    template=$E2E_TEMPLATE64
    e2e_template "$template" win64 || exit 1
  fi
  E2E_TEMPLATES_USED+=("$template")
  export ORBITON_WINEARCH=$arch
  e2e_copy_prefix "$template" "$prefix" || exit 1
  E2E_PREFIXES+=("$prefix")
  mkdir -p "$prefix/drive_c/e2e"
  cp "$E2E_TOOLS/probe.exe" "$E2E_TOOLS/marker.exe" "$prefix/drive_c/e2e/" || exit 1
  orbiton_wine_vars "$prefix"
  E2E_MARKERS=$prefix/drive_c/e2e/markers.txt
  : >"$E2E_MARKERS"
  export ORBITON_MARKER_LOG='C:\e2e\markers.txt'
}

# template_untouched: no file that the prefixes share with a template has
# been written since the template was made.
template_untouched() {
  local t written
  for t in "${E2E_TEMPLATES_USED[@]}"; do
    written=$(find "$t" -type f -newer "$t/.e2e-ready" -print -quit)
    [[ -z $written ]] || { e2e_log "a shared prefix file was written: $written"; return 1; }
  done
}

# winpath UNIX_PATH: the same file as a Windows path on drive Z: (which a
# fresh prefix maps to /).
winpath() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s\n' "${p//\//\\}"
}

# probe ARGS...: runs the probe in the current prefix; its output converted
# to UTF-8. The exit code is the probe's.
probe() {
  wine "$E2E_PROBE" "$@" | iconv -f CP932 -t UTF-8
  return "${PIPESTATUS[0]}"
}

# probe_window TITLE [OPTIONS...]: starts `probe window` in the background
# and waits for it; sets PROBE_WINDOW_PID and PROBE_WINDOW (its handle).
probe_window() {
  local title=${1:?usage: probe_window TITLE [OPTIONS...]}
  wine "$E2E_PROBE" window "$@" >/dev/null 2>&1 &
  # shellcheck disable=SC2034 # read by the scenarios
  PROBE_WINDOW_PID=$!
  # shellcheck disable=SC2034 # read by the scenarios
  PROBE_WINDOW=$(probe find-title "$title")
}

# start_orbiton [ARGS...]: starts $ORBITON_EXE and waits for its panel.
# Sets ORBITON_PID; returns 1 when the panel does not appear. The program's
# output (and that of whatever it starts) goes to $E2E_WORK/orbiton.out.
# ORBITON_WINEDEBUG, when set, is the program's WINEDEBUG (Wine's traces of
# it then go to that file too); the probe keeps the quiet one.
# shellcheck disable=SC2120 # the arguments are optional
start_orbiton() {
  if [[ ! -f $ORBITON_EXE ]]; then
    e2e_log "no program at $ORBITON_EXE"
    return 1
  fi
  WINEDEBUG=${ORBITON_WINEDEBUG:-$WINEDEBUG} wine "$ORBITON_EXE" "$@" >>"$E2E_WORK/orbiton.out" 2>&1 &
  ORBITON_PID=$!
  # A fresh prefix's first start under a slow Wine has been seen to take
  # longer than the probe's default 10 s.
  # shellcheck disable=SC2034 # read by the scenarios
  ORBITON_PANEL=$(probe find-class ORBITON32 30000) || {
    e2e_log "the ORBITON32 panel did not appear"
    return 1
  }
}

# start_in_mode N: the program in stop mode N, with its panel's place read:
# PANEL_LEFT, PANEL_TOP, PANEL_RIGHT (window), CLIENT_X, CLIENT_Y (client).
# shellcheck disable=SC2034 # the places are read by the scenarios
start_in_mode() {
  reg_seed "ORBITON/stopmode=$1" || return 1
  start_orbiton || return 1
  local window client
  window=$(probe rect "$ORBITON_PANEL") || return 1
  client=$(probe client "$ORBITON_PANEL") || return 1
  read -r PANEL_LEFT PANEL_TOP PANEL_RIGHT _ <<<"$window"
  read -r CLIENT_X CLIENT_Y _ _ <<<"$client"
}

# orbictl_into OUT ARGS...: runs orbictl ($E2E_ORBICTL, copied there by the
# scenario) in the current prefix with standard output going to OUT
# ("closed": no standard output at all) and standard error to
# $E2E_WORK/ctl.err; sets CTL_RC and CTL_ERR (standard error without CRs).
# Gives up after 30 s (CTL_RC 124).
# shellcheck disable=SC2034 # CTL_ERR is read by the scenarios
orbictl_into() {
  local out=$1 pid
  shift
  if [[ $out == closed ]]; then
    wine "$E2E_ORBICTL" "$@" >&- 2>"$E2E_WORK/ctl.err" &
  else
    wine "$E2E_ORBICTL" "$@" >"$out" 2>"$E2E_WORK/ctl.err" &
  fi
  pid=$!
  CTL_RC=0
  wait_exit "$pid" 30 || CTL_RC=$?
  ((CTL_RC != 124)) || kill "$pid" 2>/dev/null
  CTL_ERR=$(tr -d '\r' <"$E2E_WORK/ctl.err")
}

# ctl ARGS...: orbictl_into a file of the work directory; also sets CTL_OUT,
# its standard output without CRs.
# shellcheck disable=SC2034 # CTL_OUT is read by the scenarios
ctl() {
  orbictl_into "$E2E_WORK/ctl.out" "$@"
  CTL_OUT=$(tr -d '\r' <"$E2E_WORK/ctl.out")
}

# ctl_expect NAME RC OUT ERR ARGS...: runs orbictl with ARGS and checks its
# exit code and both streams at once (a failure shows the three).
ctl_expect() {
  local name=$1 rc=$2 out=$3 err=$4
  shift 4
  ctl "$@"
  check_eq "$name" "$(printf 'exit %s\n%s\n-- stderr:\n%s' "$rc" "$out" "$err")" \
    "$(printf 'exit %s\n%s\n-- stderr:\n%s' "$CTL_RC" "$CTL_OUT" "$CTL_ERR")"
}

# unix_pid_of NAME: the Unix process id of the Windows program NAME (its
# file name, "orbiton.exe") running in the current prefix. Wine gives the
# process the program's Windows path as its first argument.
unix_pid_of() {
  local want=${1:?usage: unix_pid_of NAME} p first
  want=${want,,}
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    first=$(tr '\0' '\n' 2>/dev/null <"$p/cmdline" | head -n 1)
    first=${first,,}
    [[ ${first##*[\\/]} == "$want" ]] || continue
    printf '%s\n' "${p#/proc/}"
    return 0
  done
  return 1
}

# wait_exit PID [TIMEOUT_S]: waits for a background process of this shell
# and returns its exit code; 124 when it is still running at the timeout.
wait_exit() {
  local pid=${1:?usage: wait_exit PID [TIMEOUT_S]}
  wait_until --every 0.05 "${2:-10}" ! kill -0 "$pid" 2>/dev/null || return 124
  wait "$pid"
}

# stop_orbiton: closes the panel the way a user would (WM_CLOSE) and waits
# for the process; returns the program's exit code (124: it did not end).
stop_orbiton() {
  [[ -n $ORBITON_PID ]] || return 0
  probe post ORBITON32 ORBITON32 WM_CLOSE 0 0 >/dev/null
  local rc=0
  wait_exit "$ORBITON_PID" || rc=$?
  ORBITON_PID=
  return "$rc"
}

# panels: the handles of the program's panels (windows of class and title
# ORBITON32), topmost first.
panels() { probe list | awk -F'\t' '$2 == "ORBITON32" && $5 == "ORBITON32" { print $1 }'; }
# panel_count_is N: there are exactly N panels.
panel_count_is() { [[ $(panels | wc -l) == "$1" ]]; }

# start_second_copy [EXE]: starts another copy of the program (EXE, default
# $ORBITON_EXE) beside the one running, its output going where the first
# one's goes, and waits up to 10 s for the two panels. Sets SECOND_PID;
# returns 1 when there are not two panels by then.
# shellcheck disable=SC2120 # EXE is optional
start_second_copy() {
  wine "${1:-$ORBITON_EXE}" >>"$E2E_WORK/orbiton.out" 2>&1 &
  # shellcheck disable=SC2034 # read by the scenarios
  SECOND_PID=$!
  wait_until 10 panel_count_is 2
}

# stop_copies PID...: closes the panels of the copies running as these
# processes the way a user would (one WM_CLOSE to a panel for each) and
# waits for each process in turn; COPY_RC gets their exit codes in the
# same order (124: it did not end). Clears ORBITON_PID: none is left.
stop_copies() {
  local pid rc
  COPY_RC=()
  for pid; do probe post ORBITON32 ORBITON32 WM_CLOSE 0 0 >/dev/null; done
  for pid; do
    rc=0
    wait_exit "$pid" || rc=$?
    COPY_RC+=("$rc")
  done
  ORBITON_PID=
}

# --- registry ----------------------------------------------------------

# reg_seed SUBKEY/NAME=VALUE ...: writes REG_SZ values under
# HKEY_CURRENT_USER\Software\ORBITON\SUBKEY with one `wine reg import`.
# The .reg file is REGEDIT4, which Wine reads in the ANSI code page, so it
# is escaped while still UTF-8 (Shift-JIS trail bytes 0x5C must not be
# taken for backslashes) and then converted to CP932.
reg_seed() {
  local file=$E2E_WORK/seed.reg arg key name value
  {
    printf 'REGEDIT4\r\n'
    for arg; do
      key=${arg%%/*}
      name=${arg#*/}
      value=${name#*=}
      name=${name%%=*}
      if [[ $arg != */*=* || -z $key || $value == *$'\n'* ]]; then
        e2e_log "reg_seed: bad argument '$arg'"
        return 1
      fi
      name=${name//\\/\\\\}
      name=${name//\"/\\\"}
      value=${value//\\/\\\\}
      value=${value//\"/\\\"}
      printf '\r\n[HKEY_CURRENT_USER\\Software\\ORBITON\\%s]\r\n"%s"="%s"\r\n' \
        "$key" "$name" "$value"
    done
  } | iconv -f UTF-8 -t CP932 >"$file" || return 1
  wine reg import "$(winpath "$file")" >/dev/null 2>&1
}

# reg_query SUBKEY: prints `reg query` of the subkey, in UTF-8 without CRs.
# Returns 1 when the key does not exist.
reg_query() {
  wine reg query "HKCU\\Software\\ORBITON\\${1:?usage: reg_query SUBKEY}" 2>/dev/null |
    iconv -f CP932 -t UTF-8 | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

# reg_value SUBKEY NAME: prints the data of one value exactly (spaces kept).
# Returns 1 when the value does not exist.
reg_value() {
  local key=${1:?usage: reg_value SUBKEY NAME} name=${2:?usage: reg_value SUBKEY NAME}
  local out line rest
  out=$(wine reg query "HKCU\\Software\\ORBITON\\$key" /v "$name" 2>/dev/null |
    iconv -f CP932 -t UTF-8 | tr -d '\r') || return 1
  while IFS= read -r line; do
    [[ $line == "    $name    REG_"* ]] || continue
    rest=${line#"    $name    "}
    printf '%s\n' "${rest#*    }"
    return 0
  done <<<"$out"
  return 1
}

# reg_dump: prints the whole product key HKCU\Software\ORBITON as
# `reg export` writes it (every key, empty ones too, and every value with
# its type), in UTF-8 without CRs. reg lists subkeys and values sorted by
# name. Returns 1 when the key does not exist.
reg_dump() {
  local file=$E2E_WORK/dump.reg
  rm -f "$file"
  wine reg export 'HKCU\Software\ORBITON' "$(winpath "$file")" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
}

# marker_slot SUBKEY/VALUE ARG: a reg_seed argument that makes the slot
# start the marker with ARG ("1,C:\e2e\marker.exe ARG").
marker_slot() {
  printf '%s=1,%s %s\n' "${1:?usage: marker_slot SUBKEY/VALUE ARG}" "$E2E_MARKER" "${2:?}"
}

# --- mouse -------------------------------------------------------------

# --- the cursor as the program sees it ----------------------------------
#
# One still sample in the middle of a circle ends its chain, as the
# tracker's rule says; under load Wine and X produce such samples on their
# own (Wine's copy of the cursor lags the X pointer, xdotool pauses). So
# every drawing is watched by the probe, which samples GetCursorPos in the
# same prefix every few milliseconds: a drawing whose cursor stood still
# for at least one tick period somewhere between leaving its start point
# and reaching its end point is *disturbed*. Only a failed check after a
# disturbed drawing may draw once more (check_drawn), and says so.
# Over the panel a still also follows a taken circle: WinExec waits until
# the started program is idle (20-150 ms for marker.exe), and meanwhile
# nothing moves Wine's copy of the cursor there. That still comes after
# the completion, so it cannot cause a miss; a check that waits long enough
# for the action's effect does not take a slow action for a miss.

# The pointer's path is the harness's to keep exact: where the system
# allows it (as root), xdotool and the X server run under a real-time
# policy, so that a busy machine cannot hold the pointer itself still for
# a tick; they sleep between steps and cannot hog a processor. The program
# and Wine keep their normal priority. E2E_REALTIME=0 turns it off.
E2E_PRIO=()
if [[ ${E2E_REALTIME:-1} == 1 ]] && chrt -f 10 true 2>/dev/null; then
  E2E_PRIO=(chrt -f 10)
fi

# The program's tick: a still of this long can give it a still sample.
E2E_TICK_MS=${E2E_TICK_MS:-50}
E2E_DRAWN=0 E2E_DISTURBED=0 E2E_REDRAWN=0
E2E_LAST_DRAW=()      # the arguments of the last drawing, for a redraw
E2E_LAST_DISTURBED=0  # whether it was disturbed
E2E_LAST_STILL=       # its longest still, "N ms at X,Y", as the watcher saw it
E2E_WATCH_PID=

# watch_begin: starts the watcher and waits until it samples. Returns 1
# (and the drawing goes unwatched) when it does not start.
watch_begin() {
  local file=$WINEPREFIX/drive_c/e2e/watch.txt
  rm -f "$file" "$file.stop"
  wine "$E2E_PROBE" watch-cursor 'C:\e2e\watch.txt' 120000 >/dev/null 2>&1 &
  E2E_WATCH_PID=$!
  wait_until --every 0.02 10 watch_settled "$file" && [[ -s $file ]] && return 0
  e2e_log "the cursor watcher did not start; this drawing goes unwatched"
  kill "$E2E_WATCH_PID" 2>/dev/null
  E2E_WATCH_PID=
  return 1
}
# watch_settled FILE: the watcher writes its samples to FILE, or has ended.
watch_settled() { [[ -s $1 ]] || ! kill -0 "$E2E_WATCH_PID" 2>/dev/null; }

# watch_end SX SY STEPS [HX HY]: stops the watcher and judges the drawing
# of STEPS steps that started at SX,SY: sets E2E_LAST_DISTURBED and
# E2E_LAST_STILL and counts it. A drawing that holds the cursor still at
# HX,HY on purpose is judged by its other stills.
watch_end() {
  local file=$WINEPREFIX/drive_c/e2e/watch.txt still at
  E2E_LAST_DISTURBED=0 E2E_LAST_STILL=
  [[ -n $E2E_WATCH_PID ]] || return 0
  : >"$file.stop"
  wait_exit "$E2E_WATCH_PID" 5 >/dev/null 2>&1 || kill "$E2E_WATCH_PID" 2>/dev/null
  E2E_WATCH_PID=
  # Lines "MS X Y": the first sample, then every change. The motion starts
  # when the cursor leaves the first sample at the start point; the drawing
  # ends with the last change. The longest rest in between counts.
  local took
  read -r still at took < <(awk -v sx="$1" -v sy="$2" -v hx="${4:--1}" -v hy="${5:--1}" '
    NR > 1 && NF == 3 { t[n] = $1; x[n] = $2; y[n] = $3; n++ }
    END {
      s = 0
      for (i = 0; i < n; i++) if (x[i] == sx && y[i] == sy) { s = i; break }
      max = 0; at = "-"
      for (i = s + 1; i < n - 1; i++)
        if (t[i + 1] - t[i] > max && !(x[i] == hx && y[i] == hy)) { max = t[i + 1] - t[i]; at = x[i] "," y[i] }
      print (n > 1 ? max : -1), at, (n > s + 1 ? t[n - 1] - t[s + 1] : 0)
    }' "$file" 2>/dev/null)
  if [[ ! $still =~ ^[0-9]+$ ]]; then
    e2e_log "the cursor watcher saw no motion; this drawing goes unjudged"
    return 0
  fi
  # The motion's length against the path's 20 ms a step, for the record.
  E2E_LAST_STILL="$still ms at $at, the motion took $took ms for $3 steps of 20 ms"
  [[ ${E2E_LOG_DRAWINGS:-} == 1 ]] && e2e_log "drawing $E2E_DRAWN: longest still $E2E_LAST_STILL"
  if ((still >= E2E_TICK_MS)); then
    E2E_LAST_DISTURBED=1
    E2E_DISTURBED=$((E2E_DISTURBED + 1))
    e2e_log "disturbed drawing: the cursor stood still $E2E_LAST_STILL"
  fi
}

# draw_ellipse CX CY RX RY cw|ccw TURNS [none|1|3 [AT:SECONDS]]
# Moves the pointer round an ellipse, 48 steps a turn, 20 ms a step, in one
# chained xdotool process, watched as above. The path starts at the top
# (CX, CY-RY), and the pointer rests there 100 ms first so the program sees
# it stop. With a button (1 left, 3 right) the button goes down 150 ms
# before the motion and up 150 ms after it. AT:SECONDS holds the pointer
# still for SECONDS more at the step AT turns from the top, on purpose: the
# watcher judges the drawing by its other stills.
# Note for choosing TURNS: a turning point is seen only on a sample past it
# (up to 30 degrees past, when a zero step falls on it), so a path that
# ends on or just past one (0.75 or 1 turn from the top) can stop short of
# it; draw 0.95, 1.25 or 2.5 to pass three quarters, one turn and two turns
# with margin.
draw_ellipse() {
  if (($# < 6 || $# > 8)); then
    e2e_log "usage: draw_ellipse CX CY RX RY cw|ccw TURNS [none|1|3 [AT:SECONDS]]"
    return 2
  fi
  local cx=$1 cy=$2 rx=$3 ry=$4 dir=$5 turns=$6 button=${7:-none} hold=${8:-} sign
  case $dir in cw) sign=1 ;; ccw) sign=-1 ;; *) e2e_log "draw: direction $dir"; return 2 ;; esac
  case $button in none | 1 | 3) ;; *) e2e_log "draw: button $button"; return 2 ;; esac
  if [[ -n $hold && ! $hold =~ ^[0-9.]+:[0-9.]+$ ]]; then
    e2e_log "draw: hold $hold"
    return 2
  fi
  if ((cx - rx < 0 || cx + rx > 1023 || cy - ry < 0 || cy + ry > 767)); then
    e2e_log "draw: the shape leaves the 1024x768 screen"
    return 2
  fi
  local -a path
  # y grows downwards, so a growing angle with x = sin, y = -cos is clockwise.
  # The last line is the step held at, "-1 -1" without a hold.
  mapfile -t path < <(awk -v cx="$cx" -v cy="$cy" -v rx="$rx" -v ry="$ry" \
    -v s="$sign" -v t="$turns" -v hold="$hold" 'BEGIN {
      n = int(48 * t + 0.5); pi = atan2(0, -1)
      h = -1; hx = hy = -1
      if (hold != "") { split(hold, p, ":"); h = int(48 * p[1] + 0.5); pause = p[2] + 0.02 }
      for (k = 0; k <= n; k++) {
        a = s * 2 * pi * k / 48
        x = int(cx + rx * sin(a) + 0.5); y = int(cy - ry * cos(a) + 0.5)  # on screen, so x, y >= 0
        printf "mousemove\n%d\n%d\n", x, y
        if (k == h && k < n) { printf "sleep\n%s\n", pause; hx = x; hy = y }
        else if (k < n) printf "sleep\n0.02\n"
      }
      print hx " " hy
    }')
  local held=${path[-1]}
  unset 'path[-1]'
  local -a cmd=(xdotool "${path[@]:0:3}" sleep 0.1)
  if [[ $button != none ]]; then
    cmd+=(mousedown "$button" sleep 0.15 "${path[@]:3}" sleep 0.15 mouseup "$button")
  else
    cmd+=("${path[@]:3}")
  fi
  E2E_LAST_DRAW=("$@")
  E2E_DRAWN=$((E2E_DRAWN + 1))
  local watched=0 rc
  watch_begin && watched=1
  "${E2E_PRIO[@]}" "${cmd[@]}"
  rc=$?
  # shellcheck disable=SC2086 # the held point, two numbers
  if ((watched)); then watch_end "${path[1]}" "${path[2]}" $(((${#path[@]} - 3) / 5)) $held; else E2E_LAST_DISTURBED=0 E2E_LAST_STILL=; fi
  return "$rc"
}

# draw_circle CX CY R cw|ccw TURNS [none|1|3 [AT:SECONDS]]: draw_ellipse
# with RX = RY = R.
draw_circle() {
  if (($# < 5 || $# > 7)); then
    e2e_log "usage: draw_circle CX CY R cw|ccw TURNS [none|1|3 [AT:SECONDS]]"
    return 2
  fi
  draw_ellipse "$1" "$2" "$3" "$3" "${@:4}"
}

# --- results -----------------------------------------------------------
# pass, fail, check and check_eq come from scripts/lib/results.sh.

# screenshot NAME: saves the whole display as $E2E_ARTIFACTS/NAME.png.
screenshot() {
  import -window root "$E2E_ARTIFACTS/${1:?usage: screenshot NAME}.png"
}

# Every failure keeps a screenshot of the moment.
on_fail() { screenshot "fail-$RESULTS_FAILED" 2>/dev/null; }

# check_drawn NAME COMMAND [ARGS...]: check for what the last drawing (or
# the drawing the command makes itself) should have done. When the command fails and that drawing was disturbed
# (see watch_end), the drawing is made once more, logged, and the command
# judged again; a failure after an undisturbed drawing is a failure.
check_drawn() {
  local name=$1 rc drawn=$E2E_DRAWN
  shift
  "$@" >/dev/null
  rc=$?
  ((rc == 0)) && { pass "$name"; return; }
  if ((E2E_LAST_DISTURBED && ${#E2E_LAST_DRAW[@]})); then
    E2E_REDRAWN=$((E2E_REDRAWN + 1))
    e2e_log "redraw: '$name' failed after a disturbed drawing (still $E2E_LAST_STILL); drawing it once more"
    # A command that draws its circle itself is simply run again.
    ((E2E_DRAWN > drawn)) || draw_ellipse "${E2E_LAST_DRAW[@]}"
    "$@" >/dev/null
    rc=$?
    ((rc == 0)) && { pass "$name (redrawn)"; return; }
  fi
  local how="not watched"
  if [[ -n $E2E_LAST_STILL ]]; then
    how="longest still $E2E_LAST_STILL, $( ((E2E_LAST_DISTURBED)) && echo disturbed || echo undisturbed)"
  fi
  fail "$name" "'$*' exited $rc; the last drawing (${E2E_LAST_DRAW[*]}): $how"
}

# --- the activity dot ---------------------------------------------------

# dot_path: the sixteen points "X Y" of the dot's path in the panel's client
# area, one a line, from the program's own header.
dot_path() {
  sed -n '/kDotPath\[16\]/,/};/p' "$E2E_ROOT/src/shell/panel_face.h" |
    grep -oE '\{ *[0-9]+, *[0-9]+ *\}' | tr -d '{},'
}

# dot_crosses PICTURE X Y: per point of the dot's path "INDEX C1 .. C5",
# the colours (#RRGGBB) of its five cross pixels (the point, right, left,
# below, above) in PICTURE, where the panel's client area starts at (X, Y).
dot_crosses() {
  convert "$1" -crop "200x100+${2:?usage: dot_crosses PICTURE X Y}+${3:?}" +repage -depth 8 txt:- |
    awk -v path="$(dot_path)" '
    BEGIN { n = split(path, v, " "); for (i = 1; i <= n; i += 2) { px[(i - 1) / 2] = v[i]; py[(i - 1) / 2] = v[i + 1] } }
    /^[0-9]+,[0-9]+:/ { split($1, xy, /[,:]/); c[xy[1] "," xy[2]] = $3 }
    END {
      for (k = 0; k < 16; k++) {
        x = px[k]; y = py[k]
        printf "%d %s %s %s %s %s\n", k, c[x "," y], c[x + 1 "," y], c[x - 1 "," y], c[x "," y + 1], c[x "," y - 1]
      }
    }'
}

# dot_points PICTURE X Y: the points of the dot's path whose whole cross is
# yellow, one index a line.
dot_points() { dot_crosses "$@" | awk '{ for (i = 2; i <= 6; i++) if ($i != "#FFFF00") next; print $1 }'; }

# dot_twice X Y: two screenshots 0.3 s (some ticks) apart, dot-1 and dot-2
# among the artifacts, of a panel whose client area starts at (X, Y); sets
# DOT_FIRST and DOT_SECOND to the points where each shows the dot. A pair
# in which a picture was taken while a step was half done (no single
# point) is taken again, three pairs at the most.
# shellcheck disable=SC2034 # DOT_FIRST and DOT_SECOND are read by the scenarios
dot_twice() {
  local x=${1:?usage: dot_twice X Y} y=${2:?usage: dot_twice X Y} _
  DOT_FIRST='' DOT_SECOND=''
  for _ in 1 2 3; do
    sleep 0.3
    screenshot dot-1
    sleep 0.3
    screenshot dot-2
    DOT_FIRST=$(dot_points "$E2E_ARTIFACTS/dot-1.png" "$x" "$y")
    DOT_SECOND=$(dot_points "$E2E_ARTIFACTS/dot-2.png" "$x" "$y")
    [[ $DOT_FIRST =~ ^[0-9]+$ && $DOT_SECOND =~ ^[0-9]+$ ]] && return 0
  done
}

# markers: prints the marker log of the current prefix, in UTF-8.
markers() { iconv -f CP932 -t UTF-8 "$E2E_MARKERS"; }

# settle: waits long enough for anything the program started to have
# written its marker (a marker takes about 0.1 s to start and write), so
# that an empty log, or a line seen only once, means what it says.
settle() { sleep 1.5; }

# wait_for_marker LINE [TIMEOUT_S]: waits until the marker log has the line.
wait_for_marker() { wait_until --every 0.05 "${2:-10}" has_marker "$1"; }
has_marker() { markers | grep -qxF -- "$1"; }

# click_setup X Y: a click on the plate of the panel whose client area
# starts at X,Y makes the panel active, then SETUP is pressed and released,
# as a user does.
click_setup() {
  local x=${1:?usage: click_setup X Y} y=${2:?usage: click_setup X Y}
  xdotool mousemove $((x + 100)) $((y + 20)) click 1
  probe state "$ORBITON_PANEL" foreground=1 3000 >/dev/null
  xdotool mousemove $((x + 48)) $((y + 68)) mousedown 1 sleep 0.1 mouseup 1
}

# closed CAPTION: the dialog with exactly this caption goes within 3 s
# (gone-title would take the panel "ORBITON32" for the dialog "ORBITON").
closed() { wait_until 3 ! probe dialog "$1" 0; }

# host_check EXE [LABEL]: runs the host check program EXE (a path on this
# machine) in the current prefix. Each of its PASS and FAIL lines counts as
# a check of this scenario, LABEL in front; its exit code, the number of
# failures it saw, must be 0, and it must have checked something.
host_check() {
  local exe=${1:?usage: host_check EXE [LABEL]} label=${2:-} out=$E2E_WORK/host_check.out rc line seen=0
  cp "$exe" "$WINEPREFIX/drive_c/e2e/host_check.exe" || { fail "${label}the host check is in place"; return; }
  wine 'C:\e2e\host_check.exe' >"$out" 2>/dev/null
  rc=$?
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      PASS\ *) pass "$label${line#PASS }"; seen=$((seen + 1)) ;;
      FAIL\ *) fail "$label${line#FAIL }"; seen=$((seen + 1)) ;;
    esac
  done <"$out"
  check "${label}the host check ran its checks" test "$seen" -gt 0
  check_eq "${label}the host check exits with 0" 0 "$rc"
}

# e2e_finish: prints the summary line and exits 0 only when at least one
# check ran and none failed.
e2e_finish() {
  ((${#E2E_TEMPLATES_USED[@]})) && check "the prefixes' shared files stayed untouched" template_untouched
  printf 'drawings: %d drawn, %d disturbed, %d redrawn\n' "$E2E_DRAWN" "$E2E_DISTURBED" "$E2E_REDRAWN"
  results_finish
}

e2e_teardown() {
  local prefix
  for prefix in "${E2E_PREFIXES[@]}"; do
    orbiton_stop_wine "$prefix"
  done
  orbiton_stop_xvfb
  if [[ -n ${E2E_WORK:-} && -d $E2E_WORK ]]; then
    if [[ ${E2E_KEEP:-} == 1 ]]; then
      e2e_log "kept $E2E_WORK"
    else
      rm -rf "$E2E_WORK"
    fi
  fi
}

# --- other locales ---------------------------------------------------------

# e2e_locale LOCALE: from now on Wine runs under LOCALE.UTF-8 (en_US,
# de_DE, ...) instead of ja_JP.UTF-8, with that locale's ANSI code page;
# the prefixes, made under ja_JP, serve as they are. The probe's ANSI
# commands and reg_seed, reg_value and markers then see texts in that code
# page: use the w- commands (wprobe) for Japanese.
e2e_locale() {
  orbiton_wine_locale_as "${1:?usage: e2e_locale LOCALE}" "$E2E_BUILD"
}

# wprobe ARGS...: runs the probe in the current prefix, its arguments
# passed on as they are and its output left as it is: for the w- commands,
# which take wide arguments and print UTF-8 whatever the locale.
wprobe() { wine "$E2E_PROBE" "$@"; }

# reg_cp932 SUBKEY NAME: the code page 932 bytes, in hex, of a string value
# under HKCU\Software\ORBITON as the registry holds it, read with the wide
# call whatever the locale ("-" when code page 932 cannot hold it).
reg_cp932() {
  local line
  line=$(wprobe w-reg "Software\\ORBITON\\${1:?usage: reg_cp932 SUBKEY NAME}" "${2:?}") || return 1
  printf '%s\n' "${line##*$'\t'}"
}

# cp932_hex TEXT: the code page 932 bytes of the UTF-8 TEXT, in hex.
cp932_hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n'; echo; }

# --- the golden registry exports ----------------------------------------

E2E_GOLDEN=$E2E_ROOT/tests/e2e/golden

# golden_export NAME LABEL: the product key exported by `reg export`
# (UTF-16, as Wine writes it, whatever the locale; it has no time stamp or
# other varying part) into the artifacts and compared byte for byte with
# the golden $E2E_GOLDEN/NAME.reg, made under ja_JP from the program before
# its host called the wide forms (tests/e2e/golden/README.md). With
# E2E_GOLDEN_WRITE=1 the export of LABEL "32-bit" under ja_JP is written
# there first.
golden_export() {
  local name=${1:?usage: golden_export NAME LABEL} label=${2:?usage: golden_export NAME LABEL}
  local file=$E2E_ARTIFACTS/${LANG%%.*}-${label//[^0-9A-Za-z-]/_}-$name.reg what="$label: the export $name is the golden one, byte for byte"
  rm -f "$file"
  if ! wine reg export 'HKCU\Software\ORBITON' "$(winpath "$file")" /y >/dev/null 2>&1; then
    fail "$what" "reg export failed"
    return
  fi
  if [[ ${E2E_GOLDEN_WRITE:-} == 1 && $label == 32-bit && $LANG == ja_JP.UTF-8 ]]; then
    mkdir -p "$E2E_GOLDEN" && cp "$file" "$E2E_GOLDEN/$name.reg"
    e2e_log "wrote $E2E_GOLDEN/$name.reg"
  fi
  if cmp -s "$E2E_GOLDEN/$name.reg" "$file"; then
    pass "$what"
  else
    fail "$what" "$(diff <(iconv -f UTF-16 -t UTF-8 "$E2E_GOLDEN/$name.reg" 2>&1) \
      <(iconv -f UTF-16 -t UTF-8 "$file" 2>&1) | head -n 20)"
  fi
}

# --- glyphs ------------------------------------------------------------

# text_period PICTURE LEFT TOP RIGHT BOTTOM: how the ink (pixels darker than
# mid-grey) of the rectangle of PICTURE repeats across it: "period P" when
# its columns repeat with some period P over the whole inked span, at least
# twice (one glyph drawn over and over: the box a font without the
# characters draws for each of them), "none" when they do not (glyphs of
# their own), "blank" when nothing is drawn there.
text_period() {
  local picture=$1 left=$2 top=$3 right=$4 bottom=$5
  convert "$picture" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage -depth 8 txt:- |
    awk '
    /^[0-9]+,[0-9]+:/ {
      split($1, xy, /[,:]/); x = xy[1]
      v = $2; gsub(/[()]/, "", v); split(v, c, ",")
      ink = (c[1] + c[2] + c[3]) / 3 < 128 ? 1 : 0
      col[x] = col[x] ink
      if (ink) { if (!seen || x < l) l = x; if (x > r) r = x; seen = 1 }
    }
    END {
      if (!seen) { print "blank"; exit }
      n = r - l + 1
      for (p = 2; 2 * p <= n; p++) {
        ok = 1
        for (x = l; x + p <= r && ok; x++) if (col[x] != col[x + p]) ok = 0
        if (ok) { print "period " p; exit }
      }
      print "none"
    }'
}

# shows_glyphs PICTURE DIALOG ID [SKIP]: the control ID of DIALOG, a text
# of several different characters, is drawn in PICTURE (a screenshot of
# now) with glyphs of their own, not with one box repeated. SKIP pixels at
# the control's left are left out (a radio button's circle).
shows_glyphs() {
  local left top right bottom
  read -r left top right bottom < <(probe rect "$2" "$3") || return 1
  [[ $(text_period "$1" $((left + ${4:-0})) "$top" "$right" "$bottom") == none ]]
}
