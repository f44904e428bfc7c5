#!/usr/bin/env bash
# Runs the commands of the Windows guide under Wine, as written, in order, in one empty folder, with the
# Windows build's comparison-gen.exe beside them, as a Windows user would from the unpacked archive:
#   - a "> " line (and the lines it continues onto after a ^) runs in cmd; the lines under it are what it
#     must print, exactly; "> echo %ERRORLEVEL%" must print the exit status of the command before it;
#   - a "PS> " line is a PowerShell line: Wine has no PowerShell, so it runs in cmd with its PowerShell
#     spelling turned into cmd's (.\ dropped, '...' as "...", (Get-ChildItem X).FullName as the files
#     that X matches); "PS> $LASTEXITCODE" is checked as echo %ERRORLEVEL% is;
#   - "mode" is not in Wine: its line is reported as not run.
# The guide's COM3 is a pseudo-terminal into which a device with a correct compiler sends the program's
# results, and its captures (capture.log, FOLDER\NAME.log) are what that device sends. Then the comparison-gen
# lines of the README's bat and powershell blocks run the same way, each to end with status 0 and no warning.
# The guide's unattended run uses mycompiler.exe and myprogrammer.exe, played by the stand-in compiler and
# the stand-in device of the tests (found on the PATH), the device sending on COM4 into COM3.
#   windows_guide_test.sh GUIDE COMPARISON_GEN_EXE WINE_RUN AWK SIMULATE_DEVICE_AWK README SOCAT
#                         STANDIN_COMPILER_EXE FAKE_DEVICE_EXE
set -uo pipefail

guide=$(realpath "$1")
program=$(realpath "$2")
wine_run=$(realpath "$3")
awk_program=$4
simulator=$(realpath "$5")
readme=$(realpath "$6")
socat=$7
standin=$(realpath "$8")
fake_device=$(realpath "$9")

work=$(mktemp -d)
# shellcheck source=../../scripts/wine-session.sh
source "$(dirname "$wine_run")/wine-session.sh"
prefix=$project_wine_prefix
port_link=$prefix/dosdevices/com3
device_link=$prefix/dosdevices/com4
socat_pid=""
holder_pid=""
device_holder_pid=""
cleanup() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$device_holder_pid" ] && kill "$device_holder_pid" 2>/dev/null
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null
  [ -L "$port_link" ] && rm -f "$port_link"
  [ -L "$device_link" ] && rm -f "$device_link"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/run"
cp "$program" "$work/run/comparison-gen.exe"
mkdir "$work/tools"
cp "$standin" "$work/tools/mycompiler.exe"
cp "$fake_device" "$work/tools/myprogrammer.exe"
export WINEPATH="Z:${work//\//\\}\\tools" CG_FAKE_DEVICE_PORT=COM4 CG_STANDIN_UNIX_GPASM=$(command -v gpasm)
cd "$work/run" || exit 1

failures=0
passes=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The guide's examples, one per record: the command (its continuation lines joined with LF), a tab, the
# lines it must print (joined with LF; none when it shows none), records ending with a NUL.
examples() {
  tr -d '\r' <"$guide" | awk '
    function flush() { if (command != "") printf "%s\t%s%c", command, output, 0; command = ""; output = "" }
    /^    (> |PS> )/ { flush(); command = substr($0, 5); continuing = ($0 ~ /\^$/); next }
    continuing && /^      / { command = command "\n" substr($0, 5); continuing = ($0 ~ /\^$/); next }
    /^    / && command != "" { continuing = 0; output = output (output == "" ? "" : "\n") substr($0, 5); next }
    { flush(); continuing = 0 }
    END { flush() }'
}

# What a device with a correct compiler sends for the program $1 (a Windows path in the run folder).
simulate() {
  "$awk_program" -f "$simulator" "${1//\\//}"
}

# Turns a PowerShell line into the cmd line that does the same.
from_powershell() {
  local line=${1#PS> } glob files
  line=${line#.\\}
  while [[ $line =~ \(Get-ChildItem\ ([^\)]*)\)\.FullName ]]; do
    glob=${BASH_REMATCH[1]}
    files=$(cd "$work/run" && ls ${glob//\\//} 2>/dev/null | tr '/' '\\' | paste -sd ' ')
    line=${line/"${BASH_REMATCH[0]}"/$files}
  done
  line=${line//\'/\"}
  echo "> $line"
}

# Makes what a check line reads: its capture files, or the device behind COM3.
prepare_check() {
  local command=$1
  local -a words
  read -ra words <<<"${command//$'\n'/ }"
  local i program_file="" campaign="" port=""
  for ((i = 0; i < ${#words[@]}; i++)); do
    case ${words[i]} in
      --program) program_file=${words[i + 1]} ;;
      --campaign) campaign=${words[i + 1]} ;;
      COM[0-9]*) port=${words[i]} ;;
    esac
  done
  for ((i = 0; i < ${#words[@]}; i++)); do
    [[ ${words[i]} == *.log ]] || continue
    local capture=${words[i]//\\//} name
    name=$(basename "$capture" .log)
    if [ -n "$campaign" ]; then
      simulate "$campaign\\$name.bas" >"$capture"
    else
      simulate "$program_file" >"$capture"
    fi
  done
  if [ -n "$port" ]; then
    [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
    [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null
    "$socat" pty,raw,echo=0,link="$work/port" pty,raw,echo=0,link="$work/device" &
    socat_pid=$!
    for ((i = 0; i < 50; i++)); do
      [ -e "$work/device" ] && break
      sleep 0.1
    done
    # The port's terminal becomes the controlling terminal of a session of its own here; else the Wine
    # server, which opens it for the program, would take it as its own and be hung up when socat ends.
    setsid bash -c 'exec 3<>"$1"; exec sleep 600' bash "$work/port" &
    holder_pid=$!
    sleep 0.2
    ln -sfn "$work/port" "$port_link"
    # The device starts once the check has had time to open the port.
    (sleep 3 && simulate "$program_file" >"$work/device") &
  fi
}

# The device of an unattended run: COM3 and COM4 are the two ends of a pair of linked pseudo-terminals,
# each held in a session of its own (see prepare_check); myprogrammer.exe starts the device on COM4.
prepare_run() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$device_holder_pid" ] && kill "$device_holder_pid" 2>/dev/null
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null
  rm -f "$work/port" "$work/device"
  "$socat" pty,raw,echo=0,link="$work/port" pty,raw,echo=0,ignoreeof,link="$work/device" &
  socat_pid=$!
  local i
  for ((i = 0; i < 50; i++)); do
    [ -e "$work/port" ] && [ -e "$work/device" ] && break
    sleep 0.1
  done
  setsid bash -c 'exec 3<>"$1"; exec sleep 600' bash "$work/port" &
  holder_pid=$!
  setsid bash -c 'exec 3<>"$1"; exec sleep 600' bash "$work/device" &
  device_holder_pid=$!
  sleep 0.2
  ln -sfn "$work/port" "$port_link"
  ln -sfn "$work/device" "$device_link"
}

# Runs the cmd line $1 (with its continuation lines) in a batch file: sets status, writes output to $work/out.
run_cmd() {
  local bat=$work/run/example.bat
  {
    printf '@echo off\r\n'
    printf '%s\r\n' "${1//$'\n'/$'\r\n'}"
    printf 'exit /b %%ERRORLEVEL%%\r\n'
  } >"$bat"
  timeout 120 "$wine_run" cmd /c example.bat >"$work/out" 2>&1
  status=$?
  rm -f "$bat"
  tr -d '\r' <"$work/out" >"$work/out.lf"
}

warning_pattern='cannot hold|is not a comparison operator|programs? ha(s|ve) (a )?warnings?'
last_status=""
unsettled="" # a command shown without its output, whose status the next line may show
# A command shown without its output and not followed by its status must end with status 0.
settle() {
  if [ -n "$unsettled" ] && [ "$last_status" -ne 0 ]; then
    fail "$unsettled: exit status $last_status"$'\n'"$(cat "$work/out.lf")"
  elif [ -n "$unsettled" ]; then
    passes=$((passes + 1))
    echo "ok: $unsettled (exit status 0)"
  fi
  unsettled=""
}
while IFS=$'\t' read -r -d '' command expected; do
  shown=${command//$'\n'/ }
  if [[ $command == PS\>* ]]; then
    if [[ $command == 'PS> $LASTEXITCODE' ]]; then
      command='> echo %ERRORLEVEL%'
    else
      command=$(from_powershell "$command")
    fi
  fi
  command=${command#> }
  if [[ $command == "mode "* ]]; then
    echo "not run (Wine has no mode): $shown"
    continue
  fi
  if [[ $command == 'echo %ERRORLEVEL%' ]]; then
    [ -n "$unsettled" ] && echo "ok: $unsettled"
    unsettled=""
    if [ "$expected" = "$last_status" ]; then
      passes=$((passes + 1))
      echo "ok: $shown: $last_status"
    else
      fail "$shown: the guide shows $expected, the status was $last_status"
    fi
    continue
  fi
  settle
  [[ $command == *" check "* ]] && prepare_check "$command"
  [[ $command == *" run "*"--port COM"* ]] && prepare_run
  run_cmd "$command"
  last_status=$status
  if [ -n "$expected" ] && [ "$(cat "$work/out.lf")" != "$expected" ]; then
    fail "$shown: it printed"$'\n'"$(cat "$work/out.lf")"$'\n'"the guide shows"$'\n'"$expected"
  elif [ -z "$expected" ] && grep -qE "$warning_pattern" "$work/out.lf"; then
    fail "$shown: an unexpected warning"$'\n'"$(cat "$work/out.lf")"
  elif [ -z "$expected" ]; then
    unsettled=$shown
  else
    passes=$((passes + 1))
    echo "ok: $shown (exit status $status)"
  fi
done < <(examples)
settle
[ "$passes" -gt 0 ] || fail "no example ran from $guide"

# The README's Windows examples: its bat block as cmd lines, its powershell block as above.
readme_lines=$(awk '
  /^```/ { block = substr($0, 4); next }
  block == "bat" && /^comparison-gen\.exe / { print "> " $0 }
  block == "powershell" && /^\.\\comparison-gen\.exe / { print "PS> " $0 }' "$readme")
[ -n "$readme_lines" ] || fail "no Windows example in $readme"
while IFS= read -r line; do
  command=$line
  [[ $command == PS\>* ]] && command=$(from_powershell "$command")
  command=${command#> }
  [[ $command == *" check "* ]] && prepare_check "$command"
  run_cmd "$command"
  if [ "$status" -ne 0 ]; then
    fail "README: $line: exit status $status"$'\n'"$(cat "$work/out.lf")"
  elif grep -qE "$warning_pattern" "$work/out.lf"; then
    fail "README: $line: an unexpected warning"$'\n'"$(cat "$work/out.lf")"
  else
    passes=$((passes + 1))
    echo "ok: README: $line"
  fi
done <<<"$readme_lines"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
