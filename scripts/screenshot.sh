#!/usr/bin/env bash
# Makes docs/window.png: the window on an Xvfb of its own after a run (Vesmar, enhanced 14-bit core, the rest
# as designed), as a user sees it with the program selected in the pane and copied to the clipboard.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DCG_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j2 --target Comparison_Generator >/dev/null

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
wait_for() {
  local i
  for i in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  echo "screenshot.sh: gave up waiting for: $*" >&2
  return 1
}

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"

cp build/run/Comparison_Generator "$work/"
printf '[Options]\r\nHalvern=0\r\nVesmar=1\r\nComparisonType=>=\r\nCore14=0\r\nCore14e=1\r\n' \
  >"$work/Comparison_Gen.ini"
(
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
  exec "$work/Comparison_Generator" >/dev/null 2>&1
) &
app_pid=$!

window=""
find_window() {
  window=$(xdotool search --name '^Vesmar Comparison Generator$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}
wait_for find_window
# Generate: the button bar is the bottom 65 pixels of the window's 834; the button is 75 by 25 at 420, 16.
xdotool mousemove --window "$window" $((420 + 37)) $((834 - 65 + 16 + 12)) click 1
wait_for bash -c 'xclip -o -selection clipboard 2>/dev/null | grep -q "^    Stop"'
xdotool mousemove 0 0
sleep 0.5
mkdir -p docs
import -window "$window" docs/window.png
echo "docs/window.png"
