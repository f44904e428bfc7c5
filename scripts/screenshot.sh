#!/usr/bin/env bash
# Makes docs/window.png: the window on an Xvfb of its own after a run (Vesmar, enhanced 14-bit core, the rest
# as designed), as a user sees it with the program selected in the pane and copied to the clipboard.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j2 --target Comparison_Generator >/dev/null

# shellcheck source=xvfb-session.sh
source scripts/xvfb-session.sh

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work"

cp build/run/Comparison_Generator "$work/"
printf '[Options]\r\nHalvern=0\r\nVesmar=1\r\nComparisonType=>=\r\nCore14=0\r\nCore14e=1\r\n' \
  >"$work/Comparison_Gen.ini"
(
  export XDG_RUNTIME_DIR=$work
  exec "$work/Comparison_Generator" >/dev/null 2>&1
) &
app_pid=$!

wait_for find_window
click_button 420 # Generate
wait_for bash -c 'xclip -o -selection clipboard 2>/dev/null | grep -q "^    Stop"'
xdotool mousemove 0 0
sleep 0.5
mkdir -p docs
import -window "$window" docs/window.png
echo "docs/window.png"
