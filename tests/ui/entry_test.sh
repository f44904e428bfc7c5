#!/usr/bin/env bash
# The program's entry before any window: --help and --version print and end with status 0 without a display;
# without a display, or with one that cannot be reached, the program says so in one line on standard error
# and ends with status 1 (not Qt's abort, status 134). Then where a first start makes the settings file.
# Usage: entry_test.sh PROGRAM
set -uo pipefail

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME EXPECTED_STATUS ENV... -- ARGS...: runs the program without a display unless ENV gives one.
run() {
  local name=$1 expected=$2
  shift 2
  local environment=()
  while [ "$1" != "--" ]; do environment+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${environment[@]}" "$program" "$@" \
    >"$work/out" 2>"$work/err" </dev/null
  status=$?
  [ "$status" -eq "$expected" ] || fail "$name: status $status, not $expected: $(cat "$work/err")"
}

one_line_on_stderr() {
  local name=$1 pattern=$2
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: standard error is not one line: $(cat "$work/err")"
  grep -Eq "$pattern" "$work/err" || fail "$name: standard error says: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: standard output is not empty"
}

run "--help" 0 -- --help
grep -q '^Usage: Comparison_Generator ' "$work/out" || fail "--help: no usage line: $(head -n3 "$work/out")"
grep -q 'comparison-gen' "$work/out" || fail "--help does not point to comparison-gen"
[ ! -s "$work/err" ] || fail "--help wrote to standard error: $(cat "$work/err")"

run "--version" 0 -- --version
grep -Eqx 'Comparison_Generator [0-9]+\.[0-9]+\.[0-9]+' "$work/out" || fail "--version says: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version wrote to standard error: $(cat "$work/err")"

run "no display" 1 --
one_line_on_stderr "no display" '^Comparison_Generator: no display .*DISPLAY and WAYLAND_DISPLAY are empty.*comparison-gen'

# A display number that no X server answers (the sockets of :90 to :99 are looked for).
free_display=""
for n in $(seq 90 99); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then free_display=":$n"; break; fi
done
if [ -n "$free_display" ]; then
  run "unreachable display" 1 DISPLAY="$free_display" --
  one_line_on_stderr "unreachable display" "^Comparison_Generator: the display $free_display cannot be reached; .*comparison-gen"
fi

run "unknown platform" 1 QT_QPA_PLATFORM=nosuchplatform --
one_line_on_stderr "unknown platform" '^Comparison_Generator: the window.s platform "nosuchplatform" cannot be started'

# Where a first start puts the settings file (on the offscreen platform, which needs no display): beside a
# copy run from its own folder; in the user's configuration folder for an installed copy (a bin folder beside
# a share folder), which never writes beside its executable, even when it could (as root here).
first_start() {
  local name=$1 copy=$2 expected=$3 absent=$4
  mkdir -p "$(dirname "$copy")"
  cp "$program" "$copy"
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work" "$copy" >"$work/first.log" 2>&1 &
  local pid=$! i
  for i in $(seq 600); do
    [ -s "$expected" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -s "$expected" ] || fail "$name: no settings file at $expected: $(cat "$work/first.log")"
  [ ! -e "$absent" ] || fail "$name: a settings file was made at $absent"
}
mkdir -p "$work/prefix/share" "$work/config"
first_start "build tree" "$work/build/Comparison_Generator" "$work/build/Comparison_Gen.ini" \
  "$work/config/Comparison_Generator/Comparison_Gen.ini"
first_start "installed copy" "$work/prefix/bin/Comparison_Generator" \
  "$work/config/Comparison_Generator/Comparison_Gen.ini" "$work/prefix/bin/Comparison_Gen.ini"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: --help, --version, one line with status 1 where the window cannot open, the settings file's place"
