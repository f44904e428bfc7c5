# Shared by the scripts that drive the window on an X server of their own (the screenshot, the end-to-end
# test, the window benchmark). Source it; it defines:
#   wait_for CMD...        runs CMD every 0.1 s until it succeeds, for up to 60 s; fails after that
#   start_xvfb WORKDIR     starts Xvfb on a display number it picks itself (so runs side by side never
#                          collide), sets DISPLAY and xvfb_pid, and makes Qt use it (xcb, even in a Wayland
#                          session); fails, with Xvfb's own words on standard error, when it does not start.
#                          The screen is 1600x1200, or CG_XVFB_SCREEN (e.g. 1366x768x24)
#   stop_xvfb              ends that Xvfb, if any
#   find_window            sets `window` to the main window's X id once it is shown
#   click_button LEFT      clicks the button at LEFT in the window's button bar (as designed: the bottom 65
#                          pixels of the window's 834, each button 75 by 25 at top 16)

xvfb_pid=""
window=""

wait_for() {
  local i
  for i in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 "${CG_XVFB_SCREEN:-1600x1200x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  if ! wait_for test -s "$work/display"; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}

find_window() {
  window=$(xdotool search --name '^Vesmar Comparison Generator$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}

click_button() {
  xdotool mousemove --window "$window" $(($1 + 37)) $((834 - 65 + 16 + 12)) click 1
}
