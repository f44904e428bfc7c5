#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build with the address and undefined-behaviour
# sanitizers, then the Windows build (mingw-w64) with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

cmake --preset windows >/dev/null
cmake --build --preset windows
scripts/wine-session.sh ctest --preset windows
