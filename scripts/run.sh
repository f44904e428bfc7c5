#!/usr/bin/env bash
# Builds the tool (release, in build/run) and opens its window; arguments go to the window (Qt options such
# as -style). The build shows its progress, one line per file it compiles or links, so that the first build,
# which takes minutes, is seen to go on; a build with nothing to do prints nothing. Its whole output is kept in
# build/run/build.log and shown when it fails. Where there is no display, says so in one line and names the
# command-line generator instead, which the same build makes, as it makes the stand-in compiler
# (build/run/tools/standin-compiler) for trying a run without a compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
if [ ! -x build/run/cli/comparison-gen ]; then
  echo "Building the tool in build/run; the first build takes a few minutes."
fi
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF >/dev/null
set +e
cmake --build build/run -j2 2>&1 | tee build/run/build.log |
  grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  tail -n 40 build/run/build.log
  echo "The build failed (exit status $status); its whole output is in build/run/build.log"
  exit "$status"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display for the window (DISPLAY and WAYLAND_DISPLAY are empty): use build/run/cli/comparison-gen"
  exit 1
fi
exec build/run/Comparison_Generator "$@"
