#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, address and undefined-behaviour sanitizers) and runs
# each on its corpus for SECONDS (default 30). Any crash, leak or sanitizer report fails the run; the input
# that caused it is kept in build/fuzz/artifacts/. New inputs the fuzzer finds go to build/fuzz/corpus/, never
# into the seed corpus in fuzz/corpus/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: settings_file integer_conversion checker manifest
#                                                 options report_record; default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(settings_file integer_conversion checker manifest options report_record)

scripts/install-deps.sh test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

failed=()
for target in "${targets[@]}"; do
  work=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target/
  log=build/fuzz/$target.log
  mkdir -p "$work" "$artifacts"
  # Two processes of one core each would halve every target's runs: one job, one core.
  if build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=25 -max_len=8192 -print_final_stats=1 \
       -artifact_prefix="$artifacts" "$work" fuzz/corpus/"$target" >"$log" 2>&1; then
    status=passed
  else
    status=FAILED
    failed+=("$target")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "fuzz $target: ${runs:-?} runs in ${seconds} s, $status (log: $log)"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
