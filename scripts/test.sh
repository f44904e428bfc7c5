#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build with the address and undefined-behaviour
# sanitizers, then each fuzz target for 30 seconds on its corpus, then the Windows build (mingw-w64) with its
# tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

# Any crash, leak or sanitizer report of a fuzz target fails the run (scripts/fuzz.sh SECONDS runs longer).
scripts/fuzz.sh 30

# The windows test preset runs a failed test once more: now and then a Wine process ends at its start,
# before the test program runs (seen once in a few thousand starts); a test that really fails fails twice.
cmake --preset windows >/dev/null
cmake --build --preset windows
scripts/wine-session.sh ctest --preset windows
