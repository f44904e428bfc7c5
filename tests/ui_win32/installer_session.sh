# Shared by the installer's tests. Source it after setting `build` and `version` (the build tree and its
# version); it needs the tools the installer and the window take, builds the installer from the build tree
# (packaging/windows/make-installer.sh; its path in `installer`), and starts an X server with a fresh Wine
# prefix of its own, whose one Wine server stays up throughout (each program a warm start). Everything goes
# at exit; `app_pid`, when set, is a window still to end. It defines:
#   fail MESSAGE        says FAIL: MESSAGE and ends the test
#   work                a scratch folder
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for tool in Xvfb openbox xdotool wine makensis iconv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# shellcheck source=../../scripts/wine-session.sh
source "$here/../../scripts/wine-session.sh"

work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_wine_display
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

installer=$("$here/../../packaging/windows/make-installer.sh" "$build" "$version" "$work/out") ||
  fail "the installer could not be built"
echo "installer: $(basename "$installer"), $(stat -c %s "$installer") bytes"
start_wine_display "$work" "$work/prefix" || fail "no X server" # a fresh prefix
wineserver -p
