# shellcheck shell=bash
# Counting checks, for the end-to-end scenarios (tests/e2e/lib.sh) and the
# package check (scripts/check-package.sh): a line "PASS NAME" or
# "FAIL NAME: DETAIL" for each check and, last, "N passed, N failed", the
# line that tests/e2e/run.sh and scripts/test.sh add up.
#
#   pass NAME                        counts a passed check
#   fail NAME [DETAIL]               counts a failed one, then runs on_fail
#   check NAME COMMAND [ARGS...]     passes when the command exits 0
#   check_eq NAME EXPECTED ACTUAL    passes when the two texts are the same
#   results_finish                   the summary line, and exit
#
# A script that keeps something of a failure (a screenshot) redefines
# on_fail after sourcing this; RESULTS_FAILED is the failure's number.

RESULTS_PASSED=0
RESULTS_FAILED=0

on_fail() { :; }

pass() {
  RESULTS_PASSED=$((RESULTS_PASSED + 1))
  printf 'PASS %s\n' "$1"
}

fail() {
  RESULTS_FAILED=$((RESULTS_FAILED + 1))
  printf 'FAIL %s%s\n' "$1" "${2:+: $2}"
  on_fail
}

# check NAME COMMAND [ARGS...]: only the exit code counts; the command's
# standard output is dropped.
check() {
  local name=$1
  shift
  if "$@" >/dev/null; then pass "$name"; else fail "$name" "'$*' exited $?"; fi
}

# check_eq NAME EXPECTED ACTUAL: a failure shows both texts, or for texts
# of several lines the differing lines (diff -u, expected first).
check_eq() {
  if [[ $2 == "$3" ]]; then
    pass "$1"
  elif [[ $2$3 == *$'\n'* ]]; then
    fail "$1" $'differs:\n'"$(diff -u --label expected --label actual <(printf '%s\n' "$2") <(printf '%s\n' "$3") | tail -n +3)"
  else
    fail "$1" "expected '$2', got '$3'"
  fi
}

# results_finish: prints "N passed, N failed" and exits, with 0 only when
# at least one check ran and none failed.
results_finish() {
  printf '%d passed, %d failed\n' "$RESULTS_PASSED" "$RESULTS_FAILED"
  ((RESULTS_FAILED == 0 && RESULTS_PASSED > 0))
  exit
}
