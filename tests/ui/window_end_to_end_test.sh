#!/usr/bin/env bash
# The real program on a real X server with a window manager (openbox), as on a desktop: copied into a fresh
# folder, started on an Xvfb of its own, Generate clicked, the clipboard read as another program reads it and
# compared byte for byte with the golden; then Enter and keypad Enter pressed, which press Generate again
# (the focus came back to it after the run); then Close clicked: the program ends and the settings file
# beside it holds the window's state.
# Usage: window_end_to_end_test.sh PROGRAM GOLDEN
set -euo pipefail

program=$1
golden=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool xclip openbox xprop xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (scripts/install-deps.sh test installs it)"
    exit 1
  fi
done

# shellcheck source=../../scripts/xvfb-session.sh
source "$here/../../scripts/xvfb-session.sh"

work=$(mktemp -d)
app_pid=""
wm_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_xvfb "$work" || fail "no X server"
# A window manager gives the window the focus and the keyboard as a desktop does.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
  fail "openbox did not start: $(cat "$work/openbox.log")"

mkdir "$work/app"
cp "$program" "$work/app/Comparison_Generator"
settings="$work/app/Comparison_Gen.ini"
(
  cd "$work"
  export XDG_RUNTIME_DIR="$work" LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt"
  exec ./app/Comparison_Generator >"$work/app.log" 2>&1
) &
app_pid=$!

wait_for find_window || fail "no window appeared: $(cat "$work/app.log")"
# The first show reads the settings file or, as here, creates it.
wait_for test -s "$settings" || fail "the settings file was not created beside the program"

# The window manager has mapped and placed the window, and given it the focus, before the first click.
wait_for bash -c "xwininfo -id $window 2>/dev/null | grep -q 'Map State: IsViewable'" ||
  fail "the window was never shown"
xdotool windowactivate --sync "$window" 2>/dev/null || true

click_button 420 # Generate

clipboard_matches() {
  xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null && cmp -s "$work/clipboard" "$golden"
}
if ! wait_for clipboard_matches; then
  cmp "$work/clipboard" "$golden" || true
  fail "the clipboard does not hold the golden program"
fi

# The focus is back on Generate after the run: Enter, then keypad Enter, each press it again.
for key in Return KP_Enter; do
  printf 'emptied' | xclip -selection clipboard -i
  wait_for bash -c "[ \"\$(xclip -o -selection clipboard 2>/dev/null)\" = emptied ]" ||
    fail "the clipboard could not be emptied"
  xdotool key "$key"
  if ! wait_for clipboard_matches; then
    cmp "$work/clipboard" "$golden" || true
    fail "$key on the focused Generate did not put the program on the clipboard"
  fi
done

click_button 604 # Close
wait_for bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end after Close"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/app.log")"

# The window's designed state, saved at the close (the first start had written the file's defaults).
cmp -s "$settings" "$(dirname "$golden")/first_start_closed.ini" ||
  fail "the settings file beside the program holds: $(cat -A "$settings")"
echo "PASS: clipboard byte for byte after a click, Enter and keypad Enter on Generate; settings file saved at the close"
