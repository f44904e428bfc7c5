#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/install-deps.sh [build|test|bench]   (default: build)
set -euo pipefail

what=${1:-build}
packages=(cmake g++ make qt6-base-dev fonts-liberation)
case "$what" in
  test)  packages+=(libgtest-dev dpkg-dev file xvfb xauth xdotool xclip imagemagick x11-utils) ;;
  bench) packages+=(libbenchmark-dev hyperfine xvfb xauth) ;;
  build) ;;
  *) echo "usage: $0 [build|test|bench]" >&2; exit 2 ;;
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
