#!/usr/bin/env bash
# Builds the tool (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j2 >/dev/null
exec build/run/cli/comparison-gen "$@"
