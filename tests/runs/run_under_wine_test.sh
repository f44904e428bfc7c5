#!/usr/bin/env bash
# comparison-gen.exe run under Wine, as a Windows user runs it: a compile command that cmd.exe runs, and a
# device on a COM port. The device is the stand-in device (fake-device.exe) on COM8; COM7 and COM8 are the
# two ends of a pair of linked pseudo-terminals (socat), which Wine maps to COM ports through its prefix's
# dosdevices links. The stand-in compiler (standin-compiler.exe) runs the host's gpasm through Wine's
# launcher of Unix programs.
# The test has a Wine prefix of its own (PREFIX, made on first use) and its own Wine server, whose talk goes
# to a log: a Wine server that has held a serial port prints all its objects when the port goes away.
# Usage: run_under_wine_test.sh PREFIX COMPARISON_GEN_EXE STANDIN_COMPILER_EXE FAKE_DEVICE_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine-session.sh
source "$here/../../scripts/wine-session.sh"
wine_environment "$1"
gen=$2
standin=$3
device=$4
export CG_STANDIN_UNIX_GPASM=$(command -v gpasm)

# gpasm through Wine's launcher takes no blank in a path: the folder has none.
work=$(mktemp -d /tmp/cg-wine-run-XXXXXX)
socat_pid=""
unplug_pid=""
cleanup() {
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null || true
  [ -n "$unplug_pid" ] && kill "$unplug_pid" 2>/dev/null || true
  stop_wine
  rm -f "$WINEPREFIX/dosdevices/com7" "$WINEPREFIX/dosdevices/com8" "$WINEPREFIX/dosdevices/com9"
  rm -rf "$work"
}
trap cleanup EXIT

use_wine_prefix "$WINEPREFIX"
wineserver -p >"$work/wineserver.log" 2>&1 || true

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

socat pty,raw,echo=0,link="$work/port" pty,raw,echo=0,ignoreeof,link="$work/device" &
socat_pid=$!
for _ in $(seq 100); do
  [ -e "$work/port" ] && [ -e "$work/device" ] && break
  sleep 0.05
done
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$(readlink -f "$work/port")" "$WINEPREFIX/dosdevices/com7"
ln -sfn "$(readlink -f "$work/device")" "$WINEPREFIX/dosdevices/com8"

# Two programs, written by comparison-gen.exe itself: boundary values of sbyte < byte and byte >= sbyte.
wine "$gen" --set Vesmar=1 --set Core14=1 --values boundaries --set Var1Type=sbyte --set Var2Type=byte \
  --set "ComparisonType=<" -q -o "$(win_path "$work/lt.bas")"
wine "$gen" --set Vesmar=1 --set Core14=1 --values boundaries --set Var1Type=byte --set Var2Type=sbyte \
  --set "ComparisonType=>=" -q -o "$(win_path "$work/ge.bas")"

# 1. Both pass: compiled through cmd.exe, programmed, read on COM7 set up by the runner itself. cmd hands
#    the wildcard on as it stands: the runner expands it, in the order of the names.
status=0
wine "$gen" run "$(win_path "$work")\\*.bas" \
  --compile "\"$(win_path "$standin")\" {program} {hex}" \
  --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7 \
  --format junit --report "$(win_path "$work/run.xml")" >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$status" -eq 0 ] || fail "both programs: status $status: $(cat "$work/out.txt" "$work/err")"
grep -qxF "$(win_path "$work/lt.bas"): 64 blocks: 64 passed, 0 failed, 0 did not report" "$work/out.txt" ||
  fail "lt.bas did not pass: $(cat "$work/out.txt")"
[ "$(grep -c ': 64 blocks: ' "$work/out.txt")" = 2 ] && [ "$(grep -n 'ge.bas: 64' "$work/out.txt" | cut -d: -f1)" = 1 ] ||
  fail "the wildcard did not give ge.bas, then lt.bas: $(cat "$work/out.txt")"
grep -qxF "2 programs: 2 passed, 0 failed, 0 not compiled, 0 not run" "$work/out.txt" ||
  fail "no total: $(cat "$work/out.txt")"
xmllint --noout "$work/run.xml" || fail "the JUnit report is not XML"
grep -qF 'tests="128" failures="0" errors="0"' "$work/run.xml" || fail "the report: $(head -c 300 "$work/run.xml")"

# 2. A faulty compiler's block is found where it stands; a compile that fails through cmd.exe is an error
#    whose output is kept, and the run goes on.
status=0
wine "$gen" run "$(win_path "$work/lt.bas")" "$(win_path "$work/ge.bas")" \
  --compile "echo {program}| find \"ge.bas\" >nul & if errorlevel 1 (\"$(win_path "$standin")\" --wrong-branch 9 {program} {hex}) else (\"$(win_path "$standin")\" --fail {program} {hex})" \
  --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7 >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$status" -eq 1 ] || fail "faults: status $status: $(cat "$work/out.txt" "$work/err")"
grep -qxF "$(win_path "$work/lt.bas"):96: block 9: failed: -127 < 0" "$work/out.txt" ||
  fail "the wrong branch of block 9 was not named: $(cat "$work/out.txt")"
grep -qF "$(win_path "$work/ge.bas"): not compiled: the compile command ended with exit status 1" "$work/out.txt" ||
  fail "the failed compile was not named: $(cat "$work/out.txt")"
grep -qF "the stand-in compiler was asked to fail" "$work/ge.compile.log" || fail "no compile log"
grep -qxF "2 programs: 0 passed, 1 failed, 1 not compiled, 0 not run" "$work/out.txt" ||
  fail "no total: $(cat "$work/out.txt")"

# 3. A port that is not there is named with the system's words, once, before anything is compiled.
status=0
wine "$gen" run "$(win_path "$work/lt.bas")" --compile "echo x>compiled.txt & \"$(win_path "$standin")\" {program} {hex}" \
  --upload "\"$(win_path "$device")\" {hex} COM8" --port COM99 >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/err" >"$work/err.txt"
[ "$status" -eq 2 ] || fail "no port: status $status"
grep -qF "comparison-gen: Unable to open COM99: " "$work/err.txt" ||
  fail "the missing port was not named: $(cat "$work/err.txt")"
[ ! -e "$work/compiled.txt" ] || fail "a program was compiled before the missing port was named"

# 3a. A compile command that cmd.exe cannot find is said once, as the run's error, and ends the run: the
#     second program is not tried.
#     (Copies of the programs: a compile removes the old hex, which the next sections run.)
status=0
mkdir -p "$work/nf"
cp "$work/lt.bas" "$work/ge.bas" "$work/nf/"
wine "$gen" run "$(win_path "$work/nf/lt.bas")" "$(win_path "$work/nf/ge.bas")" \
  --compile "echo {program}>>tried.txt & no-such-cg-compiler {program} {hex}" \
  --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7 >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/out" >"$work/out.txt"
tr -d '\r' <"$work/err" >"$work/err.txt"
[ "$status" -eq 2 ] || fail "compiler not found: status $status: $(cat "$work/out.txt" "$work/err.txt")"
[ "$(cat "$work/err.txt")" = "comparison-gen: the compile command was not found: no-such-cg-compiler" ] ||
  fail "compiler not found: $(cat "$work/err.txt")"
! grep -qF "not found" "$work/out.txt" || fail "compiler not found said more than once: $(cat "$work/out.txt")"
[ "$(grep -c . "$work/nf/tried.txt")" = 1 ] && grep -qF "lt.bas" "$work/nf/tried.txt" ||
  fail "compiler not found: programs tried: $(cat "$work/nf/tried.txt")"

# 4. A port that vanishes while the run reads it (its adapter unplugged: here the pseudo-terminals' socat
#    ends) ends the program as a hang-up at once, not when its budget of two minutes runs out. The port is
#    written COM9:, as the mode command writes it.
# COM9, a port that goes away three seconds from now.
port_unplugged_soon() {
  rm -f "$work/unplugged"
  socat pty,raw,echo=0,link="$work/unplugged" pty,raw,echo=0,link="$work/unplugged-device" &
  unplug_pid=$!
  for _ in $(seq 100); do
    [ -e "$work/unplugged" ] && break
    sleep 0.05
  done
  ln -sfn "$(readlink -f "$work/unplugged")" "$WINEPREFIX/dosdevices/com9"
  (sleep 3 && kill "$unplug_pid") &
}
port_unplugged_soon
status=0
wine "$gen" run "$(win_path "$work/lt.bas")" --upload "echo {hex}" --port COM9: --timeout 120 \
  >"$work/out" 2>"$work/err" || status=$?
unplug_pid=""
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$status" -eq 1 ] || fail "unplugged: status $status: $(cat "$work/out.txt" "$work/err")"
grep -qxF "$(win_path "$work/lt.bas"): 64 blocks: 0 passed, 0 failed, 0 did not report, 64 cut short (the port hung up)" \
  "$work/out.txt" || fail "the vanished port was not a hang-up, its blocks cut short: $(cat "$work/out.txt")"

# 5. check reading a port live: one that vanishes before it sent anything ends the reading with the
#    system's words, rather than waiting on for ever.
port_unplugged_soon
status=0
timeout 120 wine "$gen" check COM9 --program "$(win_path "$work/lt.bas")" >"$work/out" 2>"$work/err" || status=$?
unplug_pid=""
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$status" -eq 2 ] || fail "check on an unplugged port: status $status: $(cat "$work/out.txt" "$work/err")"
tr -d '\r' <"$work/err" | grep -qxE "comparison-gen: Unable to read COM9: .+" ||
  fail "check on an unplugged port: $(cat "$work/out.txt" "$work/err")"
# 6. Names cmd.exe would read as commands never reach it: a folder named a&mkdir PWNED&b (and %PATH%, ^,
#    !x!) with the placeholder inside quotes of the user's, a header's Device = 16F877&mkdir X& given as
#    "-p{device}": each refused once, before anything runs, naming the file and the character; nothing made.
nothing_made() {
  [ -z "$(find "$work" -name PWNED -o -name X)" ] || fail "a name ran a command: $(find "$work" -name PWNED -o -name X)"
}
refused() { # the text the refusal must hold, then comparison-gen's arguments
  local expected=$1
  shift
  status=0
  wine "$gen" "$@" >"$work/out" 2>"$work/err" || status=$?
  tr -d '\r' <"$work/err" >"$work/err.txt"
  [ "$status" -eq 2 ] && [ ! -s "$work/out" ] || fail "not refused (status $status): $*: $(cat "$work/out" "$work/err.txt")"
  grep -qF -- "$expected" "$work/err.txt" || fail "refused without saying $expected: $(cat "$work/err.txt")"
  nothing_made
}
for name in 'a&mkdir PWNED&b:&' 'a%PATH%b:%' 'a^mkdir PWNED:^' 'a!x!b:!'; do
  folder=${name%:*}
  mkdir -p "$work/$folder"
  cp "$work/lt.bas" "$work/$folder/p.bas"
  refused "$(win_path "$work/$folder/p.bas"): {program} stands for $(win_path "$work/$folder/p.bas"), which holds '${name##*:}'" \
    run "$(win_path "$work/$folder/p.bas")" --compile "\"$(win_path "$standin")\" \"in:{program}\" {hex}" \
    --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7
  rm -rf "${work:?}/$folder"
done
mkdir -p "$work/dev"
sed 's/Device = 16F877/Device = 16F877\&mkdir X\&/' "$work/lt.bas" >"$work/dev/p.bas"
grep -qF 'Device = 16F877&mkdir X&' "$work/dev/p.bas" || fail "no header to spoil"
refused "$(win_path "$work/dev/p.bas"): its header's \"Device = 16F877&mkdir X&\" is not a device name" \
  run "$(win_path "$work/dev/p.bas")" --compile "\"$(win_path "$standin")\" \"-p{device}\" {program} {hex}" \
  --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7
refused "--device 'a\"b' is not a device name" run "$(win_path "$work/lt.bas")" --device 'a"b' \
  --compile "\"$(win_path "$standin")\" {program} {hex}" --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7
rm -rf "$work/dev"

# 7. Names that mean nothing to cmd.exe pass whole, parentheses too inside a block of cmd's; and the values
#    are in the child's environment (%CG_PROGRAM%, %CG_HEX%), set for it alone. (The stand-in compiler's way
#    to the host's gpasm cannot take a path holding $(, ; or a backtick, so those names are not among them.)
passing=()
for folder in "a'b" 'x(1)' 'a#b' 'a,b=c'; do
  mkdir -p "$work/$folder"
  cp "$work/lt.bas" "$work/$folder/p.bas"
  passing+=("$(win_path "$work/$folder/p.bas")")
done
status=0
wine "$gen" run "${passing[@]}" \
  --compile "if exist {program} (\"$(win_path "$standin")\" {program} {hex}) else (exit 9)" \
  --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7 >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$status" -eq 0 ] || fail "names cmd takes as text: status $status: $(cat "$work/out.txt" "$work/err")"
grep -qxF "4 programs: 4 passed, 0 failed, 0 not compiled, 0 not run" "$work/out.txt" ||
  fail "names cmd takes as text: $(cat "$work/out.txt")"
nothing_made
status=0
wine "$gen" run "${passing[3]}" --compile "\"$(win_path "$standin")\" \"%CG_PROGRAM%\" \"%CG_HEX%\"" \
  --upload "\"$(win_path "$device")\" \"%CG_HEX%\" COM8" --port COM7 >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$status" -eq 0 ] || fail "the values in the environment: status $status: $(cat "$work/out.txt" "$work/err")"

# 8. A compiler that hangs (the stand-in compiler waiting ten minutes; its delay is the mark its processes
#    are found by) is ended at its time limit, with cmd.exe around it; the run goes on.
running() { # whether a process whose command line holds $1 runs (Wine's processes are this machine's)
  pgrep -f -- "$1" >/dev/null
}
status=0
start=$(date +%s)
wine "$gen" run "$(win_path "$work/lt.bas")" "$(win_path "$work/ge.bas")" \
  --compile "echo {program}| find \"lt.bas\" >nul & if errorlevel 1 (\"$(win_path "$standin")\" {program} {hex}) else (\"$(win_path "$standin")\" --delay-ms 600001 {program} {hex})" \
  --compile-timeout 3 --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7 >"$work/out" 2>"$work/err" || status=$?
took=$(($(date +%s) - start))
tr -d '\r' <"$work/out" >"$work/out.txt"
[ "$status" -eq 1 ] || fail "hung compile: status $status: $(cat "$work/out.txt" "$work/err")"
[ "$took" -lt 60 ] || fail "hung compile: the run took $took s"
grep -qxF "$(win_path "$work/lt.bas"): not compiled: the compile command took more than 3 s (its output: $(win_path "$work/lt.compile.log"))" \
  "$work/out.txt" || fail "the hung compile was not named: $(cat "$work/out.txt")"
grep -qxF "$(win_path "$work/ge.bas"): 64 blocks: 64 passed, 0 failed, 0 did not report" "$work/out.txt" ||
  fail "the run did not go on: $(cat "$work/out.txt")"
for _ in $(seq 200); do # Wine ends a process a moment after it is told to
  running 600001 || break
  sleep 0.05
done
! running 600001 || fail "the hung compile was left running: $(pgrep -af 600001)"

# 9. The runner ended outright (taskkill /F: TerminateProcess, as Task Manager or a CI job's time limit
#    does) during a hung compile: its job object ends the compile with it.
wine "$gen" run "$(win_path "$work/lt.bas")" \
  --compile "\"$(win_path "$standin")\" --delay-ms 600002 {program} {hex}" \
  --upload "\"$(win_path "$device")\" {hex} COM8" --port COM7 >"$work/out" 2>"$work/err" &
runner=$!
for _ in $(seq 600); do
  pgrep -f -- "standin-compiler.exe.*600002" >/dev/null && break
  sleep 0.05
done
pgrep -f -- "standin-compiler.exe.*600002" >/dev/null || fail "the hung compile did not start: $(cat "$work/err")"
wine taskkill /F /IM comparison-gen.exe >"$work/taskkill" 2>&1 || fail "taskkill: $(cat "$work/taskkill")"
wait "$runner" || true
for _ in $(seq 200); do
  running 600002 || break
  sleep 0.05
done
! running 600002 || fail "the runner ended outright left its compile running: $(pgrep -af 600002)"

echo "comparison-gen.exe run under Wine: compiled through cmd.exe, run on COM7, faults found, a missing port and compiler said once, an unplugged COM9: seen, no name ran a command, a hung compile ended, nothing left by a runner ended outright"
