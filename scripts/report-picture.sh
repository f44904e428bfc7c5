#!/usr/bin/env bash
# Makes docs/images/campaign-report.png: the HTML report (--format html) of the boundary campaign for a
# standard 14-bit core device, 1572 programs compiled by the stand-in compiler of the tests
# (tools/standin_compiler.cpp, through gpasm) and run on gpsim, three of them with one block on the wrong
# branch (as bench/run_campaign.sh --faults), drawn by headless Chromium at 1366x768.
#
# Usage: scripts/report-picture.sh [JOBS]   (default JOBS 2; BUILD_DIR=... for another build folder than
#        build/bench-run; KEEP=1 keeps the campaign folder and its report.html and prints its name)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-2}
build=${BUILD_DIR:-build/bench-run}
scripts/install-deps.sh test >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j2 --target comparison-gen standin-compiler >/dev/null
gen=$(realpath "$build/cli/comparison-gen")
standin=$(realpath "$build/tools/standin-compiler")

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] && echo "campaign in $work" || trap 'rm -rf "$work"' EXIT
cd "$work" # the page names the campaign as given: "core14"
"$gen" --matrix core14 --values boundaries --max-blocks 100 --set Vesmar=1 --set Core14=1 >/dev/null
# sbyte_lt_byte.bas block 17 (-1 < 0), word_ge_sword-2.bas block 5, float_ne_dword-3.bas block 40.
compile="case {program} in
  */sbyte_lt_byte.bas) '$standin' --wrong-branch 17 {program} {hex};;
  */word_ge_sword-2.bas) '$standin' --wrong-branch 5 {program} {hex};;
  */float_ne_dword-3.bas) '$standin' --wrong-branch 40 {program} {hex};;
  *) '$standin' {program} {hex};;
esac"
status=0
"$gen" run --campaign core14 --compile "$compile" --simulate --jobs "$jobs" --format html --report report.html \
  >out.txt || status=$?
tail -n 2 out.txt
[ "$status" = 1 ] || { echo "the three faults were not found (exit status $status)" >&2; exit 1; }
cd - >/dev/null

# Chromium's sandbox cannot start as root (a container, a CI job).
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
mkdir -p docs/images
chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --user-data-dir="$work/profile" \
  --window-size=1366,768 --screenshot="$PWD/docs/images/campaign-report.png" "file://$work/report.html" \
  >/dev/null 2>&1
echo "docs/images/campaign-report.png"
