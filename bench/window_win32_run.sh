#!/usr/bin/env bash
# A 65,535-block run in the Windows window under Wine (operand 1 "sword" -32768..32767 by 1 ascending,
# operand 2 "sbyte" -128..127 by 1 ascending, as bench/window_run.sh), against its floor: the same text put
# into the window's program pane with one WM_SETTEXT, selected, put on the clipboard as CF_TEXT and painted
# (bench/window_win32/window_win32_floor.cpp), each in a process of its own, floor and window alternating.
# The window is measured from outside it (bench/window_win32/window_win32_run.cpp): the run's time from
# Generate to its end and to the window idle again, the longest time it went without handling its messages,
# its peak working set. comparison-gen.exe writing the same program to a file is timed from outside, less
# the time Wine takes to start it (its --help), and the two programs' texts are compared byte for byte.
# Runs on an Xvfb of its own with openbox. Prints every measurement, then the medians and the window's
# ratios to the floor.
# Usage: bench/window_win32_run.sh [ROUNDS]   (default 3; BUILD_DIR=... for another build folder than
#        build/windows-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
build=${BUILD_DIR:-build/windows-bench}
cmake --preset windows -B "$build" -DCG_BUILD_UI=ON -DCG_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target comparison-gen window_win32_run window_win32_floor >/dev/null
build=$(cd "$build" && pwd)

# shellcheck source=../scripts/wine-session.sh
source scripts/wine-session.sh

work=$(mktemp -d)
cleanup() {
  stop_wine_display
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_display "$work" "$build/wineprefix-ui"

now_ms() { date +%s%3N; }

cli=$build/cli/comparison-gen.exe
settings=(--set Var1Type=sword --set Var1Start=-32768 --set Var1End=32767 --set Var1Up=1 --set Var2Up=1)
wine "$cli" --help >/dev/null # warm up

for round in $(seq "$rounds"); do
  # The window, with the designed state (every key: a missing one would read as the file's default) and the
  # run's changes in its settings file.
  rm -rf "$work/app" && mkdir "$work/app"
  {
    printf '[Options]\r\n'
    printf '%s\r\n' Var1Type=sword Var2Type=sbyte 'ComparisonType=>=' Var1Start=-32768 Var2Start=-128 \
      Var1End=32767 Var2End=127 Var1Inc=1 Var2Inc=1 Var1Up=1 Var2Up=1 Boolean=0 Halvern=1 Vesmar=0 Core14=0 \
      Core14e=1 Core16=0
  } >"$work/app/Comparison_Gen.ini"
  (cd "$work/app" && wine "$build/bench/window_win32/window_win32_run.exe") | tr -d '\r' |
    tee -a "$work/results"

  # The floor (after the window: it too puts the program on the clipboard).
  rm -rf "$work/floor" && mkdir "$work/floor"
  (cd "$work/floor" && wine "$build/bench/window_win32/window_win32_floor.exe" 2>/dev/null) | tr -d '\r' |
    tee -a "$work/results"

  # comparison-gen, and Wine's cost of starting it.
  start=$(now_ms)
  wine "$cli" --help >/dev/null
  startup=$(($(now_ms) - start))
  start=$(now_ms)
  wine "$cli" "${settings[@]}" -o "$(win_path "$work/cli.bas")" 2>/dev/null
  cli_ms=$(($(now_ms) - start - startup))

  cmp -s "$work/app/window.bas" "$work/cli.bas" || { echo "the window's program differs from comparison-gen's"; exit 1; }
  echo "round $round: comparison-gen ${cli_ms} ms (Wine start ${startup} ms" \
    "excluded) | $(wc -c <"$work/cli.bas") bytes, identical"
done

# Medians of each measurement, then the ratios.
awk '
  {
    for (i = 2; i <= NF; ++i) {
      split($i, kv, "=")
      v[$1, kv[1], ++n[$1, kv[1]]] = kv[2]
    }
  }
  function median(mode, key,    count, i, j, t, a) {
    count = n[mode, key]
    for (i = 1; i <= count; ++i) a[i] = v[mode, key, i] + 0
    for (i = 1; i <= count; ++i)
      for (j = i + 1; j <= count; ++j)
        if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return count % 2 ? a[(count + 1) / 2] : (a[count / 2] + a[count / 2 + 1]) / 2
  }
  function worst(mode, key,    i, m) {
    for (i = 1; i <= n[mode, key]; ++i) if (v[mode, key, i] + 0 > m) m = v[mode, key, i] + 0
    return m
  }
  END {
    floor_ms = median("floor", "ms"); idle_ms = median("window", "idle_ms")
    printf "median floor:  %.1f ms (paint %.1f ms), peak %d kB\n", floor_ms, median("floor", "paint_ms"),
           median("floor", "peak_kb")
    printf "median window: %.1f ms to the run'"'"'s end, %.1f ms to idle, peak %d kB\n", median("window", "run_ms"),
           idle_ms, median("window", "peak_kb")
    printf "longest time without handling messages, press to idle: %.1f ms (worst of the runs; at most 250 wanted)\n",
           worst("window", "longest_gap_ms")
    printf "window / floor: time to idle %.2fx (at most 1.5x wanted), peak memory %.2fx\n", idle_ms / floor_ms,
           median("window", "peak_kb") / median("floor", "peak_kb")
  }' "$work/results"
