# shellcheck shell=bash
# The one polling loop of the scripts and tests.
#
#   wait_until [--every S] SECONDS [!] COMMAND [ARGS...]
#
# Runs COMMAND until it succeeds (after "!": until it fails): at once, and
# again after each pause of S seconds (default 0.1), SECONDS / S pauses at
# the most. Returns 0 as soon as it has, 1 when the last try too came
# out otherwise, 2 on a usage error. Both numbers may have a fraction down
# to the millisecond (0.05). The timeout counts the pauses, not the time the
# command itself takes, so that a slow command on a busy machine gets as
# many tries as on an idle one. The command's standard output is dropped
# (it answers with its exit code); what a function sets stays set.

# wait_ms VAR SECONDS: SECONDS (digits with an optional fraction) as whole
# milliseconds in VAR; 1 when it is no such number.
wait_ms() {
  [[ $2 =~ ^([0-9]*)(\.([0-9]*))?$ && $2 != . && -n $2 ]] || return 1
  local whole=${BASH_REMATCH[1]:-0} fraction=${BASH_REMATCH[3]}000
  printf -v "$1" '%d' $((10#$whole * 1000 + 10#${fraction:0:3}))
}

wait_until() {
  local usage='usage: wait_until [--every S] SECONDS [!] COMMAND [ARGS...]'
  local every=0.1 every_ms total_ms tries negate=0 rc
  if [[ ${1:-} == --every ]]; then
    every=${2:-}
    shift 2 || { echo "$usage" >&2; return 2; }
  fi
  if ! wait_ms every_ms "$every" || ((every_ms == 0)) || ! wait_ms total_ms "${1:-}"; then
    echo "$usage" >&2
    return 2
  fi
  shift
  [[ ${1:-} == '!' ]] && { negate=1; shift; }
  (($#)) || { echo "$usage" >&2; return 2; }
  tries=$((total_ms / every_ms))
  while :; do
    "$@" >/dev/null
    rc=$?
    (((rc == 0) != negate)) && return 0
    ((tries-- > 0)) || return 1
    sleep "$every"
  done
}
