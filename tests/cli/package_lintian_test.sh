#!/usr/bin/env bash
# Builds the Debian package from a build tree, in a temporary folder, and runs lintian on it: no error and
# no warning may be reported (informational and pedantic notes are shown, not counted).
#   package_lintian_test.sh CPACK BUILD_DIR LINTIAN
set -euo pipefail

cpack=$1
build=$2
lintian=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=build_package.sh
source "$(dirname "$0")/build_package.sh"
build_package "$cpack" "$build" "$work"

# lintian says on standard error when it runs as root (as CI does); that line is no finding.
status=0
"$lintian" --fail-on none --display-info --pedantic "$deb" >"$work/lintian.txt" 2>"$work/stderr.txt" ||
  status=$?
grep -v '^running with root privileges is not recommended!$' "$work/stderr.txt" || true
cat "$work/lintian.txt"
if [ $status -ne 0 ]; then
  echo "FAIL: lintian ended with status $status"
  exit 1
fi
findings=$(grep -cE '^[EW]: ' "$work/lintian.txt" || true)
if [ "$findings" -ne 0 ]; then
  echo "FAIL: lintian reports errors or warnings ($findings)"
  exit 1
fi
echo "lintian: no error, no warning"
