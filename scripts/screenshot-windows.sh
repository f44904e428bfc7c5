#!/usr/bin/env bash
# Makes docs/window-windows.png: the Windows window under Wine, on an Xvfb of its own with openbox, after a
# run (Vesmar, enhanced 14-bit core, the rest as designed), the program selected in the pane and copied.
# Builds the windows preset in build/windows-shot (BUILD_DIR=... for another folder); the Wine prefix is that
# folder's wineprefix-ui, made on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/windows-shot}
cmake --preset windows -B "$build" -DCG_BUILD_UI=ON >/dev/null
cmake --build "$build" -j2 --target Comparison_Generator clipboard_dump window_point >/dev/null
build=$(cd "$build" && pwd)

# shellcheck source=wine-session.sh
source scripts/wine-session.sh

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_wine_display
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_display "$work" "$build/wineprefix-ui"

cp "$build/Comparison_Generator.exe" "$work/"
printf '[Options]\r\nHalvern=0\r\nVesmar=1\r\nComparisonType=>=\r\nCore14=0\r\nCore14e=1\r\n' \
  >"$work/Comparison_Gen.ini"
(
  cd "$work"
  exec wine ./Comparison_Generator.exe >/dev/null 2>&1
) &
app_pid=$!

wait_for bash -c "wine '$build/tests/ui_win32/window_point.exe' Generate >'$work/point' 2>/dev/null"
read -r x y < <(tr -d '\r' <"$work/point")
xdotool mousemove "$x" "$y" click 1
wait_for bash -c "wine '$build/tests/ui_win32/clipboard_dump.exe' 2>/dev/null | grep -q '^    Stop'"
xdotool mousemove 0 0
sleep 0.5
wait_for find_window
mkdir -p docs
import -window "$window" docs/window-windows.png
echo "docs/window-windows.png"
