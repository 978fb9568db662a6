# shellcheck shell=bash
# Sourceable helpers for running ORBITON under Wine in a private X server.
#
#   source scripts/wine-env.sh
#   orbiton_wine_locale "$cache"       # ja_JP.UTF-8 for code page 932
#   orbiton_make_prefix "$prefix"      # fresh 32-bit prefix, exports WINEPREFIX
#   orbiton_start_xvfb                 # on a free display, exports DISPLAY
#   ...
#   orbiton_stop_wine; orbiton_stop_xvfb
#
# Every function returns non-zero with a message on stderr when it fails;
# none of them exits the calling shell.

# shellcheck source=scripts/lib/log.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/log.sh"
# shellcheck source=scripts/lib/wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/wait.sh"

orbiton_log() { log_line '[wine-env]' "$@"; }

# orbiton_wine_locale DIR
# Builds the glibc locale ja_JP.UTF-8 into DIR/locale (once; later calls
# reuse it) and exports LOCPATH and LANG so that Wine's ANSI code page is
# 932. LC_ALL is left alone on purpose: with it set, `wine reg` mangles
# its arguments.
orbiton_wine_locale() {
  local dir=${1:?usage: orbiton_wine_locale DIR}
  local loc=$dir/locale/ja_JP.UTF-8
  if [[ ! -f $loc/LC_CTYPE ]]; then
    mkdir -p "$dir/locale" || return 1
    # localedef exits 1 for mere warnings; judge by the result instead.
    localedef -i ja_JP -f UTF-8 "$loc" >/dev/null 2>&1
    if [[ ! -f $loc/LC_CTYPE ]]; then
      orbiton_log "localedef failed to build $loc"
      return 1
    fi
  fi
  export LOCPATH=$dir/locale LANG=ja_JP.UTF-8
  unset LC_ALL
}

# orbiton_wine_vars PREFIX
# Exports the variables every wine call of ours runs with.
orbiton_wine_vars() {
  local prefix=${1:?usage: orbiton_wine_vars PREFIX}
  # ORBITON_WINEARCH=win64 makes a 64-bit prefix (which runs both builds).
  export WINEPREFIX=$prefix WINEARCH=${ORBITON_WINEARCH:-win32} WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko install prompts; no menu entries or file
  # associations written into the host user's home.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# orbiton_make_prefix PREFIX
# Creates a fresh 32-bit prefix at PREFIX (which must not exist yet) with
# the virtual desktop "Default" of 1024x768 and the marlett font, and
# leaves WINEPREFIX and friends exported for it. Needs the locale first
# (orbiton_wine_locale); runs without a display. Returns when the
# prefix's wineserver has exited (registry saved), so the prefix can be
# copied.
orbiton_make_prefix() {
  local prefix=${1:?usage: orbiton_make_prefix PREFIX}
  if [[ -e $prefix ]]; then
    orbiton_log "prefix $prefix already exists"
    return 1
  fi
  if [[ $LANG != ja_JP.UTF-8 || -z ${LOCPATH:-} ]]; then
    orbiton_log "call orbiton_wine_locale before orbiton_make_prefix"
    return 1
  fi
  orbiton_wine_vars "$prefix"
  mkdir -p "$(dirname "$prefix")" || return 1
  (
    unset DISPLAY
    wineboot -i </dev/null >/dev/null 2>&1 || exit 1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
      </dev/null >/dev/null 2>&1 || exit 1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
      </dev/null >/dev/null 2>&1 || exit 1
    # Stopping the server saves the registry at once; waiting for it to
    # go idle on its own (wineserver -w alone) costs several seconds.
    wineserver -k
    wineserver -w
  ) || { orbiton_log "creating prefix $prefix failed"; return 1; }
  cp /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/" || return 1
}

# orbiton_start_xvfb [DISPLAYNUM]
# Starts Xvfb with a 1024x768x24 screen on :DISPLAYNUM, or on a display
# that Xvfb itself finds free when DISPLAYNUM is omitted (-displayfd, so
# two runs side by side cannot pick the same number). Waits until the
# server answers and exports DISPLAY and ORBITON_XVFB_PID.
# -noreset matters: by default the server resets whenever its last client
# disconnects, which puts the pointer back in the middle of the screen as
# soon as a lone xdotool call has moved it.
# shellcheck disable=SC2120 # the display number is optional
orbiton_start_xvfb() {
  local n=${1:-} numfile settled=0
  numfile=$(mktemp) || return 1
  if [[ -n $n ]]; then
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
      3>"$numfile" >/dev/null 2>&1 &
  fi
  ORBITON_XVFB_PID=$!
  export ORBITON_XVFB_PID
  wait_until --every 0.05 10 orbiton_xvfb_settled "$numfile" && settled=1
  rm -f "$numfile"
  if ! kill -0 "$ORBITON_XVFB_PID" 2>/dev/null; then
    orbiton_log "Xvfb ${n:+:$n }exited at start"
    unset ORBITON_XVFB_PID
    return 1
  fi
  if ((settled)); then
    export DISPLAY=":$n"
    return 0
  fi
  orbiton_log "Xvfb ${n:+:$n }did not answer within 10 s"
  orbiton_stop_xvfb
  return 1
}

# orbiton_xvfb_settled NUMFILE: the X server that orbiton_start_xvfb has
# just started answers on display n (read from NUMFILE when the server
# chose it; n is orbiton_start_xvfb's), or it has exited.
orbiton_xvfb_settled() {
  [[ -z $n && -s $1 ]] && n=$(tr -dc 0-9 <"$1")
  [[ -n $n ]] && DISPLAY=":$n" xdotool getmouselocation >/dev/null 2>&1 && return 0
  ! kill -0 "$ORBITON_XVFB_PID" 2>/dev/null
}

# orbiton_stop_xvfb
# Stops the X server that orbiton_start_xvfb started in this shell.
orbiton_stop_xvfb() {
  local pid=${ORBITON_XVFB_PID:-}
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  unset ORBITON_XVFB_PID
  return 0
}

# orbiton_stop_wine [PREFIX]
# Kills every Wine process of PREFIX (default: $WINEPREFIX) and waits
# until its wineserver has gone.
orbiton_stop_wine() {
  local prefix=${1:-${WINEPREFIX:-}}
  [[ -n $prefix && -d $prefix ]] || return 0
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
  return 0
}

# orbiton_wine_locale_as LOCALE DIR
# orbiton_wine_locale for another glibc locale, LOCALE.UTF-8 (en_US,
# de_DE, ...), built beside ja_JP.UTF-8 in DIR/locale: Wine then takes the
# ANSI code page of that locale (1252 for en_US and de_DE). The prefixes
# made under ja_JP serve unchanged; Wine picks the code page at each start.
# Built in a scratch directory first, so that runs side by side never see
# a half-built locale.
orbiton_wine_locale_as() {
  local name=${1:?usage: orbiton_wine_locale_as LOCALE DIR} dir=${2:?usage: orbiton_wine_locale_as LOCALE DIR}
  local loc=$dir/locale/$name.UTF-8 scratch
  if [[ ! -f $loc/LC_CTYPE ]]; then
    mkdir -p "$dir/locale" || return 1
    scratch=$(mktemp -d "$dir/locale/.$name.XXXXXX") || return 1
    localedef -i "$name" -f UTF-8 "$scratch/$name.UTF-8" >/dev/null 2>&1
    if [[ -f $scratch/$name.UTF-8/LC_CTYPE ]]; then
      mv -T "$scratch/$name.UTF-8" "$loc" 2>/dev/null # another run may have been first
    fi
    rm -rf "$scratch"
    if [[ ! -f $loc/LC_CTYPE ]]; then
      orbiton_log "localedef failed to build $loc"
      return 1
    fi
  fi
  export LOCPATH=$dir/locale LANG=$name.UTF-8
  unset LC_ALL
}

# orbiton_wine_locale_en_us DIR: orbiton_wine_locale_as en_US DIR. Wine's
# ANSI code page is then 1252, as on an English (or German) Windows.
orbiton_wine_locale_en_us() { orbiton_wine_locale_as en_US "${1:?usage: orbiton_wine_locale_en_us DIR}"; }
