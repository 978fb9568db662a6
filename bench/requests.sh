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
# - System calls: perf counts them without stopping the programs (a tracer
#   that stops each call, as strace does, makes ticks late). perf also
#   records, from the server's start, each write of the server's log, so
#   that every line of the log has its moment among the programs' calls.
# A tick is a WM_TIMER of the program's tick timer (id 1) as the server
# hands it out. It lasts until the next one; it counts when the message
# loop waited once in it. A late tick finds the next one waiting and skips
# the wait, a wake-up by anything else adds one: neither is the tick's
# doing, so such ticks are left out, and only their number is compared.
# Every count runs from a program's first tick in the case's window to its
# last and is divided by the ticks counted. While circling, both windows
# begin and end halfway between two accepted circles, so that they hold
# the same circles.
# Both programs tick every 70 ms here (the program's "timer" setting, the
# reference's second argument): Wine answers GetAsyncKeyState from a cache
# for 50 ms, so at the default 50 ms whether a tick's button reads reach
# the server is a toss-up on each tick.
#
#   bash bench/requests.sh               build/win32 executables (built first)
#   BENCH_TICKS=1200 bash bench/requests.sh   longer cases (default 200 ticks)
#   BENCH_TICK_MS=50 bash bench/requests.sh   another period (default 70 ms)
#   BENCH_ORBITON=/other/orbiton.exe bash bench/requests.sh   another build
#   BENCH_STOPMODE=2 bash bench/requests.sh   both following CapsLock
#   BENCH_KEEP=/tmp/counts bash bench/requests.sh   keeps the logs and counts
#   BENCH_TEMPLATE=DIR bash bench/requests.sh   starts from a copy of a prepared
#       32-bit prefix, the end-to-end run's template (scripts/test.sh passes it)
#
# Exits 1 when orbiton.exe makes more than 0.05 requests or 0.1 system calls
# a tick more than the reference in any case, or has many more ticks left
# out; 2 when it could not measure; 3 when perf may not count system calls
# (not root, and kernel.perf_event_paranoid above -1).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
# shellcheck source=bench/bench_prefix.sh
source "$root/bench/bench_prefix.sh"

# A prefix of the end-to-end run is made as bench_prepare makes its own
# (orbiton_make_prefix, the same locale, 32-bit); tests/e2e/lib.sh marks it
# ready once made and no scenario writes to it. A whole copy of it shares
# nothing with it and costs a fraction of a second where making one costs
# ten to twenty, so bench_prepare takes that copy when there is one.
if [[ -n ${BENCH_TEMPLATE:-} ]]; then
  if [[ -f $BENCH_TEMPLATE/.e2e-ready ]] && grep -qx '#arch=win32' "$BENCH_TEMPLATE/system.reg" 2>/dev/null; then
    orbiton_make_prefix() {
      [[ ! -e $1 ]] && cp -a "$BENCH_TEMPLATE" "$1" && rm -f "$1/.e2e-ready" && orbiton_wine_vars "$1"
    }
  else
    say "$BENCH_TEMPLATE is no prepared 32-bit prefix; making one"
  fi
fi

ticks=${BENCH_TICKS:-200} stopmode=${BENCH_STOPMODE:-1} tick_ms=${BENCH_TICK_MS:-70}
max_requests=0.05 max_calls=0.1
if ! [[ $ticks =~ ^[0-9]+$ ]] || ((ticks < 100)); then
  echo "requests: BENCH_TICKS must be a whole number of at least 100" >&2
  exit 2
fi
if ! [[ $tick_ms =~ ^[0-9]+$ ]] || ((tick_ms < 20 || tick_ms > 1000)); then
  echo "requests: BENCH_TICK_MS must be a whole number from 20 to 1000" >&2
  exit 2
fi
if ! [[ $stopmode =~ ^[1-3]$ ]]; then
  echo "requests: BENCH_STOPMODE must be 1, 2 or 3" >&2
  exit 2
fi
missing=()
for tool in perf taskset wine wineserver Xvfb xdotool cmake; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "requests: missing ${missing[*]} (bash scripts/install-deps.sh installs them)" >&2
  exit 2
fi
if ! why=$(perf stat -e raw_syscalls:sys_enter true 2>&1 >/dev/null); then
  if (($(id -u) != 0)); then
    echo "requests: perf may not count system calls here: run as root (kernel.perf_event_paranoid is $(cat /proc/sys/kernel/perf_event_paranoid 2>/dev/null))" >&2
    exit 3
  fi
  echo "requests: perf cannot count system calls here:" >&2
  echo "$why" | tail -n 3 >&2
  exit 2
fi

# Everything this starts (X server, wineserver, the programs, xdotool) runs
# before the machine's other work: a pointer that stops for 100 ms under
# load makes Wine ask X for the cursor on that tick, and a stopped tick
# comes late.
renice -n -20 -p $$ >/dev/null 2>&1 || say "cannot raise the priority: load may disturb the counts"

recorder='' server_recorder=''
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
  # BENCH_KEEP=DIR keeps the server's log, perf's time lines and the counts.
  if [[ -n ${BENCH_KEEP:-} ]]; then
    orbiton_stop_wine "$work/prefix"
    [[ -n $server_recorder ]] && wait "$server_recorder" 2>/dev/null
    mkdir -p "$BENCH_KEEP" && cp "$work"/server.{log,data,script,perf} "$work"/pieces{,.check} "$work"/*.{counts,events,window} "$BENCH_KEEP"/ 2>/dev/null
  fi
}
wine reg add 'HKCU\Software\ORBITON\ORBITON' /v stopmode /d "$stopmode" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\ORBITON\ORBITON' /v timer /d "$tick_ms" /f >/dev/null 2>&1

# The server and both programs run on one processor, and perf on the
# monotonic clock, so that its time line is in the order in which they ran.
cpu=$(awk '$1 == "Cpus_allowed_list:" { n = split($2, a, /[-,]/); print a[n] }' /proc/self/status)
# The prefix's server again, logging every request from the start, so that
# every thread's first request (which names its Unix ids) is seen, and
# under perf from its start, so that the n-th write of the log to standard
# error is the log's n-th piece from its first byte.
orbiton_stop_wine "$work/prefix"
log=$work/server.log
# shellcheck disable=SC2016 # expanded by that shell
perf record -q -k monotonic -e syscalls:sys_enter_write --filter 'fd == 2' -o "$work/server.data" \
  -- taskset -c "$cpu" sh -c 'echo $$ >"$1"; exec wineserver -f -d1 2>"$2"' sh "$work/server.pid" "$log" \
  2>"$work/server.perf" &
server_recorder=$!
# The programs must find this server running, or wine starts another one:
# its socket, in the folder it works in.
server_pid=
# server_listening: the server has said its process id, and its socket is there.
server_listening() {
  [[ -s $work/server.pid ]] && server_pid=$(cat "$work/server.pid")
  [[ -n $server_pid && -S /proc/$server_pid/cwd/socket ]]
}
if ! wait_until 10 server_listening; then
  say "the wineserver did not start: $(tail -n 3 "$work/server.perf")"
  exit 2
fi
start_both orbiton || exit 2
for pid in "$orbiton_pid" "$reference_pid"; do
  if ! taskset -a -p -c "$cpu" "$pid" >/dev/null; then
    say "cannot keep the programs on processor $cpu"
    exit 2
  fi
done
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

# window FROM TO CIRCLING: the bytes of the log that a case's counts run
# between: FROM to TO, or while circling the points halfway between the
# first two and the last two circles that orbiton.exe accepted in it
# (nothing when it accepted fewer than three).
window() {
  tail -c +$(($1 + 1)) "$log" | head -c $(($2 - $1)) | awk -v base="$1" -v threads="$orbiton_threads" \
    -v circling="$3" "$log_awk"'
    BEGIN { mine(threads); offset = base }
    is_tick() { walked = 0 }
    ($1 in ours) && $2 == "get_window_tree(" && !walked { walked = 1; at[++n] = offset }
    { offset += length($0) + 1 }
    END {
      if (!circling) print base, offset
      else if (n >= 3) print int((at[1] + at[2]) / 2), int((at[n - 1] + at[n]) / 2)
    }'
}

# unrepeated NAME: perf script's lines from standard input to standard
# output, without the lines that repeat the line before them; how many were
# left out goes to work/NAME.repeats. perf now and then writes a short run
# of records into its file twice, byte for byte: the same thread, the same
# moment to the nanosecond, the same arguments (seen with perf 6.1 on a
# 6.18 kernel: two writes of the server, then the round's end, then the
# same two records again). Sorted by time, each copy follows its record. A
# thread cannot enter two system calls in one nanosecond, so such a line
# is always a copy, and counting it would count a write or a call twice.
unrepeated() {
  awk -v out="$work/$1.repeats" '$0 == last { n++; next } { last = $0; print } END { print n + 0 >out }'
}

# say_repeats NAME WHAT: says how many records of WHAT perf wrote twice.
say_repeats() {
  local n
  n=$(cat "$work/$1.repeats" 2>/dev/null)
  ((${n:-0} == 0)) || say "perf wrote $n of $2 twice (the same record to the nanosecond); each is taken once"
}

# pieces: work/pieces, one line per write of the log by the server: its
# first byte, the byte after it and its moment. Fails unless the writes
# tile the log from its first byte, each ending where a line ends (a piece
# of 4096 bytes or more may end inside a long line).
pieces() {
  perf script -i "$work/server.data" --ns -F time,trace 2>"$work/server.script" | unrepeated server |
    awk '
      function hex(s,    v, i) {
        v = 0
        for (i = 3; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
        return v
      }
      { t = $1; sub(/:$/, "", t); n = hex($NF); print at + 0, at + n, t; at += n }' >"$work/pieces"
  if grep -qi lost "$work/server.script"; then
    say "perf lost some of the server's writes: $(grep -i lost "$work/server.script" | head -n 1)"
    return 1
  fi
  say_repeats server "the server's writes"
  awk '
    FNR == NR { end[FNR] = $2; size[FNR] = $2 - $1; pieces = FNR; next }
    { offset += length($0) + 1; starts[offset] = 1 }
    END {
      for (p = 1; p <= pieces; p++)
        if (!(end[p] in starts) && size[p] < 4096) { print "piece " p " ends inside a line"; exit 1 }
      if (pieces == 0) { print "no piece"; exit 1 }
    }' "$work/pieces" "$log" >"$work/pieces.check" || {
    say "the server's writes in perf's time line do not tile its log: $(cat "$work/pieces.check")"
    return 1
  }
}

# count CASE PID THREADS: the process's requests and system calls over its
# regular ticks in the case's window. Each tick is placed at the write of
# its line: the program hears of the tick only after that write, from the
# reply the server writes next. EVENTS (perf script -F pid,tid,time,trace)
# have "<process id>/<thread id>", the moment and "NR <number> (<arguments>)".
# Prints "ticks N", "irregular N", "requests N", "calls N", then
# "request:NAME N" and "call:NAME N".
count() {
  local name=$1 begin end first last
  read -r begin end <"$work/$name.window"
  # The recording's first and last moments: only ticks between them count.
  first=$(head -n 1 "$work/$name.events" | awk '{ sub(/:$/, "", $2); print $2 }')
  last=$(tail -n 1 "$work/$name.events" | awk '{ sub(/:$/, "", $2); print $2 }')
  tail -c +$((begin + 1)) "$log" | head -c $((end - begin)) |
    awk -v base="$begin" -v pid="$2" -v threads="$3" -v events="$work/$name.events" \
      -v pieces="$work/pieces" -v first="${first:-0}" -v last="${last:-0}" "$log_awk"'
    BEGIN {
      mine(threads); offset = base
      # i386 numbers, as 32-bit Wine makes them; others print as numbers.
      split("3 read 4 write 5 open 6 close 20 getpid 37 kill 54 ioctl 102 socketcall 142 _newselect " \
        "146 writev 168 poll 175 rt_sigprocmask 192 mmap2 224 gettid 240 futex 265 clock_gettime " \
        "270 tgkill 309 ppoll 370 sendmsg 372 recvmsg 403 clock_gettime64 414 ppoll_time64 " \
        "422 futex_time64", pairs, " ")
      for (i = 1; i in pairs; i += 2) called[pairs[i]] = pairs[i + 1]
    }
    function moment(at,    f) {
      # The piece holding byte at; pieces come in order, and so do ticks.
      while (piece_end <= at) {
        if ((getline piece < pieces) <= 0) return ""
        split(piece, f, " "); piece_end = f[2]; piece_time = f[3]
      }
      return piece_time
    }
    {
      at = offset; offset += length($0) + 1
      if (is_tick()) {
        m = moment(at)
        if (m == "" || m + 0 >= last + 0) exit
        if (m + 0 <= first + 0) { n = 0; next }
        if (n) {
          regular[n] = waits == 1
          if (regular[n]) for (x in asked) requests[x] += asked[x]
          else irregular++
        }
        split("", asked); waits = 0
        mark[++n] = m
      } else if (n && is_request()) {
        x = substr($2, 1, length($2) - 1)
        asked[x]++; waits += x == "select"
      }
    }
    END {
      if (n < 2) { print "error no ticks in the recording"; exit }
      # Tick k holds the calls after its mark up to the next one.
      k = 1
      while ((getline e < events) > 0) {
        split(e, f, " ")
        split(f[1], ids, "/")
        if (ids[1] != pid) continue
        t = f[2]; sub(/:$/, "", t)
        if (t + 0 <= mark[1] + 0) continue
        while (k < n && t + 0 > mark[k + 1] + 0) k++
        if (k == n) break
        if (!regular[k]) continue
        x = f[4] in called ? called[f[4]] : "syscall_" f[4]
        made[x]++
      }
      for (x in requests) all_requests += requests[x]
      for (x in made) all_calls += made[x]
      printf "ticks %d\nirregular %d\nrequests %d\ncalls %d\n", n - 1 - irregular, irregular, all_requests, all_calls
      for (x in requests) printf "request:%s %d\n", x, requests[x]
      for (x in made) printf "call:%s %d\n", x, made[x]
    }'
}

# record NAME CURSOR: perf records both programs' calls until each has had
# ticks + 40 ticks in the log (the recording starts a moment after the
# log's window), into work/NAME.events; work/NAME.window gets the bytes of
# the log that the counts run between.
record() {
  local name=$1 cursor=$2 from to
  from=$(stat -c %s "$log")
  perf record -q -m 1024 -k monotonic -e raw_syscalls:sys_enter -p "$orbiton_pid,$reference_pid" \
    -o "$work/$name.data" 2>"$work/$name.perf" &
  recorder=$!
  # A slow machine slows the ticks; a tick stopped for good fails in time.
  sleep 1
  if ! wait_until --every 1 $((ticks * tick_ms / 250 + 61)) enough_ticks "$from"; then
    say "the programs' ticks stopped"
    return 1
  fi
  stop_recorder
  to=$(stat -c %s "$log")
  if ! perf script -i "$work/$name.data" --ns -F pid,tid,time,trace 2>>"$work/$name.perf" |
    unrepeated "$name" >"$work/$name.events" || grep -qi lost "$work/$name.perf"; then
    say "perf's recording failed: $(tail -n 3 "$work/$name.perf")"
    return 1
  fi
  say_repeats "$name" "the programs' system calls"
  rm -f "$work/$name.data"
  window "$from" "$to" "$([[ $cursor == circling ]] && echo 1 || echo 0)" >"$work/$name.window"
  if ! [[ -s $work/$name.window ]]; then
    say "$name: orbiton.exe accepted fewer than three circles; cannot place the window"
    return 1
  fi
}

# enough_ticks FROM: both programs have had ticks + 40 ticks in the log
# after byte FROM.
enough_ticks() {
  (($(log_ticks "$1" "$orbiton_threads") > ticks + 40 && $(log_ticks "$1" "$reference_threads") > ticks + 40))
}

# field FILE KEY: a value of a count file; per_tick FILE KEY: it over the ticks.
field() { awk -v key="$2" '$1 == key { print $2 }' "$1"; }
per_tick() { awk -v key="$2" '$1 == "ticks" { n = $2 } $1 == key { a = $2 } END { if (n > 0) printf "%.3f\n", a / n }' "$1"; }

# differences ORBITON REFERENCE: the requests and calls whose counts per tick
# differ by at least 0.005, largest first.
differences() {
  awk '
    FNR == 1 { f++ }
    $1 == "ticks" { n[f] = $2; next }
    $1 ~ /:/ { c[$1, f] = $2; names[$1] = 1 }
    END {
      for (x in names) {
        d = c[x, 1] / n[1] - c[x, 2] / n[2]
        split(x, what, ":")
        if (d >= 0.005 || d <= -0.005) printf "%+9.3f %s %s\n", d, what[1], what[2]
      }
    }' "$1" "$2" | sort -rn | sed 's/^/    /'
}

orbiton_threads=$(wine_threads "$orbiton_pid") reference_threads=$(wine_threads "$reference_pid")
if [[ -z $orbiton_threads || -z $reference_threads ]]; then
  say "cannot find the programs' threads in the server's log"
  exit 2
fi
cases=("still visible" "still minimised" "circling visible" "circling minimised")
for c in "${cases[@]}"; do
  read -r cursor panel <<<"$c"
  say "$c: $ticks ticks of $tick_ms ms"
  case_begin "$cursor" "$panel"
  sleep 2 # settle
  record "${cursor}_$panel" "$cursor" || exit 2
  case_end
done
if ! kill -0 "$orbiton_pid" 2>/dev/null || ! kill -0 "$reference_pid" 2>/dev/null; then
  say "a program ended during the cases"
  exit 2
fi
stop_both || exit 2
# The server's recording ends with the server.
orbiton_stop_wine "$work/prefix"
wait "$server_recorder"
server_recorder=
pieces || exit 2

row() { printf '%-19s %6s %4s %5s %4s  %7s %7s %7s  %7s %7s %7s\n' "$@"; }
row "" "ticks" "" "left" "out" "requests a tick" "" "" "system calls a tick" "" ""
row case orb ref orb ref orbiton ref diff orbiton ref diff
verdict=0
for c in "${cases[@]}"; do
  read -r cursor panel <<<"$c"
  name=${cursor}_$panel
  o=$work/$name.orbiton.counts r=$work/$name.reference.counts
  count "$name" "$orbiton_pid" "$orbiton_threads" >"$o"
  count "$name" "$reference_pid" "$reference_threads" >"$r"
  for f in "$o" "$r"; do
    if grep -q '^error' "$f"; then
      say "$c: $(sed -n 's/^error //p' "$f")"
      exit 2
    fi
    if (($(field "$f" ticks) < ticks / 2)); then
      say "$c: $(field "$f" ticks) regular ticks of $ticks; the machine is too busy to count"
      exit 2
    fi
  done
  read -r rd cd late over < <(awk -v ro="$(per_tick "$o" requests)" -v rr="$(per_tick "$r" requests)" \
    -v co="$(per_tick "$o" calls)" -v cr="$(per_tick "$r" calls)" -v lo="$(field "$o" irregular)" \
    -v lr="$(field "$r" irregular)" -v n="$(field "$r" ticks)" -v mr="$max_requests" -v mc="$max_calls" 'BEGIN {
      rd = ro - rr; cd = co - cr
      # Left-out ticks come with load, to either program; many more of the
      # program'"'"'s mean ticks that are late or woken again.
      late = lo - lr > 5 + n / 50
      printf "%+.3f %+.3f %d %d\n", rd, cd, late, (rd > mr + 1e-9 || cd > mc + 1e-9)
    }')
  row "$cursor, $panel" "$(field "$o" ticks)" "$(field "$r" ticks)" "$(field "$o" irregular)" "$(field "$r" irregular)" \
    "$(per_tick "$o" requests)" "$(per_tick "$r" requests)" "$rd" "$(per_tick "$o" calls)" "$(per_tick "$r" calls)" "$cd"
  differences "$o" "$r"
  if ((over)); then
    printf '  FAIL: orbiton.exe makes more than %s requests or %s system calls a tick above the reference\n' "$max_requests" "$max_calls"
    verdict=1
  fi
  if ((late)); then
    echo "  FAIL: many more of orbiton.exe's ticks than of the reference's are late or woken again"
    verdict=1
  fi
done
if ((verdict)); then
  echo "requests: orbiton.exe asks more of the system a tick than the reference"
else
  echo "requests: orbiton.exe asks no more of the system a tick than the reference (within $max_requests requests and $max_calls system calls)"
fi
exit "$verdict"
