#!/usr/bin/env bash
# Builds the Debian package from a build tree, in a temporary folder, and checks what it holds and declares:
# the programs, their manual pages and completion, the copyright and changelog, the dependencies, the
# maintainer and description as Debian wants them, and (in an optimised build) the hardening of the programs.
#   package_test.sh CPACK BUILD_DIR WINDOW
# WINDOW is ON when the build has the window (Comparison_Generator), else OFF.
set -euo pipefail

cpack=$1
build=$2
window=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=build_package.sh
source "$(dirname "$0")/build_package.sh"
build_package "$cpack" "$build" "$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

files=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
has_file() { grep -qxF "$1" <<<"$files"; }

window_files=(
  ./usr/bin/Comparison_Generator
  ./usr/share/man/man1/Comparison_Generator.1.gz
  ./usr/share/applications/comparison-generator.desktop
  ./usr/share/icons/hicolor/scalable/apps/comparison-generator.svg
)
files_always=(
  ./usr/bin/comparison-gen
  ./usr/share/man/man1/comparison-gen.1.gz
  ./usr/share/bash-completion/completions/comparison-gen
  ./usr/share/doc/comparison-generator/copyright
  ./usr/share/doc/comparison-generator/changelog.gz
)
for f in "${files_always[@]}"; do
  has_file "$f" || fail "no $f"
done
# The stand-in compiler is a testing aid that the build makes, not a program of the package.
has_file ./usr/bin/standin-compiler && fail "the package holds the stand-in compiler"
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
# The simulator that comparison-gen run drives is recommended, not needed.
[ "$(dpkg-deb -f "$deb" Recommends)" = gpsim ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
depends_on gpsim && fail "gpsim in Depends"

# What was installed works: the command-line generator from the package answers --help.
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/comparison-gen" --help >"$work/help.txt" ||
  fail "the packaged comparison-gen --help failed"
grep -q "comparison-gen --matrix DIR" "$work/help.txt" || fail "the packaged comparison-gen is not this one"

# Debian's conventions: a maintainer who can be written to, description lines within 80 columns, the
# changelog of this version, the licence of the sources.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
if ! [[ $maintainer =~ ^[^\<\>@]+\ \<[^@\<\>\ ]+@[a-z0-9.-]+\.[a-z]{2,}\>$ ]] ||
  [[ $maintainer =~ (\.invalid|\.example|\.test|\.localhost|\.local)\>$ ]]; then
  fail "maintainer: $maintainer"
fi
wide=$(dpkg-deb -f "$deb" Description | awk 'length > 80')
[ -z "$wide" ] || fail "description lines over 80 columns: $wide"
doc=$work/root/usr/share/doc/comparison-generator
version=$(dpkg-deb -f "$deb" Version)
if [ -f "$doc/changelog.gz" ]; then
  zcat "$doc/changelog.gz" >"$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Source)" = comparison-generator ] ||
    fail "the changelog is not comparison-generator's: $(head -n 1 "$work/changelog")"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's last entry is not version $version: $(head -n 1 "$work/changelog")"
fi
if [ -f "$doc/copyright" ]; then
  head -n 1 "$doc/copyright" | grep -q '^Format: .*/copyright-format/1.0/$' ||
    fail "the copyright file is not in the machine-readable format"
  # The licence's words, from "Permission" on, are the repository's LICENSE file's.
  words() { sed -n '/^ *Permission/,$p' | sed 's/^ *\.$//' | tr -s ' \n' '\n\n' | grep -v '^$'; }
  licence=$(dirname "$0")/../../LICENSE
  diff <(words <"$licence") <(sed -n '/^License: Expat$/,$p' "$doc/copyright" | sed 1d | words) \
    >"$work/licence.diff" || fail "the copyright's licence text differs from LICENSE: $(head -n 5 "$work/licence.diff")"
fi

# Debian's hardening flags, in a build made for packages (optimised, no sanitizers).
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
cxx_flags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
case $build_type in
  Release | RelWithDebInfo | MinSizeRel)
    programs=(comparison-gen)
    [ "$window" = ON ] && programs+=(Comparison_Generator)
    # (readelf's output is read whole first: grep -q ending early would fail the pipe.)
    for p in "${programs[@]}"; do
      binary=$work/root/usr/bin/$p
      header=$(readelf -h "$binary"); dynamic=$(readelf -d "$binary"); segments=$(readelf -lW "$binary")
      symbols=$(readelf --dyn-syms -W "$binary")
      grep -qE 'Type: +DYN' <<<"$header" || fail "$p is no position-independent executable"
      grep -qE 'FLAGS_1.* PIE' <<<"$dynamic" || fail "$p is not marked PIE"
      grep -qE '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "$p is not linked with -z now"
      grep -q GNU_RELRO <<<"$segments" || fail "$p is not linked with -z relro"
      grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$p has no stack protector"
      if [ "$p" = comparison-gen ] && [[ $cxx_flags != *-fsanitize=* ]]; then
        grep -v ' __stack_chk_fail' <<<"$symbols" | grep -qE ' __[a-z]+_chk' ||
          fail "comparison-gen calls no fortified function (_FORTIFY_SOURCE)"
      fi
    done
    echo "hardening: checked ($build_type)" ;;
  *) echo "hardening: not checked in a $build_type build (only optimised builds are hardened)" ;;
esac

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
