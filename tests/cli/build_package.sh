# Sourced by the package tests: builds the Debian package of build tree $2 with cpack $1 into folder $3 and
# sets `deb` to its path; on failure shows why and ends the test.
#   build_package CPACK BUILD_DIR WORK
build_package() {
  if ! "$1" -G DEB --config "$2/CPackConfig.cmake" -B "$3" >"$3/cpack.log" 2>&1; then
    cat "$3/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
  fi
  local debs=("$3"/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one .deb in $3, found: ${debs[*]}"
    exit 1
  fi
  deb=${debs[0]}
  echo "package: $(basename "$deb")"
}
