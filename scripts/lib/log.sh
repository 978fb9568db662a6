# shellcheck shell=bash
# The one logger of the scripts: a line that names who speaks, then what it
# says ("[bare] root ready after 40 s", "fuzz: building preset fuzz").
# People read these lines, and some scripts read others' (.ci/run looks for
# "[bare] running in"), so each script keeps its prefix.
#
#   log_as '[bare]'                say's prefix; its lines go to standard error
#   log_as 'fuzz:' stdout          ... or to standard output
#   say MESSAGE...                 "PREFIX MESSAGE"
#   log_line PREFIX MESSAGE...     "PREFIX MESSAGE" on standard error, whatever
#                                  say's prefix is: for the helpers that other
#                                  scripts source and that speak under a name
#                                  of their own (wine-env.sh, tests/e2e/lib.sh)

# Until log_as: the script's name, on standard error.
LOG_PREFIX=${LOG_PREFIX:-${0##*/}:}
LOG_FD=${LOG_FD:-2}

log_as() {
  LOG_PREFIX=${1:?usage: log_as PREFIX [stderr|stdout]}
  case ${2:-stderr} in
    stderr) LOG_FD=2 ;;
    stdout) LOG_FD=1 ;;
    *) echo "usage: log_as PREFIX [stderr|stdout]" >&2; return 2 ;;
  esac
}

log_line() { printf '%s %s\n' "$1" "${*:2}" >&2; }

# say writes through log_line, whose standard error goes where say's lines go.
say() { log_line "$LOG_PREFIX" "$@" 2>&"$LOG_FD"; }
