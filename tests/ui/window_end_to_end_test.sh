#!/usr/bin/env bash
# The real program on a real X server: copied into a fresh folder, started on an Xvfb of its own, Generate
# clicked, the clipboard read as another program reads it and compared byte for byte with the golden, then
# Close clicked: the program ends and the settings file beside it holds the window's state.
# Usage: window_end_to_end_test.sh PROGRAM GOLDEN
set -euo pipefail

program=$1
golden=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool xclip; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (scripts/install-deps.sh test installs it)"
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Waits up to 60 seconds for a command to succeed.
wait_for() {
  local i
  for i in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# An X server on a display number it picks itself, so that tests running side by side never collide.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

mkdir "$work/app"
cp "$program" "$work/app/Comparison_Generator"
settings="$work/app/Comparison_Gen.ini"
(
  cd "$work"
  export QT_QPA_PLATFORM=xcb && unset WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR="$work" LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt"
  exec ./app/Comparison_Generator >"$work/app.log" 2>&1
) &
app_pid=$!

window=""
find_window() {
  window=$(xdotool search --name '^Vesmar Comparison Generator$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}
wait_for find_window || fail "no window appeared: $(cat "$work/app.log")"
# The first show reads the settings file or, as here, creates it.
wait_for test -s "$settings" || fail "the settings file was not created beside the program"

# The buttons, as designed: the button bar is the bottom 65 pixels of the window's 834, each button 75 by 25
# at top 16; Generate at left 420, Close at left 604.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click $((420 + 37)) $((834 - 65 + 16 + 12))

clipboard_matches() {
  xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null && cmp -s "$work/clipboard" "$golden"
}
if ! wait_for clipboard_matches; then
  cmp "$work/clipboard" "$golden" || true
  fail "the clipboard does not hold the golden program"
fi

click $((604 + 37)) $((834 - 65 + 16 + 12))
wait_for bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end after Close"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/app.log")"

expected=$(printf '%s\r\n' '[Options]' 'Var1Type=sbyte' 'Var2Type=sbyte' 'ComparisonType=>=' 'Boolean=0' \
  'Var1Start=-128' 'Var2Start=-128' 'Var1End=127' 'Var2End=127' 'Var1Inc=1' 'Var2Inc=1' 'Var1Up=0' \
  'Var2Up=0' 'Halvern=1' 'Vesmar=0' 'Core14=0' 'Core14e=1' 'Core16=0' | od -c)
[ "$(od -c <"$settings")" = "$expected" ] ||
  fail "the settings file beside the program holds: $(cat -A "$settings")"
echo "PASS: clipboard byte for byte, settings file saved at the close"
