# Shared by the Win32 window's test scripts and the Windows screenshot and benchmark scripts. Source it after
# scripts/xvfb-session.sh; it defines:
#   start_wine_display WORK PREFIX   starts an Xvfb of its own (start_xvfb) with openbox on it, and makes
#                                    PREFIX the Wine prefix of what follows (made when missing: about 12 s
#                                    the first time, then reused)
#   stop_wine_display                ends the prefix's Wine processes, openbox and the Xvfb
#   win_path PATH                    the Windows name (drive Z:) of a path on this machine
wm_pid=""
wine_prefix=""

start_wine_display() {
  local work=$1
  wine_prefix=$2
  export WINEPREFIX=$wine_prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # Wine has no Courier New; Liberation Mono (fonts-liberation) has its metrics, as on the Qt side.
  # (Wine's font cache in the same file names Liberation Mono too: look for the replacement itself.)
  if ! grep -qF '"Courier New"="Liberation Mono"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    env -u DISPLAY wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ \
      /d 'Liberation Mono' /f >/dev/null 2>&1 || true
    wineserver -w
  fi
  start_xvfb "$work" || return 1
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
}

stop_wine_display() {
  if [ -n "$wine_prefix" ]; then
    WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$wine_prefix wineserver -w 2>/dev/null || true
  fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_xvfb
}

win_path() {
  echo "Z:$1" | tr / '\\'
}
