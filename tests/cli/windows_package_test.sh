#!/usr/bin/env bash
# Builds the Windows archive from a windows build tree, in a temporary folder, and checks what it holds, that
# its guide for Windows users has CR LF line ends and no step of the Linux build, and that its programs
# import nothing but Windows' own DLLs (so they run from the unpacked folder as they are).
#   windows_package_test.sh CPACK OBJDUMP BUILD_DIR VERSION WINDOW
# WINDOW is ON when the build has the window (Comparison_Generator.exe), else OFF.
set -euo pipefail

cpack=$1
objdump=$2
build=$3
version=$4
window=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the archive"
  exit 1
fi
name=comparison-generator-$version-windows-x86_64
zip=$work/$name.zip
if [ ! -f "$zip" ]; then
  echo "FAIL: expected $name.zip in $work, found: $(ls "$work")"
  exit 1
fi
echo "archive: $name.zip, $(stat -c %s "$zip") bytes"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

expected=("$name/LICENSE" "$name/README-Windows.txt" "$name/comparison-gen.exe")
[ "$window" = ON ] && expected+=("$name/Comparison_Generator.exe")
actual=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "the archive holds:"$'\n'"$actual"$'\n'"expected:"$'\n'"$wanted"

# Windows' own DLLs, which every installation has; anything else would have to ship beside the programs.
system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|oleaut32|advapi32|uxtheme|msvcrt|ws2_32)\.dll$'
unzip -q "$zip" -d "$work/unpacked"

# The guide: every line ends in CR LF (no LF alone, no CR alone), and no step of it needs Linux: no script
# of the repository, no Debian package tool, no Unix device or path, no picture that the archive lacks.
guide=$work/unpacked/$name/README-Windows.txt
if [ -f "$guide" ]; then
  [ "$(grep -c $'\r$' "$guide")" -eq "$(wc -l <"$guide")" ] || fail "README-Windows.txt has a line ending in LF alone"
  ! grep -q $'\r.' "$guide" || fail "README-Windows.txt has a CR alone"
  [ "$(tail -c 2 "$guide" | od -An -tx1 | xargs)" = "0d 0a" ] || fail "README-Windows.txt does not end in CR LF"
  [ -s "$guide" ] || fail "README-Windows.txt is empty"
  linux_only='scripts/|\.sh\b|\bapt(-get)?\b|\bsudo\b|\bdpkg\b|/dev/|/usr/|~/|\$HOME|XDG_|\bstty\b|\bawk\b|\bexport\b|\.png\b|build/'
  if grep -nE "$linux_only" "$guide" >"$work/linux_only"; then
    fail "README-Windows.txt has Linux-only steps:"$'\n'"$(cat "$work/linux_only")"
  fi
  grep -q $'^10. Running tests unattended\r$' "$guide" || fail "README-Windows.txt lacks its section on unattended runs"
fi
for exe in "$work/unpacked/$name"/*.exe; do
  dlls=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  [ -n "$dlls" ] || fail "$(basename "$exe") lists no DLL at all"
  while read -r dll; do
    grep -qiE "$system_dlls" <<<"$dll" || fail "$(basename "$exe") imports $dll, which is not a Windows system DLL"
  done <<<"$dlls"
  echo "$(basename "$exe"): $(tr '\n' ' ' <<<"$dlls")"
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
