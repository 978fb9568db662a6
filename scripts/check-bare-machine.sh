#!/usr/bin/env bash
# Runs one command of this checkout on a bare Debian 12 machine: a fresh
# minimal root (debootstrap minbase with ca-certificates and git, nothing
# else), a clone of this checkout's HEAD in it, and the command run there
# inside a chroot with a clean environment. This is how a new user's machine
# starts out, so whatever the command needs it has to install itself.
#
#   scripts/check-bare-machine.sh COMMAND [ARGS...]
#   e.g. scripts/check-bare-machine.sh bash scripts/test.sh
#
# Runs as root (debootstrap, mount and chroot need it); installs debootstrap
# when it is missing. The root comes from the mirror that this machine's own
# apt sources name and is cached as a tarball between runs; each run unpacks
# it into a new temporary directory, which is removed again afterwards.
#
# Variables:
#   ORBITON_BARE_TARBALL  the cached root (default
#                         /var/cache/orbiton/bare-bookworm.tar.gz); made when
#                         missing
#   ORBITON_BARE_REFRESH=1  make the cached root anew
#   ORBITON_BARE_KEEP=1   keep the root (unmounted) for a look afterwards
#   ORBITON_JOBS          passed on to the command when set (build jobs)
#
# Ends with the command, its exit code and its wall time, and exits with
# the command's exit code (or 1 when the machine could not be made).

# No -e: the exit code of the command is the result, and every step that
# can fail is checked where it runs, so that the cleanup always runs too.
set -uo pipefail

# shellcheck source=scripts/lib/log.sh
source "$(dirname "$0")/lib/log.sh"
log_as '[bare]'
die() { say "$*"; exit 1; }

(($#)) || die "usage: $0 COMMAND [ARGS...]"
[[ $(id -u) -eq 0 ]] || die "must run as root (it uses debootstrap, mount and chroot); stopping"

src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel) || die "not inside a git checkout"
head=$(git -C "$src" rev-parse HEAD) || die "the checkout has no commit"
tarball=${ORBITON_BARE_TARBALL:-/var/cache/orbiton/bare-bookworm.tar.gz}
suite=bookworm
started=$SECONDS

# The first mirror that the apt sources of this machine name for the suite;
# one-line sources.list entries and deb822 .sources stanzas both count.
apt_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    awk -v suite="$suite" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) { print $i; exit }
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk -v suite="$suite" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") &&
            tolower(enabled) != "no" && uris != "") {
          split(uris, u, " "); print u[1]; found = 1; exit
        }
        types = suites = uris = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "types") types = $0
        else if (key == "suites") suites = $0
        else if (key == "uris") uris = $0
        else if (key == "enabled") enabled = $0 }
      END { if (!found) flush() }' "$f"
  done
}

# --- cleanup, on every way out ------------------------------------------

work=
root=
mounts=()

# Processes still running inside the root (an X server, a wineserver) would
# keep its mounts busy; they are all ours.
stop_chroot_processes() {
  local sig p pids
  for sig in TERM KILL; do
    pids=()
    for p in /proc/[0-9]*; do
      [[ $(readlink "$p/root" 2>/dev/null) == "$root" ]] && pids+=("${p#/proc/}")
    done
    ((${#pids[@]})) || return 0
    say "stopping ${#pids[@]} process(es) left in the root (SIG$sig)"
    kill "-$sig" "${pids[@]}" 2>/dev/null
    sleep 1
  done
}

# Mount points at or below DIR, deepest last (mountinfo order).
mounts_below() {
  awk -v d="$1" '$5 == d || index($5, d "/") == 1 { print $5 }' /proc/self/mountinfo
}

cleanup() {
  local rc=$? i m
  trap - EXIT INT TERM
  [[ -n $work ]] || exit "$rc"
  [[ -n $root && -d $root ]] && stop_chroot_processes
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" ||
      say "could not unmount ${mounts[i]}"
  done
  # Anything mounted below the work directory by the command itself.
  while read -r m; do
    [[ -n $m ]] && { umount "$m" 2>/dev/null || umount -l "$m"; }
  done < <(mounts_below "$work" | tac)
  if [[ -n $(mounts_below "$work") ]]; then
    say "still mounted below $work; leaving it in place:"
    mounts_below "$work" >&2
    exit "$((rc ? rc : 1))"
  fi
  if [[ ${ORBITON_BARE_KEEP:-} == 1 ]]; then
    say "kept the root in $root"
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- the root --------------------------------------------------------------

if ! command -v debootstrap >/dev/null 2>&1; then
  say "installing debootstrap"
  export DEBIAN_FRONTEND=noninteractive
  { apt-get update -qq && apt-get install -y -qq --no-install-recommends debootstrap; } >&2 ||
    die "could not install debootstrap"
fi

work=$(mktemp -d "${TMPDIR:-/var/tmp}/orbiton-bare.XXXXXX") || die "no temporary directory"
# Canonical, since processes are matched against it by their /proc root link.
work=$(realpath "$work") || die "no temporary directory"
root=$work/root
mkdir "$root" || die "cannot make $root"

if [[ -f $tarball && ${ORBITON_BARE_REFRESH:-} != 1 ]]; then
  say "unpacking the cached root $tarball"
  tar -xzf "$tarball" -C "$root" --numeric-owner || die "unpacking $tarball failed"
else
  mirror=$(apt_mirror | head -n 1)
  [[ -n $mirror ]] || die "no apt source for $suite in /etc/apt/sources.list{,.d}"
  say "making a minimal $suite root from $mirror (cached afterwards in $tarball)"
  debootstrap --variant=minbase --include=ca-certificates,git "$suite" "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    die "debootstrap failed"
  }
  rm -f "$root"/var/cache/apt/archives/*.deb
  mkdir -p "$(dirname "$tarball")" || die "cannot make $(dirname "$tarball")"
  tar -czf "$tarball.part" -C "$root" --numeric-owner . || die "writing $tarball failed"
  mv "$tarball.part" "$tarball" || die "writing $tarball failed"
fi
say "root ready after $((SECONDS - started)) s"

rm -f "$root/etc/resolv.conf"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" || die "cannot copy /etc/resolv.conf"

checkout=/root/orbiton
git clone -q "$src" "$root$checkout" || die "cloning $src failed"
git -C "$root$checkout" checkout -q --detach "$head" || die "checking out $head failed"
say "cloned $src at $head into $checkout"
[[ -z $(git -C "$src" status --porcelain --untracked-files=no) ]] ||
  say "note: uncommitted changes in $src are not part of the clone"

# proc, sys and dev as a machine has them. Wine cannot even make a prefix
# without /proc; /dev/shm is a tmpfs of its own so that nothing run inside
# writes into the host's, and /dev/pts is the host's, for the terminal.
# The root's own /tmp (mode 1777 from debootstrap) serves Wine and Xvfb.
mount_in() {
  local target=$root$1
  shift
  mkdir -p "$target" || die "cannot make $target"
  mount "$@" "$target" || die "mounting $target failed"
  mounts+=("$target")
}
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs -o mode=1777,nosuid,nodev shm

# --- the command -----------------------------------------------------------

env_vars=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  "TERM=${TERM:-dumb}" LANG=C.UTF-8)
[[ -n ${CI:-} ]] && env_vars+=("CI=$CI")
[[ -n ${ORBITON_JOBS:-} ]] && env_vars+=("ORBITON_JOBS=$ORBITON_JOBS")

say "running in $checkout: $*"
command_started=$SECONDS
# shellcheck disable=SC2016 # expanded by the shell inside the root
chroot "$root" /usr/bin/env -i "${env_vars[@]}" \
  /bin/bash -c 'cd "$0" || exit 1; exec "$@"' "$checkout" "$@" </dev/null
rc=$?
command_time=$((SECONDS - command_started))

say "command: $*"
say "exit code: $rc"
say "wall time: $command_time s (whole check: $((SECONDS - started)) s)"
exit "$rc"
