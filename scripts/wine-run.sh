#!/usr/bin/env bash
# Runs a Windows program under Wine the way the project's tests do: in the project's own Wine prefix
# (build/windows/wineprefix, or $WINEPREFIX when set), in the environment of wine-session.sh (quietly,
# without the Mono and Gecko installers, with UTF-8 file names). The Windows build's CMake runs its test
# programs through this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-session.sh
source "$here/wine-session.sh"
wine_environment "$project_wine_prefix"
exec wine "$@"
