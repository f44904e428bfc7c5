#!/usr/bin/env bash
# A 65,535-block run in the Windows window under Wine (operand 1 "sword" -32768..32767 by 1 ascending,
# operand 2 "sbyte" -128..127 by 1 ascending, as bench/window_run.sh), against comparison-gen.exe writing the
# same program to a file. The window measures itself (CG_REPORT_EVENT_GAPS): the run's time from Generate
# to its end, the longest time it went without handling its messages, its peak working set. comparison-gen
# is timed from outside, less the time Wine takes to start it (its --help). Both programs' texts are
# compared byte for byte. Runs on an Xvfb of its own with openbox.
# Usage: bench/window_win32_run.sh [ROUNDS]   (default 3; BUILD_DIR=... for another build folder than
#        build/windows-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
build=${BUILD_DIR:-build/windows-bench}
cmake --preset windows -B "$build" -DCG_BUILD_UI=ON >/dev/null
cmake --build "$build" -j2 --target Comparison_Generator comparison-gen clipboard_dump window_point >/dev/null
build=$(cd "$build" && pwd)

# shellcheck source=../scripts/xvfb-session.sh
source scripts/xvfb-session.sh
# shellcheck source=../tests/ui_win32/wine_display.sh
source tests/ui_win32/wine_display.sh

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_wine_display
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_display "$work" "$build/wineprefix-ui"

now_ms() { date +%s%3N; }
wait_long() { # like wait_for, for up to 10 minutes
  local i
  for i in $(seq 6000); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
click() {
  wait_for bash -c "wine '$build/tests/ui_win32/window_point.exe' '$1' >'$work/point' 2>/dev/null"
  read -r x y < <(tr -d '\r' <"$work/point")
  xdotool mousemove "$x" "$y" click 1
}

cli=$build/cli/comparison-gen.exe
settings=(--set Var1Type=sword --set Var1Start=-32768 --set Var1End=32767 --set Var1Up=1 --set Var2Up=1)
wine "$cli" --help >/dev/null # warm up

for round in $(seq "$rounds"); do
  # The window.
  rm -rf "$work/app" && mkdir "$work/app"
  cp "$build/Comparison_Generator.exe" "$work/app/"
  printf '[Options]\r\nVar1Type=sword\r\nVar1Start=-32768\r\nVar1End=32767\r\nVar1Up=1\r\nVar2Up=1\r\n' \
    >"$work/app/Comparison_Gen.ini"
  (
    cd "$work/app"
    export CG_REPORT_EVENT_GAPS
    CG_REPORT_EVENT_GAPS=$(win_path "$work/app/gaps.txt")
    exec wine ./Comparison_Generator.exe >/dev/null 2>&1
  ) &
  app_pid=$!
  click Generate
  wait_long test -s "$work/app/gaps.txt"
  echo "window: $(cat "$work/app/gaps.txt")"
  # Wine hands clipboard data of several megabytes to no other process (a 1 MB text crosses, an 8 MB one
  # does not), so the comparison below is made only when the text could be read.
  if ! timeout 60 wine "$build/tests/ui_win32/clipboard_dump.exe" >"$work/window.bas" 2>"$work/dump.log"; then
    echo "(another Wine process could not read the clipboard's text: no byte comparison)"
    rm -f "$work/window.bas"
  fi
  click Close
  wait_for bash -c "! kill -0 $app_pid 2>/dev/null"
  wait "$app_pid" || true
  app_pid=""

  # comparison-gen, and Wine's cost of starting it.
  start=$(now_ms)
  wine "$cli" --help >/dev/null
  startup=$(($(now_ms) - start))
  start=$(now_ms)
  wine "$cli" "${settings[@]}" -o "$(win_path "$work/cli.bas")" 2>/dev/null
  cli_ms=$(($(now_ms) - start - startup))

  same="not compared"
  if [ -f "$work/window.bas" ]; then
    cmp -s "$work/window.bas" "$work/cli.bas" || { echo "the window's program differs from comparison-gen's"; exit 1; }
    same="identical"
  fi
  echo "round $round: comparison-gen ${cli_ms} ms (Wine start ${startup} ms" \
    "excluded) | $(wc -c <"$work/cli.bas") bytes, $same"
done
