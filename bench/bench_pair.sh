# shellcheck shell=bash
# Sourced after bench_prefix.sh, once bench_prepare has put probe.exe beside
# the two programs, by the benchmarks that run orbiton.exe and
# tick_reference.exe side by side (tick_cost.sh, requests.sh): finding,
# starting and closing the two, and the four cases they are measured in
# (the cursor still or circling, both windows shown or both minimised).
#
#   stopmode          the stop mode both follow (1 unless set before start_both)
#   tick_ms           the reference's tick period (50 unless set); the
#                     program's comes from its "timer" setting
#   start_both FIRST  both fresh, FIRST (orbiton or reference) first; sets
#                     orbiton_pid and reference_pid
#   stop_both         closes both windows and waits for the processes
#   case_begin CURSOR PANEL   still|circling, visible|minimised
#   case_end          stops the circling
# A script with more to stop on exit redefines bench_stop_extra and calls
# case_end from it.

# work is set by bench_prepare.
# shellcheck disable=SC2154
probe() { wine 'C:\bench\probe.exe' "$@" 2>/dev/null; }

# pid_of EXE: the Wine process of this prefix running EXE.
pid_of() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/cmdline" | grep -qxF "C:\\bench\\$1" || continue
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$work/prefix" || continue
    printf '%s\n' "${p#/proc/}"
    return 0
  done
  return 1
}

start_orbiton() {
  wine 'C:\bench\orbiton.exe' >>"$work/orbiton.out" 2>&1 &
  probe find-class ORBITON32 >/dev/null
}
start_reference() {
  wine 'C:\bench\tick_reference.exe' "${stopmode:-1}" "${tick_ms:-50}" >>"$work/reference.out" 2>&1 &
  probe find-class OrbitonTickReference >/dev/null
}
start_both() {
  local ok
  if [[ $1 == orbiton ]]; then start_orbiton && start_reference; else start_reference && start_orbiton; fi
  ok=$?
  if ((ok != 0)); then
    say "the two windows did not appear"
    return 1
  fi
  if ! orbiton_pid=$(pid_of orbiton.exe) || ! reference_pid=$(pid_of tick_reference.exe); then
    say "cannot find the programs' processes"
    return 1
  fi
}

stop_both() {
  local window
  for window in ORBITON32 OrbitonTickReference; do probe post "$window" - WM_CLOSE 0 0 >/dev/null; done
  wait_until 10 both_ended || { say "the programs did not end"; return 1; }
}
both_ended() { ! kill -0 "$orbiton_pid" 2>/dev/null && ! kill -0 "$reference_pid" 2>/dev/null; }

# circling: moves the pointer round a circle clear of both windows, 48 steps
# of 20 ms a turn, until killed. One xdotool makes 50 turns: a new one for
# every turn would stop the pointer for its start-up once a turn.
circling() {
  local -a path
  mapfile -t path < <(awk 'BEGIN {
      pi = atan2(0, -1)
      for (turn = 0; turn < 50; turn++)
        for (k = 0; k < 48; k++) printf "mousemove\n%d\n%d\nsleep\n0.02\n", 600 + 150 * sin(2 * pi * k / 48), 450 - 150 * cos(2 * pi * k / 48)
    }')
  local mover=
  # The xdotool under way stops with the circling, not when its turns are done.
  trap '[[ -n $mover ]] && kill "$mover" 2>/dev/null; exit 0' TERM
  while :; do
    xdotool "${path[@]}" &
    mover=$!
    wait "$mover"
  done
}

show_both() {
  local command=$1 state=$2 window
  for window in ORBITON32 OrbitonTickReference; do
    probe post "$window" - WM_SYSCOMMAND "$command" 0 >/dev/null
    probe state "$(probe find-class "$window")" "iconic=$state" >/dev/null
  done
}

circler=
case_begin() {
  if [[ $2 == visible ]]; then show_both 0xF120 0; else show_both 0xF020 1; fi # SC_RESTORE, SC_MINIMIZE
  xdotool mousemove 600 300
  if [[ $1 == circling ]]; then
    circling &
    circler=$!
  fi
}
case_end() {
  [[ -n $circler ]] || return 0
  kill "$circler" 2>/dev/null
  wait "$circler" 2>/dev/null
  circler=
}
bench_stop_extra() { case_end; }
