#!/usr/bin/env bash
# The stand-in compiler's command line: --help lists every option its source reads, and a usage error (an
# unknown option, a missing value, too few or too many file names) is refused with the reason and the usage
# line on standard error, nothing on standard output, exit status 2; a program it is asked to fail on is
# exit status 1, as a compiler's error.
#   standin_compiler_test.sh STANDIN_COMPILER SOURCE
set -uo pipefail

standin=$(realpath "$1")
source_file=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

usage_line='usage: standin-compiler [OPTIONS] PROGRAM.bas HEX, or standin-compiler [OPTIONS] PROGRAM.bas -o HEX'

for help in --help -h; do
  status=0
  "$standin" "$help" >help.txt 2>err.txt || status=$?
  [ "$status" -eq 0 ] || fail "$help: exit status $status"
  [ ! -s err.txt ] || fail "$help: said on standard error: $(cat err.txt)"
  [ "$(head -n 1 help.txt)" = "$usage_line" ] || fail "$help: first line $(head -n 1 help.txt)"
done

# Every option the source compares an argument with has a line of its own in --help.
options=$(grep -oE 'arg == "-[-a-z]+"' "$source_file" | sed -E 's/arg == "(.*)"/\1/' | sort -u)
[ "$(wc -l <<<"$options")" -ge 10 ] || fail "too few options found in $source_file: $options"
for option in $options; do
  grep -qE -- "^  (-[a-z], )?$option( |,|$)" help.txt || fail "--help does not list $option"
done

# name|arguments|the reason said
cases=(
  "unknown option|--bogus p.bas p.hex|unknown option --bogus"
  "unknown short option|-x p.bas p.hex|unknown option -x"
  "missing value|p.bas p.hex --wrong-branch|--wrong-branch needs a value"
  "no file|--device 16F877|a program and a hex to write are needed"
  "one file|p.bas|a program and a hex to write are needed"
  "three files|p.bas p.hex q.hex|too many file names"
  "two hex files|p.bas q.hex -o p.hex|too many file names"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arguments reason <<<"$row"
  read -ra words <<<"$arguments"
  status=0
  "$standin" "${words[@]}" >out.txt 2>err.txt || status=$?
  [ "$status" -eq 2 ] || fail "$name: exit status $status"
  [ ! -s out.txt ] || fail "$name: said on standard output: $(cat out.txt)"
  [ "$(sed -n 1p err.txt)" = "standin-compiler: $reason" ] || fail "$name: said $(sed -n 1p err.txt)"
  [ "$(sed -n 2p err.txt)" = "$usage_line" ] || fail "$name: no usage line: $(cat err.txt)"
  [ "$(wc -l <err.txt)" -eq 2 ] || fail "$name: more than the reason and the usage: $(cat err.txt)"
  [ ! -e p.asm ] && [ ! -e p.hex ] || fail "$name: wrote something"
done

# A compiler's error is not a usage error.
status=0
"$standin" --fail p.bas p.hex >out.txt 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "--fail: exit status $status"
grep -qF 'was asked to fail' err.txt || fail "--fail: said $(cat err.txt)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "standin-compiler's help and usage errors: all passed"
