#!/usr/bin/env bash
# The manual pages as the build compresses them: man renders each without a warning (the check lintian
# makes), the whatis line names the program, the text fits 80 columns, and each page documents every
# option its program's --help lists (comparison-gen: also those of check, run and expect, and every key).
#   man_page_test.sh MAN_DIR COMPARISON_GEN WINDOW [WINDOW_PROGRAM]
# WINDOW is ON when the build has the window, WINDOW_PROGRAM, whose page must then be there too.
set -uo pipefail

man_dir=$1
program=$2
window=$3
window_program=${4:-}

failures=0
passes=0
check() { # check NAME CONDITION-EXIT-STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then passes=$((passes + 1)); else
    echo "FAIL: $1${3:+: $3}"
    failures=$((failures + 1))
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= MANROFFSEQ=

pages=(comparison-gen)
[ "$window" = ON ] && pages+=(Comparison_Generator)
for name in "${pages[@]}"; do
  page=$man_dir/$name.1.gz
  if [ ! -f "$page" ]; then
    check "$name: no $page" 1
    continue
  fi
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/warnings"
  check "$name: man -l exit status" $?
  [ ! -s "$work/warnings" ]
  check "$name: groff warnings" $? "$(cat "$work/warnings")"

  man -l -P cat "$page" >"$work/$name.txt" 2>"$work/warnings"
  check "$name: man -l -P cat" $? "$(cat "$work/warnings")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
    grep -qx "$section" "$work/$name.txt"
    check "$name: section $section" $?
  done
  wide=$(awk 'length > 80' "$work/$name.txt")
  [ -z "$wide" ]
  check "$name: lines within 80 columns" $? "$wide"

  whatis=$(lexgrog "$page" 2>&1)
  [[ $whatis == *": \"$name - "* ]]
  check "$name: whatis line" $? "$whatis"

  # Compressed as Debian wants: gzip's header holds neither a file name (flag 8) nor a time.
  header=$(od -An -tu1 -N8 "$page" | xargs)
  read -r id1 id2 method flags t0 t1 t2 t3 <<<"$header"
  [ "$id1 $id2 $method" = "31 139 8" ] && [ $((flags & 8)) -eq 0 ] && [ "$t0$t1$t2$t3" = 0000 ]
  check "$name: gzip -9n header" $? "$header"
done

# Each page documents every option of its program's --help (and comparison-gen's every key).
options_of() { grep -oE '^ +(-[a-zA-Z], )?--[a-z][a-z-]*' | grep -oE -- '-{1,2}[a-zA-Z][a-z-]*' | sort -u; }
documents() { # documents PAGE_TEXT OPTION...
  local text=$1 option
  shift
  for option in "$@"; do
    grep -qE -- "(^|[ ,(\[|])$option([ ,=)|]|\$)" "$text"
    check "the manual page $(basename "$text" .txt) lacks $option, which --help lists" $?
  done
}
help=$("$program" --help)
check "comparison-gen --help" $?
check_help=$("$program" check --help)
check "comparison-gen check --help" $?
run_help=$("$program" run --help)
check "comparison-gen run --help" $?
expect_help=$("$program" expect --help)
check "comparison-gen expect --help" $?
text=$work/comparison-gen.txt
if [ -f "$text" ]; then
  documents "$text" $( (options_of <<<"$help"; options_of <<<"$check_help"; options_of <<<"$run_help"
    options_of <<<"$expect_help") | sort -u)
  keys=$(sed -n '/^Keys/,/^$/p' <<<"$help" | awk 'NF == 2 && ($2 == "text" || $2 == "flag") { print $1 }')
  [ "$(wc -w <<<"$keys")" -eq 17 ]
  check "--help lists 17 keys" $? "$(xargs <<<"$keys")"
  for key in $keys; do
    grep -qw -- "$key" "$text"
    check "the manual page lacks the key $key" $?
  done
fi
if [ "$window" = ON ] && [ -n "$window_program" ] && [ -f "$work/Comparison_Generator.txt" ]; then
  # The window answers --help without a display; its usage line names its options.
  window_help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$window_program" --help)
  check "Comparison_Generator --help" $?
  usage=$(grep -m1 '^Usage:' <<<"$window_help")
  documents "$work/Comparison_Generator.txt" $(grep -oE -- '--[a-z][a-z-]*' <<<"$usage" | sort -u)
fi

echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
