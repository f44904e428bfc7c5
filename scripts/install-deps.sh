#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/install-deps.sh [build|test|bench|windows]   (default: build)
#   build    the Linux build: compiler, CMake, Qt, fonts; the simulator that comparison-gen run drives and the
#            assembler of the stand-in compiler that the build makes (to try a run without a compiler)
#   windows  the Windows build: the mingw-w64 cross compiler, Wine to run what it makes, NSIS for the installer
#   test     both builds and everything the tests drive: GoogleTest, Xvfb, xdotool, xclip, the package tools
#            (lintian, man), the simulator, the assembler of the stand-in compiler, socat (linked
#            pseudo-terminals: a serial port for the runner's tests and for the Windows build under Wine),
#            clang with libFuzzer for the fuzz targets, Chromium (headless) to draw the HTML report, and
#            yamllint and shellcheck for the CI examples
#   bench    the benchmarks' libraries and tools
set -euo pipefail

what=${1:-build}
linux=(cmake g++ make qt6-base-dev fonts-liberation)
windows=(cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest nsis)
runner=(gpsim gputils socat)
case "$what" in
  build)   packages=("${linux[@]}" gpsim gputils) ;;
  windows) packages=("${windows[@]}") ;;
  test)    packages=("${linux[@]}" "${windows[@]}" "${runner[@]}" libgtest-dev dpkg-dev file xvfb xauth xdotool xclip
                     imagemagick chromium x11-utils openbox unzip lintian man-db yamllint shellcheck
                     libxml2-utils perl python3 clang-14 libfuzzer-14-dev libclang-rt-14-dev) ;;
  bench)   packages=("${linux[@]}" "${windows[@]}" libbenchmark-dev hyperfine xvfb xauth xdotool openbox) ;;
  *) echo "usage: $0 [build|test|bench|windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
