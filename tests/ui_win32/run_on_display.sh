#!/usr/bin/env bash
# Runs a Windows test program under Wine on an Xvfb of its own with openbox, in the given Wine prefix.
# Usage: run_on_display.sh PREFIX PROGRAM [ARG...]
set -euo pipefail
prefix=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox wine; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
# shellcheck source=../../scripts/wine-session.sh
source "$here/../../scripts/wine-session.sh"

work=$(mktemp -d)
cleanup() {
  stop_wine_display
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_display "$work" "$prefix" || { echo "FAIL: no X server"; exit 1; }
wine "$@"
