#!/usr/bin/env bash
# Runs a Windows program under Wine the way the project's tests do: in the project's own Wine prefix
# (build/windows/wineprefix, or $WINEPREFIX when set), quietly, without the Mono and Gecko installers, with
# UTF-8 file names. The Windows build's CMake runs its test programs through this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LANG=C.UTF-8 LC_ALL=C.UTF-8
exec wine "$@"
