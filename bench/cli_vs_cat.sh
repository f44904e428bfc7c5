#!/usr/bin/env bash
# Times comparison-gen writing a 1,048,576-block program (about 217 MB) to /dev/null against cat copying the
# same program file from the page cache to /dev/null, alternating the two in one run, and prints the ratio of
# the medians and the generator's peak memory.
# Usage: bench/cli_vs_cat.sh [rounds]   (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}

scripts/install-deps.sh bench
cmake --preset release >/dev/null
cmake --build --preset release --target comparison-gen >/dev/null
gen=build/release/cli/comparison-gen
args=(--set Var1Type=sdword --set Var1Start=0 --set Var1End=1048576 --set Var1Inc=1 --set Var1Up=1
      --set Var2Type=sword --set Var2Start=-32768 --set Var2End=32767 --set Var2Inc=1 --set Var2Up=1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$work/program.bas
"$gen" "${args[@]}" -o "$program" 2>/dev/null
bytes=$(stat -c %s "$program")
cat "$program" >/dev/null # into the page cache

now() { date +%s%N; }
gen_times=(); cat_times=()
for ((i = 0; i < rounds; i++)); do
  t0=$(now); "$gen" "${args[@]}" >/dev/null 2>&1; t1=$(now)
  cat "$program" >/dev/null; t2=$(now)
  gen_times+=($(( (t1 - t0) / 1000 ))); cat_times+=($(( (t2 - t1) / 1000 )))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
gen_us=$(median "${gen_times[@]}"); cat_us=$(median "${cat_times[@]}")

peak_kib=$(/usr/bin/time -f %M "$gen" "${args[@]}" 2>&1 >/dev/null | tail -n 1)

echo "program:            $bytes bytes, 1048576 blocks"
echo "comparison-gen:     median $((gen_us / 1000)) ms over $rounds runs ($(awk -v b="$bytes" -v u="$gen_us" 'BEGIN {printf "%.0f", b / u}') MB/s)"
echo "cat from the cache: median $((cat_us / 1000)) ms"
echo "ratio:              $(awk -v g="$gen_us" -v c="$cat_us" 'BEGIN {printf "%.2f", g / c}')x (target: at most 4x)"
echo "peak memory:        $((peak_kib / 1024)) MiB (target: under 32 MiB)"
