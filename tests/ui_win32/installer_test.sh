#!/usr/bin/env bash
# The Windows installer's round trip under Wine, run as a lab's administrator or a user would: built from this
# build tree (packaging/windows/make-installer.sh); installed silently into a fresh Wine prefix for the
# current user (with comparison-gen.exe put on the PATH), then for all users (Wine's user counts as an
# administrator); each time the files, the Start menu shortcut and the entry in the system's list of apps are
# there, the installed window starts; while it runs, neither a silent install over it nor the silent
# uninstall (the entry's QuietUninstallString) changes anything, and both end with status 2; its first close
# creates its settings file in %APPDATA% (and none beside it), and then the silent uninstall removes the
# program's files, folder, shortcut, entry and PATH entry and leaves the settings, unless /RemoveSettings
# asks.
# Usage: installer_test.sh BUILD_DIR VERSION WINDOW_POINT
set -euo pipefail

build=$1
version=$2
window_point=$3
# shellcheck source=installer_session.sh
source "$(dirname "$0")/installer_session.sh"

win_variable() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
# A registry value's data, "" when there is none.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
appdata=$(unix_path "$(win_variable APPDATA)")
settings_folder=$appdata/Comparison_Generator
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Comparison_Generator'

# round NAME ROOT FOLDER START_MENU PATH_KEY INSTALL_OPTIONS UNINSTALL_OPTIONS
round() {
  local name=$1 root=$2 folder=$3 start_menu=$4 path_key=$5 install_options=$6 uninstall_options=$7
  echo "-- $name"
  local windows_folder
  # shellcheck disable=SC2086
  wine "$installer" /S $install_options || fail "$name: the installer ended with status $?"
  windows_folder=$(winepath -w "$folder" 2>/dev/null | tr -d '\r')

  # The files of the archive, as built, and the uninstaller.
  for file in "$work/out/installer-work/files"/*; do
    cmp -s "$file" "$folder/$(basename "$file")" || fail "$name: $(basename "$file") is not installed as built"
  done
  [ -f "$folder/Uninstall.exe" ] || fail "$name: no uninstaller in $folder: $(ls "$folder")"
  local shortcut="$start_menu/Comparison Generator.lnk"
  [ -f "$shortcut" ] || fail "$name: no Start menu shortcut $shortcut"
  strings -el "$shortcut" | grep -qF 'Comparison_Generator.exe' || fail "$name: the shortcut does not start the window"

  # The entry in the list of apps.
  [ "$(reg_value "$root\\$uninstall_key" DisplayName)" = "Comparison Generator" ] || fail "$name: no DisplayName"
  [ "$(reg_value "$root\\$uninstall_key" DisplayVersion)" = "$version" ] || fail "$name: no DisplayVersion"
  [ "$(reg_value "$root\\$uninstall_key" Publisher)" = "Comparison_Generator developers" ] ||
    fail "$name: no Publisher"
  [ "$(reg_value "$root\\$uninstall_key" QuietUninstallString)" = \
    "\"$windows_folder\\Uninstall.exe\" /S _?=$windows_folder" ] ||
    fail "$name: QuietUninstallString is $(reg_value "$root\\$uninstall_key" QuietUninstallString)"
  if [ -n "$path_key" ]; then
    reg_value "$path_key" Path | tr ';' '\n' | grep -qxF "$windows_folder" ||
      fail "$name: the folder is not on the PATH: $(reg_value "$path_key" Path)"
  fi

  # The silent uninstall as a lab's script runs it: the entry's QuietUninstallString, through cmd.exe,
  # which waits for it and gives its exit status.
  printf '@%s\r\n' "$(reg_value "$root\\$uninstall_key" QuietUninstallString)" >"$work/uninstall.cmd"

  # The installed window: started from its shortcut's target.
  rm -rf "$settings_folder"
  (cd "$folder" && exec wine ./Comparison_Generator.exe >"$work/app.log" 2>&1) &
  app_pid=$!
  wait_for bash -c "wine '$window_point' Close >'$work/point' 2>/dev/null" || fail "$name: the window did not open"

  # While it runs, a silent install over it and the silent uninstall change nothing, with status 2.
  local files_before key_before status
  files_before=$(cd "$folder" && find . -printf '%p %s %T@\n' | sort)
  key_before=$(wine reg query "$root\\$uninstall_key" 2>/dev/null)
  status=0
  # shellcheck disable=SC2086
  wine "$installer" /S $install_options || status=$?
  [ "$status" -eq 2 ] || fail "$name: the install over the running window ended with status $status, not 2"
  status=0
  wine cmd /c "$(win_path "$work/uninstall.cmd")" || status=$?
  [ "$status" -eq 2 ] || fail "$name: the uninstall with the window open ended with status $status, not 2"
  [ "$(cd "$folder" && find . -printf '%p %s %T@\n' | sort)" = "$files_before" ] ||
    fail "$name: the folder changed while the window ran: $(ls -A "$folder")"
  [ "$(wine reg query "$root\\$uninstall_key" 2>/dev/null)" = "$key_before" ] ||
    fail "$name: the entry in the list of apps changed while the window ran"
  [ -f "$shortcut" ] || fail "$name: the uninstall with the window open removed the shortcut"
  if [ -n "$path_key" ]; then
    reg_value "$path_key" Path | tr ';' '\n' | grep -qxF "$windows_folder" ||
      fail "$name: the uninstall with the window open took the folder off the PATH"
  fi
  kill -0 "$app_pid" 2>/dev/null || fail "$name: the window ended"

  # Closed; its settings go to %APPDATA%.
  read -r x y < <(tr -d '\r' <"$work/point")
  xdotool mousemove "$x" "$y" click 1
  wait_for bash -c "! kill -0 $app_pid 2>/dev/null" || fail "$name: the window did not close"
  app_pid=""
  [ -s "$settings_folder/Comparison_Gen.ini" ] ||
    fail "$name: no settings file in %APPDATA%\\Comparison_Generator: $(cat "$work/app.log")"
  [ ! -e "$folder/Comparison_Gen.ini" ] || fail "$name: a settings file beside the installed program"

  # Now the uninstall goes through; the uninstaller's own file and the folder go a moment after it ends.
  if [ -n "$uninstall_options" ]; then
    printf '@%s %s\r\n' "$(reg_value "$root\\$uninstall_key" QuietUninstallString | sed 's| _?=.*||')" \
      "$uninstall_options _?=$windows_folder" >"$work/uninstall.cmd"
  fi
  wine cmd /c "$(win_path "$work/uninstall.cmd")" || fail "$name: the uninstaller ended with status $?"
  wait_for test ! -e "$folder" || fail "$name: the uninstall left $folder: $(ls -A "$folder")"
  [ ! -e "$shortcut" ] || fail "$name: the uninstall left the shortcut"
  ! wine reg query "$root\\$uninstall_key" >/dev/null 2>&1 || fail "$name: the uninstall left its entry"
  if [ -n "$path_key" ]; then
    ! reg_value "$path_key" Path | tr ';' '\n' | grep -qxF "$windows_folder" ||
      fail "$name: the uninstall left the folder on the PATH"
  fi
  if [ -z "$uninstall_options" ]; then
    [ -s "$settings_folder/Comparison_Gen.ini" ] || fail "$name: the uninstall removed the user's settings"
  else
    [ ! -e "$settings_folder" ] || fail "$name: /RemoveSettings left $settings_folder"
  fi
  echo "$name: installed, started, closed, uninstalled"
}

round "for the current user" HKCU "$(unix_path "$(win_variable LOCALAPPDATA)")/Programs/Comparison_Generator" \
  "$appdata/Microsoft/Windows/Start Menu/Programs" 'HKCU\Environment' "/CurrentUser /AddToPath" ""
round "for all users" HKLM "$(unix_path "$(win_variable ProgramW6432)")/Comparison_Generator" \
  "$(unix_path "$(win_variable ALLUSERSPROFILE)")/Microsoft/Windows/Start Menu/Programs" "" "" "/RemoveSettings"
echo "PASS"
