#!/usr/bin/env bash
# The one Wine session of the project's tests, benchmarks and scripts.
#
# Run as a command, it runs COMMAND with one Wine server kept alive for the project's Wine prefix
# (build/windows/wineprefix, or $WINEPREFIX when set) throughout, so that each Windows program the command
# starts costs a warm start (about a quarter second) rather than a cold one. The server ends with the command.
#   Usage: scripts/wine-session.sh COMMAND [ARG...]
#
# Sourced, it defines (and sources scripts/xvfb-session.sh for the display):
#   use_wine_prefix PREFIX          makes PREFIX the Wine prefix of what follows, quiet, without the Mono and
#                                   Gecko installers, with UTF-8 file names; makes it when missing (about
#                                   12 s the first time, then reused)
#   stop_wine                       ends the prefix's Wine processes and waits for them
#   start_wine_display WORK PREFIX  use_wine_prefix PREFIX, then an Xvfb of its own (start_xvfb, WORK its
#                                   scratch folder) with openbox on it
#   stop_wine_display               stop_wine, then openbox and the Xvfb
#   win_path PATH                   the Windows name (drive Z:) of a path on this machine
#   project_wine_prefix             the project's Wine prefix, $WINEPREFIX when set
wine_session_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_wine_prefix=${WINEPREFIX:-$wine_session_scripts/../build/windows/wineprefix}
wm_pid=""
wine_prefix=""

# The Wine environment alone, making nothing (the Windows build runs each test program so: wine-run.sh).
wine_environment() {
  wine_prefix=$1
  export WINEPREFIX=$wine_prefix
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
}

use_wine_prefix() {
  wine_environment "$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX" >&2
    mkdir -p "$WINEPREFIX"
    # No display is needed: the prefix is made, and console programs run, without one.
    env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
}

stop_wine() {
  if [ -n "$wine_prefix" ]; then
    WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
  fi
}

start_wine_display() {
  local work=$1
  use_wine_prefix "$2"
  # Wine has no Courier New; Liberation Mono (fonts-liberation) has its metrics, as on the Qt side.
  # (Wine's font cache in the same file names Liberation Mono too: look for the replacement itself.)
  if ! grep -qF '"Courier New"="Liberation Mono"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    env -u DISPLAY wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ \
      /d 'Liberation Mono' /f >/dev/null 2>&1 || true
    wineserver -w
  fi
  start_xvfb "$work" || return 1
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
}

stop_wine_display() {
  stop_wine
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_xvfb
}

win_path() {
  echo "Z:$1" | tr / '\\'
}

# shellcheck source=xvfb-session.sh
source "$wine_session_scripts/xvfb-session.sh"

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  use_wine_prefix "$project_wine_prefix"
  wineserver -p || true # already running is fine
  # Start Wine's own background services now, with nothing of ours open: started later by a test program,
  # they would inherit its output pipes and keep them open after it ends.
  env -u DISPLAY wineboot </dev/null >/dev/null 2>&1 || true
  trap 'wineserver -k 2>/dev/null || true' EXIT
  "$@"
fi
