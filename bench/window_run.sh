#!/usr/bin/env bash
# A 65,535-block run in the window (operand 1 "sword" -32768..32767 by 1 ascending, operand 2 "sbyte"
# -128..127 by 1 ascending), from pressing Generate to the program on the clipboard, against its floor: the
# same text put into the same pane with one setPlainText and onto the clipboard. Each measurement runs in a
# process of its own, floor and window alternating, on an Xvfb of the script's own (PLATFORM=offscreen for
# Qt's offscreen platform instead). Prints every measurement, then the medians and the window's ratios.
# Usage: bench/window_run.sh [ROUNDS]        (default 5; BUILD_DIR=... to use another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
build=${BUILD_DIR:-build/release}

scripts/install-deps.sh bench
if [ "$build" = build/release ]; then
  cmake --preset release >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_BENCH=ON -DCG_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target window_run >/dev/null
program=$build/bench/window/window_run

# shellcheck source=../scripts/xvfb-session.sh
source scripts/xvfb-session.sh

work=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

if [ "${PLATFORM:-xcb}" = offscreen ]; then
  export QT_QPA_PLATFORM=offscreen
else
  start_xvfb "$work"
fi
export XDG_RUNTIME_DIR=$work

for round in $(seq "$rounds"); do
  for mode in floor window; do
    "$program" "$mode" 2>/dev/null | tee -a "$work/results"
  done
done

# Medians of each mode, then the ratios.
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
    floor_ms = median("floor", "ms"); window_ms = median("window", "ms")
    floor_kb = median("floor", "peak_kb"); window_kb = median("window", "peak_kb")
    printf "median floor:  %.1f ms, peak %d kB\n", floor_ms, floor_kb
    printf "median window: %.1f ms, peak %d kB\n", window_ms, window_kb
    printf "longest gap between event handlings during the runs: %.1f ms\n", worst("window", "longest_gap_ms")
    printf "window / floor: time %.2fx (at most 1.2x wanted), peak memory %.2fx (at most 1.25x wanted)\n",
           window_ms / floor_ms, window_kb / floor_kb
  }' "$work/results"
