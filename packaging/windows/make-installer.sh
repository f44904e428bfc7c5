#!/usr/bin/env bash
# Builds the Windows installer from a windows build tree: installs the build's files into a staging folder
# with the same install rules as the archive (cmake --install, stripped), lists them for the uninstaller
# (the programs apart, which are looked at and removed first), and runs makensis on
# packaging/windows/installer.nsi with the build's setup_helper.exe. Prints the installer's path; the staged
# files and the logs are in OUTPUT_DIR/installer-work.
# Usage: make-installer.sh BUILD_DIR VERSION OUTPUT_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
mkdir -p "$3"
output=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

command -v makensis >/dev/null || { echo "make-installer.sh: makensis is not installed (Debian package nsis)" >&2; exit 1; }
helper=$build/packaging/windows/setup_helper.exe
[ -f "$helper" ] || { echo "make-installer.sh: no $helper: build the target setup_helper first" >&2; exit 1; }

scratch=$output/installer-work
stage=$scratch/files
rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$stage" --strip >"$scratch/install.log"

# What the uninstaller deletes: exactly the files installed (folders after their files, deepest first). The
# programs, which may be running, are listed apart.
list=$scratch/files.nsh
programs=$scratch/programs.nsh
: >"$list"
quoted=""
deletes=""
while read -r file; do
  windows_name='$INSTDIR\'"${file//\//\\}"
  case "$file" in
    *.exe)
      quoted+="\"$windows_name\" "
      deletes+="  Delete \"$windows_name\""$'\n' ;;
    *) printf 'Delete "%s"\n' "$windows_name" >>"$list" ;;
  esac
done < <(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
{
  printf '!define PROGRAMS `%s`\n' "${quoted% }"
  printf '!macro DeletePrograms\n%s!macroend\n' "$deletes"
} >"$programs"
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r folder; do
  printf 'RMDir "$INSTDIR\\%s"\n' "${folder//\//\\}" >>"$list"
done

installer=$output/comparison-generator-$version-windows-x86_64-setup.exe
makensis -V2 -NOCD -DVERSION="$version" -DFILES="$stage" -DFILE_LIST="$list" -DPROGRAM_LIST="$programs" \
  -DHELPER="$helper" -DOUTFILE="$installer" \
  -DICON="$here/../../ui/win32/comparison-generator.ico" "$here/installer.nsi" >"$scratch/makensis.log" ||
  { cat "$scratch/makensis.log" >&2; exit 1; }
echo "$installer"
