#!/usr/bin/env bash
# Runs every comparison-gen example of the README's sh blocks as written, in order, in one empty folder, as a
# reader would: each must end with the exit status its comment gives ("exit status 1"; 0 when none) and
# print no warning, unless its comment says it warns on purpose ("warns"), when it must.
#   readme_examples_test.sh README COMPARISON_GEN AWK SIMULATE_DEVICE_AWK STANDIN_COMPILER FAKE_DEVICE
# The captures the README names (capture.log, part1.log and part2.log, captures/*.log) stand for what a device
# sent; before each check they are made as a device with a correct compiler sends them, for the program they
# are checked against (test.bas when no program is named). The compiler and the device programmer of the
# unattended runs (mycompiler, myprogrammer) are played by the stand-in compiler and the stand-in device of
# the tests, the device's port /dev/ttyUSB0 by one end of a pair of linked pseudo-terminals.
set -uo pipefail

readme=$(realpath "$1")
program=$(realpath "$2")
awk_program=$3
simulator=$(realpath "$4")
standin=$(realpath "$5")
fake_device=$(realpath "$6")

work=$(mktemp -d)
socat_pid=""
trap '[ -n "$socat_pid" ] && kill "$socat_pid"; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/run"
ln -s "$program" "$work/bin/comparison-gen"
ln -s "$standin" "$work/bin/standin-compiler"
# mycompiler PROGRAM -o HEX; myprogrammer --device DEVICE --write HEX
printf '#!/bin/sh\nexec "%s" "$1" "$3"\n' "$standin" >"$work/bin/mycompiler"
printf '#!/bin/sh\nexec "%s" "$4" "%s"\n' "$fake_device" "$work/device" >"$work/bin/myprogrammer"
chmod +x "$work/bin/mycompiler" "$work/bin/myprogrammer"
export PATH="$work/bin:$PATH"

# The device's serial port, made when an example first needs it.
port_for_device() {
  if [ -z "$socat_pid" ]; then
    socat pty,raw,echo=0,link="$work/port" pty,raw,echo=0,ignoreeof,link="$work/device" &
    socat_pid=$!
    local i
    for i in $(seq 100); do
      [ -e "$work/port" ] && [ -e "$work/device" ] && break
      sleep 0.05
    done
  fi
}
cd "$work/run" || exit 1

failures=0
passes=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The examples: the lines of ```sh blocks that start with comparison-gen, continuation lines joined.
examples=$(awk '
  /^ *```/ { fence = $0; sub(/^ +/, "", fence); inside = (fence == "```sh"); next }
  !inside { next }
  {
    line = $0
    sub(/^ +/, "", line)
    if (pending != "") { line = pending " " line; pending = "" }
    if (line ~ /\\$/) { sub(/ *\\$/, "", line); pending = line; next }
    if (line ~ /^comparison-gen /) print line
  }' "$readme")
[ -n "$examples" ] || { echo "FAIL: no comparison-gen example in $readme"; exit 1; }

# What a device with a correct compiler sends for the program $1, into the capture $2.
simulate() {
  "$awk_program" -f "$simulator" "$1" >"$2" || fail "the simulator could not run $1"
}

# Makes the captures a check line names, for the program they are checked against.
make_captures() {
  local -a words
  read -ra words <<<"$1"
  local i program_file=test.bas campaign="" logs=()
  for ((i = 0; i < ${#words[@]}; i++)); do
    case ${words[i]} in
      --program) program_file=${words[i + 1]} ;;
      --campaign) campaign=${words[i + 1]} ;;
      *.log) logs+=("${words[i]}") ;;
    esac
  done
  if [ -n "$campaign" ]; then
    mkdir -p captures
    rm -f captures/*.log
    local bas
    for bas in $(awk -F'\t' 'NR > 1 && $6 == "written" { print $1 }' "$campaign/manifest.tsv"); do
      simulate "$campaign/$bas" "captures/${bas%.bas}.log"
    done
    return
  fi
  simulate "$program_file" whole.capture
  if [ ${#logs[@]} -eq 2 ]; then # one run's capture over two files
    local lines half
    lines=$(wc -l <whole.capture)
    half=$((lines / 2))
    head -n "$half" whole.capture >"${logs[0]}"
    tail -n +"$((half + 1))" whole.capture >"${logs[1]}"
  else
    cp whole.capture "${logs[0]}"
  fi
  rm -f whole.capture
}

# The file a single program's example writes (-o FILE or > FILE), if any. (The command lines that run
# gives its compiler may hold a -o of their own.)
written_program() {
  [[ $1 == "comparison-gen run "* ]] && return 0
  local -a words
  read -ra words <<<"$1"
  local i
  for ((i = 0; i + 1 < ${#words[@]}; i++)); do
    case ${words[i]} in
      -o | --output | '>') echo "${words[i + 1]}" ;;
    esac
  done
}

# A program that tests what it claims takes both branches of its comparison on a correct device: the
# relations it reports use both the operator and its opposite (a value compared only with itself takes one).
both_branches() {
  simulate "$1" branches.capture
  local operators
  operators=$(tr '\r' '\n' <branches.capture | awk 'NF { print $2 }' | sort -u | wc -l)
  rm -f branches.capture
  [ "$operators" -ge 2 ]
}

warning_pattern='cannot hold|is not a comparison operator|programs? ha(s|ve) (a )?warnings?'
while IFS= read -r example; do
  command=${example%%#*}
  command=${command%"${command##*[! ]}"}
  comment=""
  [[ $example == *"#"* ]] && comment=${example#*#}
  expected=0
  [[ $comment =~ exit\ status\ ([0-9]+) ]] && expected=${BASH_REMATCH[1]}
  warns=0
  [[ $comment == *warns* ]] && warns=1

  [[ $command == "comparison-gen check "* ]] && make_captures "$command"
  run_command=$command
  if [[ $command == *"--port /dev/ttyUSB0"* ]]; then
    port_for_device
    run_command=${command//\/dev\/ttyUSB0/$work/port}
  fi
  eval "$run_command" >"$work/out" 2>"$work/err"
  status=$?
  detail=$(tail -n 5 "$work/err")
  if [ "$status" -ne "$expected" ]; then
    fail "$command: exit status $status, the README says $expected"$'\n'"$detail"
  elif [ "$warns" -eq 0 ] && grep -qE "$warning_pattern" "$work/err"; then
    fail "$command: an unexpected warning"$'\n'"$detail"
  elif [ "$warns" -eq 1 ] && ! grep -qE "$warning_pattern" "$work/err"; then
    fail "$command: the README says it warns, and it does not"
  elif [ "$warns" -eq 0 ] && written=$(written_program "$command") && [ -n "$written" ] &&
    ! both_branches "$written"; then
    fail "$command: $written takes only one branch of its comparison on a correct device"
  else
    passes=$((passes + 1))
    echo "ok: $command (exit status $status)"
  fi
done <<<"$examples"

# "--save-settings -" and "-o -" write to standard output: no file of that name may appear.
[ ! -e ./- ] || fail "a file named '-' was made"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
