#!/usr/bin/env bash
# An unattended run of the boundary campaign for a standard 14-bit core device, from the writing of its 1572
# programs (138,984 comparisons) to the verdict: each program compiled by the stand-in compiler of the tests
# (tools/standin_compiler.cpp, through gpasm: no compiler of the BASIC dialects exists here), run on
# gpsim JOBS at a time, checked, a JUnit report written. Prints the run's wall time and its peak memory (the
# largest resident size of comparison-gen and the children it waited for), and fails unless every program
# passed and the report holds every block.
#
# With --faults, three programs are compiled by a faulty stand-in (one block each on the wrong branch): the run
# must name exactly those three blocks, by program line and block, and the rerun programs hold exactly them.
#
# Usage: bench/run_campaign.sh [--faults] [JOBS]   (default JOBS 2; BUILD_DIR=... for another build folder
#        than build/bench-run; KEEP=1 keeps the campaign folder and prints its name)
set -euo pipefail
cd "$(dirname "$0")/.."
faults=0
if [ "${1:-}" = --faults ]; then
  faults=1
  shift
fi
jobs=${1:-2}
build=${BUILD_DIR:-build/bench-run}
scripts/install-deps.sh test >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j2 --target comparison-gen standin-compiler >/dev/null
gen=$(realpath "$build/cli/comparison-gen")
standin=$(realpath "$build/tools/standin-compiler")

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] && echo "campaign in $work" || trap 'rm -rf "$work"' EXIT
"$gen" --matrix "$work/camp" --values boundaries --max-blocks 100 --set Vesmar=1 --set Core14=1

compile="'$standin' {program} {hex}"
expected_out=""
if [ "$faults" = 1 ]; then
  # sbyte_lt_byte.bas block 17 (-1 < 0), word_ge_sword-2.bas block 5, float_ne_dword-3.bas block 40.
  compile="case {program} in
    */sbyte_lt_byte.bas) '$standin' --wrong-branch 17 {program} {hex};;
    */word_ge_sword-2.bas) '$standin' --wrong-branch 5 {program} {hex};;
    */float_ne_dword-3.bas) '$standin' --wrong-branch 40 {program} {hex};;
    *) '$standin' {program} {hex};;
  esac"
fi

status=0
/usr/bin/time -f "%e %M" -o "$work/time" \
  "$gen" run --campaign "$work/camp" --compile "$compile" --simulate --jobs "$jobs" \
  --format junit --report "$work/camp.xml" --rerun-dir "$work/again" >"$work/out" || status=$?
read -r seconds peak < <(tail -n 1 "$work/time") # after "Command exited with non-zero status 1"
tail -n 2 "$work/out"
printf 'run: %s s wall, %s MB peak resident (JOBS %s), exit status %s\n' "$seconds" "$((peak / 1024))" "$jobs" \
  "$status"

blocks=$(awk -F'\t' 'NR > 1 { n += $5 } END { print n }' "$work/camp/manifest.tsv")
grep -q "<testsuites name=\"comparison-gen run\" tests=\"$blocks\"" "$work/camp.xml" ||
  { echo "the report does not hold the $blocks blocks" >&2; exit 1; }
if [ "$faults" = 0 ]; then
  [ "$status" = 0 ] || { echo "not every program passed" >&2; exit 1; }
  grep -q '^384 programs in 1572 files: 1572 passed, 0 failed, 0 not compiled, 0 not run$' "$work/out" ||
    { echo "not every program passed" >&2; exit 1; }
  exit 0
fi
[ "$status" = 1 ] || { echo "the faults were not found (exit status $status)" >&2; exit 1; }
grep -E ': blocks? [0-9-]+: ' "$work/out" >"$work/found"
echo "found:"
sed "s|$work/||" "$work/found"
[ "$(wc -l <"$work/found")" = 3 ] || { echo "not exactly three blocks" >&2; exit 1; }
for rerun in "$work"/again/*.bas; do
  echo "$(basename "$rerun"): $("$gen" expect "$rerun" | tr '\r' '\n' | xargs echo)"
done
[ "$(ls "$work/again" | wc -l)" = 3 ] || { echo "not exactly three rerun programs" >&2; exit 1; }
