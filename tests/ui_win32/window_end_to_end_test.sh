#!/usr/bin/env bash
# The real Windows program under Wine on an X server of its own with a window manager: copied into a fresh
# folder; --version and --help print without a window; then started, Generate clicked, the clipboard read by
# another Windows program and compared byte for byte with the golden, then Close clicked: the program ends
# and the settings file beside it holds the window's state.
# Usage: window_end_to_end_test.sh PREFIX PROGRAM CLIPBOARD_DUMP WINDOW_POINT GOLDEN
set -euo pipefail

prefix=$1
program=$2
clipboard_dump=$3
window_point=$4
golden=$5
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb openbox xdotool wine; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# shellcheck source=../../scripts/wine-session.sh
source "$here/../../scripts/wine-session.sh"

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_wine_display
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_wine_display "$work" "$prefix" || fail "no X server"

mkdir "$work/app"
cp "$program" "$work/app/Comparison_Generator.exe"
settings="$work/app/Comparison_Gen.ini"

# --version and --help print to the standard output and end the program without a window.
for option in version help; do
  status=0
  (cd "$work/app" && wine ./Comparison_Generator.exe "--$option" >"$work/$option.out" 2>/dev/null) || status=$?
  [ "$status" -eq 0 ] || fail "Comparison_Generator.exe --$option ended with status $status"
done
tr -d '\r' <"$work/version.out" | grep -Eqx 'Comparison_Generator [0-9]+\.[0-9]+\.[0-9]+' ||
  fail "--version prints: $(cat "$work/version.out")"
grep -q '^Usage: Comparison_Generator.exe ' "$work/help.out" || fail "--help prints: $(head -n2 "$work/help.out")"
[ ! -e "$settings" ] || fail "--help or --version made a settings file"
(
  cd "$work/app"
  exec wine ./Comparison_Generator.exe >"$work/app.log" 2>&1
) &
app_pid=$!

# The first show reads the settings file or, as here, creates it.
wait_for test -s "$settings" || fail "the settings file was not created beside the program: $(cat "$work/app.log")"

# Clicks the window's button with this caption where it is on the screen.
click() {
  local point
  wait_for bash -c "wine '$window_point' '$1' >'$work/point' 2>/dev/null" || fail "no button '$1' on the screen"
  read -r x y < <(tr -d '\r' <"$work/point")
  xdotool mousemove "$x" "$y" click 1
}

click Generate
clipboard_matches() {
  wine "$clipboard_dump" >"$work/clipboard" 2>/dev/null && cmp -s "$work/clipboard" "$golden"
}
if ! wait_for clipboard_matches; then
  cmp "$work/clipboard" "$golden" || true
  fail "the clipboard does not hold the golden program"
fi

click Close
wait_for bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end after Close"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/app.log")"

# The window's designed state, saved at the close (the first start had written the file's defaults).
cmp -s "$settings" "$(dirname "$golden")/first_start_closed.ini" ||
  fail "the settings file beside the program holds: $(cat -A "$settings")"
echo "PASS: clipboard byte for byte, settings file saved at the close"
