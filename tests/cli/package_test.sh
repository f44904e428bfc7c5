#!/usr/bin/env bash
# Builds the Debian package from a build tree, in a temporary folder, and checks what it holds and declares.
#   package_test.sh CPACK BUILD_DIR WINDOW
# WINDOW is ON when the build has the window (Comparison_Generator), else OFF.
set -euo pipefail

cpack=$1
build=$2
window=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
debs=("$work"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one .deb in $work, found: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

files=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
has_file() { grep -qxF "$1" <<<"$files"; }

window_files=(
  ./usr/bin/Comparison_Generator
  ./usr/share/applications/comparison-generator.desktop
  ./usr/share/icons/hicolor/scalable/apps/comparison-generator.svg
)
has_file ./usr/bin/comparison-gen || fail "no ./usr/bin/comparison-gen"
for f in "${window_files[@]}"; do
  if [ "$window" = ON ]; then
    has_file "$f" || fail "no $f"
  else
    has_file "$f" && fail "$f without the window"
  fi
done

package=$(dpkg-deb -f "$deb" Package)
[ "$package" = comparison-generator ] || fail "package name: $package"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "architecture: $(dpkg-deb -f "$deb" Architecture)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names of Depends, one a line (versions and alternatives dropped).
depend_names=$(tr '|' ',' <<<"$depends" | tr ',' '\n' | awk '{ print $1 }')
depends_on() { grep -qxF "$1" <<<"$depend_names"; }
required=(libc6 libstdc++6)
[ "$window" = ON ] && required+=(libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation)
for p in "${required[@]}"; do
  depends_on "$p" || fail "Depends lacks $p"
done
if [ "$window" = OFF ]; then
  depends_on fonts-liberation && fail "fonts-liberation without the window"
fi

# What was installed works: the command-line generator from the package answers --help.
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/comparison-gen" --help >"$work/help.txt" ||
  fail "the packaged comparison-gen --help failed"
grep -q "comparison-gen --matrix DIR" "$work/help.txt" || fail "the packaged comparison-gen is not this one"

if [ "$window" = ON ]; then
  entry="$work/root/usr/share/applications/comparison-generator.desktop"
  grep -qx "Exec=Comparison_Generator" "$entry" || fail "the desktop entry does not start the window"
  grep -qx "Icon=comparison-generator" "$entry" || fail "the desktop entry does not name the icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate"
  fi
fi

if [ $failures -ne 0 ]; then
  dpkg-deb -c "$deb"
  exit 1
fi
echo "package checked"
