#!/usr/bin/env bash
# Long runs of the whole program, not part of CI.
#
#   scripts/soak.sh native [TICKS] [SEED]
#       The program over the fake desktop under ASan and UBSan (preset
#       native-asan): TICKS timer ticks (default 1 700 000, a day at 50 ms)
#       of random motion, circles, confirmation boxes and reloads. Prints
#       the figures (ticks, circles, actions, boxes, dropped circles, memory
#       in use at the start, middle and end) and exits non-zero on any
#       finding. CI runs the same test in a short form (ctest: soak_short).
#
#   scripts/soak.sh wine [MINUTES]
#       The real orbiton.exe (preset win32) under Wine on a private Xvfb for
#       MINUTES (default 10), drawing real circles with xdotool: every kind,
#       every quadrant, several sizes. Every slot starts the marker program;
#       at the end the number of markers must equal the number of circles
#       drawn. Prints both; exits non-zero when they differ.
#
# ORBITON_JOBS sets the number of build jobs (default 3).
set -u
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
jobs=${ORBITON_JOBS:-3}

native() {
  local ticks=${1:-1700000} seed=${2:-1} start rc
  cd "$root" || return 1
  { cmake --preset native-asan && cmake --build --preset native-asan -j "$jobs" --target orbiton_soak; } \
    >"$root/build/soak-build.log" 2>&1 || {
    tail -n 30 "$root/build/soak-build.log" >&2
    echo "soak: building the native-asan preset failed" >&2
    return 1
  }
  start=$EPOCHREALTIME
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ORBITON_SOAK_TICKS=$ticks ORBITON_SOAK_SEED=$seed "$root/build/native-asan/tests/orbiton_soak"
  rc=$?
  awk -v a="$start" -v b="$EPOCHREALTIME" -v rc="$rc" \
    'BEGIN { printf "soak: wall time %.1f s for the whole process (exit %d)\n", b - a, rc }'
  return "$rc"
}

wine_soak() {
  local minutes=${1:-10}
  if ! [[ $minutes =~ ^[0-9]+$ ]] || ((minutes < 1)); then
    echo "usage: scripts/soak.sh wine [MINUTES]" >&2
    return 2
  fi
  # The end-to-end helpers, without becoming one of the scenarios that
  # tests/e2e/run.sh runs.
  # shellcheck source=tests/e2e/lib.sh
  source "$root/tests/e2e/lib.sh"
  if [[ ! -f $ORBITON_EXE ]]; then
    (cd "$root" && cmake --preset win32 >/dev/null && cmake --build --preset win32 -j "$jobs" >/dev/null) || {
      echo "soak: building the win32 preset failed" >&2
      return 1
    }
  fi
  e2e_setup
  e2e_prefix soak

  local kinds=(D0R D0L D1R D1L D2R D2L) seed=() k
  # A longer timeout than the default, so that a busy machine slowing the
  # pointer does not make a circle time out: what is counted here is
  # circles against actions, not the timeout.
  seed=('ORBITON/iniset=1' 'ORBITON/MinRadius=30' 'ORBITON/kakunin=False' 'ORBITON/timeout=3000')
  for k in "${kinds[@]}"; do seed+=("$(marker_slot "$k/D0" "$k")"); done
  reg_seed "${seed[@]}" || { fail "the slots are seeded"; e2e_finish; }
  check "the panel appears" start_orbiton

  # Circles as far from the panel (top-left) as the quadrants allow, with
  # radii well above MinRadius; a button is 1 (left) or 3 (right).
  local -A drawn=()
  local total=0 until=$((SECONDS + minutes * 60)) next_report=$((SECONDS + 60))
  local quadrant cx cy r dir button kind
  RANDOM=${ORBITON_SOAK_SEED:-1}
  while ((SECONDS < until)); do
    quadrant=$((RANDOM % 4))
    r=$((60 + RANDOM % 91))
    case $quadrant in
      0) cx=$((300 + RANDOM % 60)) cy=$((220 + RANDOM % 40)) ;;
      1) cx=$((660 + RANDOM % 150)) cy=$((200 + RANDOM % 50)) ;;
      2) cx=$((200 + RANDOM % 150)) cy=$((560 + RANDOM % 40)) ;;
      3) cx=$((660 + RANDOM % 150)) cy=$((560 + RANDOM % 40)) ;;
    esac
    ((cx - r >= 0 && cx + r <= 1023 && cy - r >= 0 && cy + r <= 767)) || continue
    case $((RANDOM % 3)) in 0) button=none ;; 1) button=3 ;; 2) button=1 ;; esac
    ((RANDOM % 2)) && dir=cw || dir=ccw
    case $button/$dir in
      none/cw) kind=D0R ;; none/ccw) kind=D0L ;; 3/cw) kind=D1R ;;
      3/ccw) kind=D1L ;; 1/cw) kind=D2R ;; 1/ccw) kind=D2L ;;
    esac
    draw_circle "$cx" "$cy" "$r" "$dir" 1.25 "$button" || continue
    drawn[$kind]=$((${drawn[$kind]:-0} + 1))
    total=$((total + 1))
    if ((SECONDS >= next_report)); then
      e2e_log "$total circles drawn, $(markers | wc -l) markers so far"
      next_report=$((SECONDS + 60))
    fi
  done
  settle

  local ran
  ran=$(markers | wc -l)
  printf 'soak: %d circles drawn, %d actions (markers) in %d minutes\n' "$total" "$ran" "$minutes"
  for k in "${kinds[@]}"; do
    printf 'soak:   %s drawn %d, ran %d\n' "$k" "${drawn[$k]:-0}" "$(markers | grep -cxF "$k")"
  done
  check "circles were drawn" test "$total" -gt 0
  check_eq "as many actions as circles" "$total" "$ran"
  for k in "${kinds[@]}"; do
    check_eq "as many $k actions as $k circles" "${drawn[$k]:-0}" "$(markers | grep -cxF "$k")"
  done
  check "the program still runs" kill -0 "${ORBITON_PID:-0}"
  stop_orbiton
  check_eq "and ends with exit code 0 when closed" 0 "$?"
  e2e_finish
}

case ${1:-} in
  native) shift; native "$@" ;;
  wine) shift; wine_soak "$@" ;;
  *)
    echo "usage: scripts/soak.sh native [TICKS] [SEED] | wine [MINUTES]" >&2
    exit 2
    ;;
esac
