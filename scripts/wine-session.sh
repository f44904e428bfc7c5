#!/usr/bin/env bash
# Runs a command with one Wine server kept alive for the project's Wine prefix throughout, so that each
# Windows program the command starts costs a warm start (about a quarter second) rather than a cold one.
# Makes the prefix on first use. The server ends with the command.
# Usage: scripts/wine-session.sh COMMAND [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"

# No display is needed: the prefix is made, and console programs run, without one.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p || true # already running is fine
# Start Wine's own background services now, with nothing of ours open: started later by a test program,
# they would inherit its output pipes and keep them open after it ends.
env -u DISPLAY wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
"$@"
