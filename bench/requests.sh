#!/usr/bin/env bash
# What a tick of orbiton.exe asks of the system, counted, against
# tick_reference.exe, a program that makes only the platform calls a tick
# requires (bench/tick_reference.cpp). Both run side by side in one Wine
# prefix on a private Xvfb, in four cases: the cursor still or circling,
# both windows shown or both minimised. Counts, unlike CPU times, do not
# drift with the machine's load, so this comparison can judge.
# - wineserver requests: the server's own log (wineserver -f -d1) names
#   every request with the Wine thread that made it, and each thread says
#   at its start which Unix process it belongs to.
# - System calls: perf counts every system call of the server and of both
#   programs in one time line, without stopping them (a tracer that stops
#   each call, as strace does, makes ticks late, and a late tick skips the
#   message loop's wait and its calls). The server's log lines are among
#   its calls, so each program's ticks can be placed in that time line.
# A tick is a WM_TIMER of the program's tick timer (id 1) as the server
# hands it out. Every count runs from a program's first tick in the case's
# window to its last, whole ticks only, and is divided by their number.
# While circling, both windows begin and end halfway between two accepted
# circles, so that they hold the same circles.
#
#   bash bench/requests.sh               build/win32 executables (built first)
#   BENCH_TICKS=1200 bash bench/requests.sh   longer cases (default 400 ticks)
#   BENCH_ORBITON=/other/orbiton.exe bash bench/requests.sh   another build
#   BENCH_STOPMODE=2 bash bench/requests.sh   both following CapsLock
#   BENCH_KEEP=/tmp/counts bash bench/requests.sh   keeps the log and counts
#
# Exits 1 when orbiton.exe makes more than 0.05 requests or 0.1 system calls
# a tick more than the reference in any case; 2 when it could not measure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
# shellcheck source=bench/bench_prefix.sh
source "$root/bench/bench_prefix.sh"

ticks=${BENCH_TICKS:-400} stopmode=${BENCH_STOPMODE:-1}
max_requests=0.05 max_calls=0.1
if ! [[ $ticks =~ ^[0-9]+$ ]] || ((ticks < 100)); then
  echo "requests: BENCH_TICKS must be a whole number of at least 100" >&2
  exit 2
fi
if ! [[ $stopmode =~ ^[1-3]$ ]]; then
  echo "requests: BENCH_STOPMODE must be 1, 2 or 3" >&2
  exit 2
fi
missing=()
for tool in perf wine wineserver Xvfb xdotool cmake; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "requests: missing ${missing[*]} (bash scripts/install-deps.sh installs them)" >&2
  exit 2
fi
if ! why=$(perf stat -e raw_syscalls:sys_enter true 2>&1 >/dev/null); then
  echo "requests: perf cannot count system calls here (it needs root or kernel.perf_event_paranoid <= -1):" >&2
  echo "$why" | tail -n 3 >&2
  exit 2
fi

recorder=
stop_recorder() {
  [[ -n $recorder ]] || return 0
  kill -INT "$recorder" 2>/dev/null
  wait "$recorder" 2>/dev/null
  recorder=
}
bench_prepare requests e2e_probe e2e/probe.exe || exit 2
# shellcheck source=bench/bench_pair.sh
source "$root/bench/bench_pair.sh"
bench_stop_extra() {
  stop_recorder
  case_end
  # BENCH_KEEP=DIR keeps the server's log and the counts.
  if [[ -n ${BENCH_KEEP:-} ]]; then
    orbiton_stop_wine "$work/prefix"
    mkdir -p "$BENCH_KEEP" && cp "$work"/server.log "$work"/*.counts "$BENCH_KEEP"/ 2>/dev/null
  fi
}
wine reg add 'HKCU\Software\ORBITON\ORBITON' /v stopmode /d "$stopmode" /f >/dev/null 2>&1

# The prefix's server again, this time logging every request from the start,
# so that every thread's first request (which names its Unix ids) is seen.
orbiton_stop_wine "$work/prefix"
log=$work/server.log
wineserver -f -d1 2>"$log" &
server_pid=$!
start_both orbiton || exit 2
if ! tr '\0' '\n' <"/proc/$server_pid/cmdline" 2>/dev/null | grep -q wineserver; then
  say "cannot find the wineserver's process"
  exit 2
fi
sleep 2 # settle

# The awk programs count bytes and compare plain text.
export LC_ALL=C
# wine_threads PID: the Wine ids of the process's threads, as in the log's
# line prefixes, separated by |.
wine_threads() {
  local task tids=
  for task in /proc/"$1"/task/*; do tids+=${tids:+|}${task##*/}; done
  awk -v pid="$1" -v tids="$tids" '
    BEGIN { n = split(tids, t, "|"); for (i = 1; i <= n; i++) tid[t[i]] = 1 }
    $2 == "init_first_thread(" && $3 == "unix_pid=" pid "," { print substr($1, 1, length($1) - 1) }
    $2 == "init_thread(" {
      u = $3; sub(/^unix_tid=/, "", u); sub(/,$/, "", u)
      if (u in tid) print substr($1, 1, length($1) - 1)
    }' "$log" | paste -sd '|'
}

# The awk below know a tick, a request and an accepted circle in the log:
#   0024: get_message() = 0 { win=..., msg=00000113, wparam=00000001, ...   a tick
#   0024: set_cursor( flags=...                                             a request
#   0024: get_window_tree( ...    the walk for an open box, which starts every
#                                 accepted circle (nothing else walks windows)
# THREADS is a |-separated list of Wine thread ids.
# shellcheck disable=SC2016 # awk's own fields
log_awk='
  function mine(threads,    n, t, i) {
    n = split(threads, t, "|")
    for (i = 1; i <= n; i++) ours[t[i] ":"] = 1
  }
  function is_tick() { return ($1 in ours) && $2 == "get_message()" && $4 == "0" && / msg=00000113, wparam=00000001,/ }
  function is_request() { return ($1 in ours) && $2 ~ /^[a-z_0-9]+\($/ }
'

# log_ticks FROM THREADS: the log's ticks of those threads after byte FROM.
log_ticks() {
  tail -c +$(($1 + 1)) "$log" | awk -v threads="$2" "$log_awk"'
    BEGIN { mine(threads) }
    is_tick() { k++ }
    END { print k + 0 }'
}

# window SLICE CIRCLING: the byte offsets in SLICE (a piece of the log) that
# the counts run between: its whole length, or while circling the points
# halfway between the first two and the last two circles that orbiton.exe
# accepted (nothing when it accepted fewer than three).
window() {
  awk -v threads="$orbiton_threads" -v circling="$2" "$log_awk"'
    BEGIN { mine(threads) }
    is_tick() { walked = 0 }
    ($1 in ours) && $2 == "get_window_tree(" && !walked { walked = 1; at[++n] = offset }
    { offset += length($0) + 1 }
    END {
      if (!circling) print 0, offset
      else if (n >= 3) print int((at[1] + at[2]) / 2), int((at[n - 1] + at[n]) / 2)
    }' "$1"
}

# count_requests SLICE FROM TO THREADS: "ticks N", "all N" and "NAME N" per
# request over the whole ticks of those threads between the byte offsets.
count_requests() {
  awk -v from="$2" -v to="$3" -v threads="$4" "$log_awk"'
    BEGIN { mine(threads) }
    function commit(x) {
      for (x in open) done[x] += open[x]
      split("", open)
    }
    { at = offset; offset += length($0) + 1 }
    at < from { next }
    at >= to { exit }
    is_tick() {
      if (ticks++) commit()
      else split("", open)
      next
    }
    is_request() { name = substr($2, 1, length($2) - 1); open["all"]++; open[name]++ }
    END {
      printf "ticks %d\nall %d\n", (ticks > 0 ? ticks - 1 : 0), done["all"]
      for (x in done) if (x != "all") printf "%s %d\n", x, done[x]
    }' "$1"
}

# count_calls EVENTS SLICE FROM TO PID THREADS: the same for the process's
# system calls. EVENTS is perf's time line (perf script -F pid,trace: the
# process id, then "NR <number> (<arguments>)"); SLICE the log from the
# byte at which the recording began, which the server's writes of log lines
# to its standard error (fd 2) tile from one line's start. Each tick is placed
# at the server's write of its line: the program hears of the tick only
# after that write, from the reply the server writes next.
count_calls() {
  awk -v server="$server_pid" -v pid="$5" -v from="$3" -v to="$4" -v threads="$6" "$log_awk"'
    function hex(s,    v, i) {
      v = 0
      for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v
    }
    BEGIN {
      mine(threads)
      # i386 numbers, as 32-bit Wine makes them; others print as numbers.
      split("3 read 4 write 5 open 6 close 20 getpid 37 kill 54 ioctl 102 socketcall 142 _newselect " \
        "146 writev 168 poll 175 rt_sigprocmask 192 mmap2 224 gettid 240 futex 265 clock_gettime " \
        "270 tgkill 309 ppoll 370 sendmsg 372 recvmsg 403 clock_gettime64 414 ppoll_time64 " \
        "422 futex_time64", pairs, " ")
      for (i = 1; i in pairs; i += 2) called[pairs[i]] = pairs[i + 1]
    }
    FNR == NR {
      if ($1 == server && $3 == 1 && $4 == "(2,") {
        # A write to standard error: one piece of the log.
        length_of = $6; sub(/,$/, "", length_of)
        piece[++pieces] = hex(length_of); piece_at[pieces] = FNR
      } else if ($1 == pid) {
        call_at[++calls] = FNR; call_nr[calls] = $3
      }
      next
    }
    {
      line_at[++lines] = offset; starts[offset] = lines
      tick[lines] = is_tick()
      offset += length($0) + 1
    }
    END {
      # The first line at which the pieces tile the log: the most of the
      # first 64 pieces ending at a line start.
      best = -1
      for (l = 1; l <= lines && l <= 20000; l++) {
        end = line_at[l]; fits = 0
        for (p = 1; p <= pieces && p <= 64; p++) { end += piece[p]; if (end in starts || end == offset) fits++ }
        if (fits > best) { best = fits; first = l }
        if (fits == 64 || fits == pieces) break
      }
      wanted = pieces < 64 ? pieces : 64
      if (pieces == 0 || best < wanted - 2) { print "error the server'"'"'s writes do not tile its log"; exit }
      # Each tick line within [from, to) is placed at the piece holding it.
      p = 1; end = line_at[first] + piece[1]; n = 0
      for (l = first; l <= lines; l++) {
        if (line_at[l] < from || !tick[l]) continue
        if (line_at[l] >= to) break
        while (p <= pieces && end <= line_at[l]) { p++; end += piece[p] }
        if (p > pieces) break
        mark[++n] = piece_at[p]
      }
      if (n < 2) { print "error no ticks in the recording"; exit }
      for (c = 1; c <= calls; c++) {
        if (call_at[c] <= mark[1]) continue
        if (call_at[c] > mark[n]) break
        all++
        name = call_nr[c] in called ? called[call_nr[c]] : "syscall_" call_nr[c]
        count[name]++
      }
      printf "ticks %d\nall %d\n", n - 1, all
      for (x in count) printf "%s %d\n", x, count[x]
    }' "$1" "$2"
}

# measure NAME CURSOR: records the case until each program has had ticks + 40
# ticks in the log (the recording starts a moment after the log's window),
# and counts into work/NAME.{orbiton,reference}.{requests,calls}.counts.
measure() {
  local name=$1 cursor=$2 from to tries slice events p pid threads begin end
  orbiton_threads=$(wine_threads "$orbiton_pid") reference_threads=$(wine_threads "$reference_pid")
  if [[ -z $orbiton_threads || -z $reference_threads ]]; then
    say "cannot find the programs' threads in the server's log"
    return 1
  fi
  from=$(stat -c %s "$log")
  perf record -q -m 1024 -e raw_syscalls:sys_enter -p "$server_pid,$orbiton_pid,$reference_pid" \
    -o "$work/$name.data" 2>"$work/$name.perf" &
  recorder=$!
  # A slow machine slows the ticks; a tick stopped for good fails in time.
  for ((tries = 0; ; tries++)); do
    sleep 1
    (($(log_ticks "$from" "$orbiton_threads") > ticks + 40 && $(log_ticks "$from" "$reference_threads") > ticks + 40)) && break
    if ((tries > ticks / 5 + 60)); then
      say "the programs' ticks stopped"
      return 1
    fi
  done
  stop_recorder
  to=$(stat -c %s "$log")
  slice=$work/$name.slice events=$work/$name.events
  tail -c +$((from + 1)) "$log" | head -c $((to - from)) >"$slice"
  if ! perf script -i "$work/$name.data" -F pid,trace >"$events" 2>>"$work/$name.perf" ||
    grep -qi lost "$work/$name.perf"; then
    say "perf's recording failed: $(tail -n 3 "$work/$name.perf")"
    return 1
  fi
  read -r begin end < <(window "$slice" "$([[ $cursor == circling ]] && echo 1 || echo 0)")
  if [[ -z ${end:-} ]]; then
    say "$name: orbiton.exe accepted fewer than three circles; cannot place the window"
    return 1
  fi
  for p in orbiton reference; do
    if [[ $p == orbiton ]]; then pid=$orbiton_pid threads=$orbiton_threads; else pid=$reference_pid threads=$reference_threads; fi
    count_requests "$slice" "$begin" "$end" "$threads" >"$work/$name.$p.requests.counts"
    count_calls "$events" "$slice" "$begin" "$end" "$pid" "$threads" >"$work/$name.$p.calls.counts"
    if grep -q '^error' "$work/$name.$p.calls.counts"; then
      say "$name: $p: $(sed -n 's/^error //p' "$work/$name.$p.calls.counts")"
      return 1
    fi
  done
  rm -f "$work/$name.data" "$slice" "$events"
}

# per_tick FILE: all / ticks of a count file.
per_tick() { awk '$1 == "ticks" { n = $2 } $1 == "all" { a = $2 } END { if (n > 0) printf "%.3f\n", a / n }' "$1"; }
ticks_of() { awk '$1 == "ticks" { print $2 }' "$1"; }

# differences WHAT ORBITON REFERENCE: the requests or calls whose counts per
# tick differ by at least 0.005, largest first.
differences() {
  awk -v what="$1" '
    FNR == 1 { f++ }
    $1 == "ticks" { n[f] = $2; next }
    $1 == "all" { next }
    { c[$1, f] = $2; names[$1] = 1 }
    END {
      for (x in names) {
        d = c[x, 1] / n[1] - c[x, 2] / n[2]
        if (d >= 0.005 || d <= -0.005) printf "%+9.3f %s %s\n", d, what, x
      }
    }' "$2" "$3" | sort -rn | sed 's/^/    /'
}

row() { printf '%-20s %7s %7s  %8s %9s %7s  %8s %9s %7s\n' "$@"; }
row "" ticks "" "requests a tick" "" "" "system calls a tick" "" ""
row case orbiton ref orbiton reference diff orbiton reference diff
cases=("still visible" "still minimised" "circling visible" "circling minimised")
verdict=0
for c in "${cases[@]}"; do
  read -r cursor panel <<<"$c"
  name=${cursor}_$panel
  case_begin "$cursor" "$panel"
  sleep 2 # settle
  measure "$name" "$cursor" || exit 2
  case_end
  for p in orbiton reference; do
    n=$(ticks_of "$work/$name.$p.calls.counts")
    if ((n < ticks)); then
      say "$c: $p had $n ticks in the recording, fewer than $ticks"
      exit 2
    fi
  done
  f=$work/$name
  ro=$(per_tick "$f.orbiton.requests.counts") rr=$(per_tick "$f.reference.requests.counts")
  co=$(per_tick "$f.orbiton.calls.counts") cr=$(per_tick "$f.reference.calls.counts")
  read -r rd cd over < <(awk -v ro="$ro" -v rr="$rr" -v co="$co" -v cr="$cr" -v mr="$max_requests" -v mc="$max_calls" 'BEGIN {
      rd = ro - rr; cd = co - cr
      printf "%+.3f %+.3f %d\n", rd, cd, (rd > mr + 1e-9 || cd > mc + 1e-9)
    }')
  row "$cursor, $panel" "$(ticks_of "$f.orbiton.calls.counts")" "$(ticks_of "$f.reference.calls.counts")" \
    "$ro" "$rr" "$rd" "$co" "$cr" "$cd"
  differences request "$f.orbiton.requests.counts" "$f.reference.requests.counts"
  differences call "$f.orbiton.calls.counts" "$f.reference.calls.counts"
  if ((over)); then
    printf '  FAIL: orbiton.exe makes more than %s requests or %s system calls a tick above the reference\n' "$max_requests" "$max_calls"
    verdict=1
  fi
done
if ! kill -0 "$orbiton_pid" 2>/dev/null || ! kill -0 "$reference_pid" 2>/dev/null; then
  say "a program ended during the cases"
  exit 2
fi
stop_both || exit 2
if ((verdict)); then
  echo "requests: orbiton.exe asks more of the system a tick than the reference"
else
  echo "requests: orbiton.exe asks no more of the system a tick than the reference (within $max_requests requests and $max_calls system calls)"
fi
exit "$verdict"
