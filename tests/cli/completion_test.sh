#!/usr/bin/env bash
# The bash completion of comparison-gen, driven as bash drives it: each row is a command line typed up to
# the cursor and the words it may become after Tab (readline puts each reply in place of the text after the
# word's last break character, = < > included). Then the options it offers must be those that
# `comparison-gen --help`, `check --help`, `run --help` and `expect --help` list, and its keys those of
# --help.
#   completion_test.sh COMPLETION_SCRIPT COMPARISON_GEN
set -uo pipefail

script=$(realpath "$1")
program=$(realpath "$2")

# shellcheck source=/dev/null
source "$script"
if [ "$(complete -p comparison-gen 2>/dev/null)" != "complete -F _comparison_gen comparison-gen" ]; then
  echo "FAIL: sourcing $script does not register _comparison_gen for comparison-gen"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir campaign
touch prog.bas capture.log

breaks=$' \t\n"\'><=;|&(:'
COMP_WORDBREAKS=$breaks

# Splits LINE as bash does for completion: at blanks, and runs of unescaped break characters make words of
# their own. Sets COMP_WORDS, COMP_CWORD, COMP_LINE, COMP_POINT.
split_line() {
  local line=$1 i c word="" kind=none
  COMP_WORDS=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == '\' ]]; then
      [[ $kind == break ]] && { COMP_WORDS+=("$word"); word=""; }
      word+=${line:i:2}; ((i++)); kind=text
    elif [[ $c == [[:space:]] ]]; then
      [[ $kind != none ]] && COMP_WORDS+=("$word")
      word=""; kind=none
    elif [[ $breaks == *"$c"* ]]; then
      [[ $kind == text ]] && { COMP_WORDS+=("$word"); word=""; }
      word+=$c; kind=break
    else
      [[ $kind == break ]] && { COMP_WORDS+=("$word"); word=""; }
      word+=$c; kind=text
    fi
  done
  COMP_WORDS+=("$word")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
}

# What the last word of LINE becomes with each reply, sorted, one space between.
complete_line() {
  local line=$1 token=${1##*[[:space:]]} reply
  split_line "$line"
  _comparison_gen
  local replaced=$(_comparison_gen_replaced "$token")
  local head=${token%"$replaced"}
  for reply in "${COMPREPLY[@]}"; do printf '%s\n' "$head$reply"; done | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
passes=0
# name | line typed (up to the cursor) | the words it may become
while IFS='|' read -r name line expected; do
  [[ -z $name || $name == \#* ]] && continue
  name=$(echo "$name" | xargs); expected=$(echo "$expected" | xargs -0 | sed 's/^ *//; s/ *$//')
  line=$(sed 's/^ *//; s/ *$//' <<<"$line")
  got=$(complete_line "$line")
  if [[ $got == "$expected" ]]; then
    passes=$((passes + 1))
  else
    echo "FAIL [$name] '$line'"
    echo "  expected: $expected"
    echo "  got:      $got"
    failures=$((failures + 1))
  fi
done <<'ROWS'
first word offers check          | comparison-gen ch                              | check
first word offers run           | comparison-gen r                               | run
first word offers expect        | comparison-gen e                               | expect
first word offers compare       | comparison-gen co                              | compare
first word offers merge         | comparison-gen m                               | merge
compare options                  | comparison-gen compare -                       | --format --help --output -h -o
compare formats after =          | comparison-gen compare --format=               | --format=html --format=json --format=text
compare reports                  | comparison-gen compare c                       | campaign capture.log
merge formats after =            | comparison-gen merge --format=j                | --format=json
run baseline file                | comparison-gen run --baseline p                | prog.bas
run options by prefix            | comparison-gen run --s                         | --shard --simulate
run campaign folder              | comparison-gen run --campaign c                | campaign
run programs                     | comparison-gen run --simulate p                | prog.bas
run formats                      | comparison-gen run --format j                  | json junit
run rerun folder after =         | comparison-gen run --rerun-dir=c               | --rerun-dir=campaign
a compile command is free text   | comparison-gen run --compile p                 |
expect options                   | comparison-gen expect -                        | --help --output -h -o
expect program                   | comparison-gen expect p                        | prog.bas
expect offers programs, folders  | comparison-gen expect c                        | campaign
run offers programs, folders     | comparison-gen run --simulate c                | campaign
devices after --device           | comparison-gen run --simulate --device 18F44   | 18F442 18F4420 18F4455 18F448
devices in any case              | comparison-gen run --device 18f44              | 18F442 18F4420 18F4455 18F448
devices after --device=          | comparison-gen run --device=12F                | --device=12F1822 --device=12F1840
options by prefix                | comparison-gen --se                            | --set --settings
short and long quiet             | comparison-gen --qu                            | --quiet
plan options                     | comparison-gen --matrix campaign --p           | --pairs
key after --set                  | comparison-gen --set Var1T                     | Var1Type=
key in another case              | comparison-gen --set var1t                     | Var1Type=
keys sharing a prefix            | comparison-gen --set Core                      | Core14= Core14e= Core16=
kind of a type key               | comparison-gen --set Var1Type=sb               | Var1Type=sbyte
every kind                       | comparison-gen --set Var2Type=                 | Var2Type=byte Var2Type=constant Var2Type=dword Var2Type=float Var2Type=sbyte Var2Type=sdword Var2Type=sword Var2Type=word
operators escaped for the shell  | comparison-gen --set ComparisonType=           | ComparisonType== ComparisonType=\< ComparisonType=\<= ComparisonType=\<\> ComparisonType=\> ComparisonType=\>=
operator after an escaped <      | comparison-gen --set ComparisonType=\<         | ComparisonType=\< ComparisonType=\<= ComparisonType=\<\>
flag values, key as typed        | comparison-gen --set core14=                   | core14=0 core14=1
--set=KEY=VALUE                  | comparison-gen --set=Vesmar=                   | --set=Vesmar=0 --set=Vesmar=1
a number key has no values       | comparison-gen --set Var1Start=                |
last kind of a list              | comparison-gen --kinds byte,s                  | byte,sbyte byte,sdword byte,sword
operator names for --ops         | comparison-gen --ops l                         | le lt
--ops=LIST                       | comparison-gen --ops=eq,g                      | --ops=eq,ge --ops=eq,gt
value plans                      | comparison-gen --values b                      | boundaries
pair plans after =               | comparison-gen --pairs=                        | --pairs=every --pairs=lockstep
a count has no values            | comparison-gen --max-blocks 1                  |
output file                      | comparison-gen -o p                            | prog.bas
output file after =              | comparison-gen --output=p                      | --output=prog.bas
settings file after a --set      | comparison-gen --set Vesmar=1 --settings c     | campaign capture.log
campaign folder                  | comparison-gen --matrix c                      | campaign
check options                    | comparison-gen check --                        | --baseline --campaign --format --help --junit --program --report --rerun
check formats                    | comparison-gen check --format j                | json junit
check formats after =            | comparison-gen check --format=t                | --format=tap --format=text
check captures                   | comparison-gen check c                         | campaign capture.log
check program                    | comparison-gen check capture.log --program p   | prog.bas
check campaign folder            | comparison-gen check --campaign=c              | --campaign=campaign
after -- only files              | comparison-gen check -- --                     |
after -- a capture               | comparison-gen check -- ca                     | campaign capture.log
check is no option of a run      | comparison-gen --set Vesmar=1 ch               |
ROWS

# The options offered are exactly those the program documents, for a run and for check.
options_of() { grep -oE '^ +(-[a-zA-Z], )?--[a-z][a-z-]*' | grep -oE -- '-{1,2}[a-zA-Z][a-z-]*' | sort -u | xargs; }
help=$("$program" --help) || { echo "FAIL: $program --help"; exit 1; }
check_help=$("$program" check --help) || { echo "FAIL: $program check --help"; exit 1; }
run_help=$("$program" run --help) || { echo "FAIL: $program run --help"; exit 1; }
expect_help=$("$program" expect --help) || { echo "FAIL: $program expect --help"; exit 1; }
# (--help mentions check's --program too, so a run's are compared together with check's.)
all_documented=$( (options_of <<<"$help"; options_of <<<"$check_help") | tr ' ' '\n' | sort -u | xargs)
for pair in "run and check:$all_documented:$_comparison_gen_run_options $_comparison_gen_check_options" \
  "check:$(options_of <<<"$check_help"):$_comparison_gen_check_options" \
  "run:$(options_of <<<"$run_help"):$_comparison_gen_unattended_options" \
  "expect:$(options_of <<<"$expect_help"):$_comparison_gen_expect_options"; do
  IFS=: read -r what documented offered <<<"$(tr '\n' ' ' <<<"$pair")"
  offered=$(tr ' ' '\n' <<<"$offered" | sort -u | xargs)
  if [ "$documented" = "$offered" ]; then passes=$((passes + 1)); else
    echo "FAIL: the options of $what: --help lists ($documented), the completion offers ($offered)"
    failures=$((failures + 1))
  fi
done
keys=$(sed -n '/^Keys/,/^$/p' <<<"$help" | awk 'NF == 2 && ($2 == "text" || $2 == "flag") { print $1 }')
if [ "$(wc -w <<<"$keys")" -ne 17 ] ||
  [ "$(tr ' \n' '\n\n' <<<"$keys" | sort | xargs)" != "$(tr ' \n' '\n\n' <<<"$_comparison_gen_keys" | sort | xargs)" ]; then
  echo "FAIL: the keys of --help ($(xargs <<<"$keys")) are not the completion's ($(xargs <<<"$_comparison_gen_keys"))"
  failures=$((failures + 1))
else
  passes=$((passes + 1))
fi

echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
