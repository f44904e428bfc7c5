#!/usr/bin/env bash
# Builds the tool (release, in build/run) and opens its window; arguments go to the window (Qt options such
# as -style). Where there is no display, says so in one line and names the command-line generator instead,
# which the same build makes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j2 >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display for the window (DISPLAY and WAYLAND_DISPLAY are empty): use build/run/cli/comparison-gen"
  exit 1
fi
exec build/run/Comparison_Generator "$@"
