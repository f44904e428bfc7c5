#!/usr/bin/env bash
# The installer's /AddToPath under Wine in a fresh prefix, with the PATHs developers' machines have: longer
# than NSIS's strings of 1,024 characters (1,500 to 4,000), holding %...% references, a trailing ";", the
# folder there already, or none at all. For each, per user (HKCU\Environment) and for all users (the
# system's PATH): the silent install leaves every earlier entry as it was and adds the folder once, at the
# end, with the value's type kept; Uninstall.exe /S gives back byte for byte the key there was (Wine's reg
# export of it, every value, the PATH's name, type and bytes). A PATH that is no text is left alone, said
# in install.log and the exit status, and nothing is recorded that was not added.
# Usage: installer_path_test.sh BUILD_DIR VERSION REGISTRY_VALUE
set -euo pipefail

build=$1
version=$2
registry_value=$3
# shellcheck source=installer_session.sh
source "$(dirname "$0")/installer_session.sh"

user_key='Environment'
system_key='SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Comparison_Generator'
win_variable() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
user_folder="$(win_variable LOCALAPPDATA)\\Programs\\Comparison_Generator"
system_folder="$(win_variable ProgramW6432)\\Comparison_Generator"

# A PATH of at least LENGTH characters, starting with START: references, quotes, a folder with a blank and
# an empty entry, then tools' folders.
long_path() {
  local path="$2;%USERPROFILE%\\bin;\"C:\\Program Files\\Git\\cmd\";;%ProgramFiles(x86)%\\Tools" n=0
  while [ ${#path} -lt "$1" ]; do
    n=$((n + 1))
    path+=";C:\\Tools\\tool-$n\\bin"
  done
  printf '%s' "$path"
}

registry_tool() { wine "$registry_value" "$@"; }
# The value's type and text as registry_value shows them; "missing" when there is none.
value_of() {
  registry_tool get "$1" "$2" "$3" 2>/dev/null || printf 'missing'
}
# The key as Wine's reg exports it: every value, byte for byte.
export_key() {
  local file
  file=$(mktemp "$work/export-XXXXXX.reg")
  wine reg export "$1\\$2" "$(win_path "$file")" /y >/dev/null 2>&1 || fail "reg export $1\\$2"
  printf '%s' "$file"
}
# Uninstall.exe /S goes on from a copy of itself after it has returned: done when the installation's entry
# in the list of apps (its last step) is gone.
uninstall() {
  local folder=$1 root=$2
  wine "$(winepath -u "$folder")/Uninstall.exe" /S || fail "the uninstaller ended with status $?"
  wait_for bash -c "! wine '$registry_value' get $root '$uninstall_key' DisplayName >/dev/null 2>&1" ||
    fail "the uninstall did not end"
}

# round NAME SCOPE(user|system) NAME_OF_VALUE TYPE BEFORE (the value's text, or "missing")
round() {
  local name=$1 scope=$2 value_name=$3 type=$4 before=$5
  local root key folder mode
  if [ "$scope" = user ]; then
    root=HKCU key=$user_key folder=$user_folder mode=/CurrentUser
  else
    root=HKLM key=$system_key folder=$system_folder mode=/AllUsers
  fi
  echo "-- $name (${#before} characters)"
  if [ "$before" = missing ]; then
    registry_tool delete "$root" "$key" "$value_name" || fail "$name: the value could not be removed"
  else
    printf '%s' "$before" >"$work/before.txt"
    registry_tool set "$root" "$key" "$value_name" "$type" "$(win_path "$work/before.txt")" ||
      fail "$name: the value could not be set"
  fi
  local exported
  exported=$(export_key "$root" "$key")

  local status=0
  wine "$installer" /S "$mode" /AddToPath || status=$?
  local unix_folder
  unix_folder=$(winepath -u "$folder" 2>/dev/null)
  [ "$status" -eq 0 ] || fail "$name: the installer ended with status $status: $(cat "$unix_folder/install.log")"
  # At the end; before a trailing ";", which stays the last character.
  local expected="$before;$folder"
  case "$before" in
    missing) expected=$folder ;;
    *\;) expected="$before$folder;" ;;
  esac
  [ "$(value_of "$root" "$key" "$value_name")" = "$type"$'\n'"$expected" ] ||
    fail "$name: after the install the PATH is not the one there was with the folder at its end: $(value_of "$root" "$key" "$value_name" | head -c 300)..."

  # Once more over the same installation: the folder stays on it once.
  wine "$installer" /S "$mode" /AddToPath || fail "$name: the second install ended with status $?"
  [ "$(value_of "$root" "$key" "$value_name")" = "$type"$'\n'"$expected" ] ||
    fail "$name: the second install changed the PATH"

  uninstall "$folder" "$root"
  [ ! -e "$unix_folder" ] || fail "$name: the uninstall left $unix_folder"
  local after
  after=$(export_key "$root" "$key")
  cmp -s "$exported" "$after" ||
    fail "$name: the uninstall did not give back the key there was: $(diff <(iconv -f UTF-16 -t UTF-8 "$exported") <(iconv -f UTF-16 -t UTF-8 "$after") | head -c 600)"
  echo "$name: added once at the end, given back byte for byte"
}

round "per user, 1,577 characters" user Path REG_EXPAND_SZ "$(long_path 1577 '%LOCALAPPDATA%\Microsoft\WindowsApps')"
round "per user, 4,000 characters" user Path REG_EXPAND_SZ "$(long_path 4000 '%LOCALAPPDATA%\Microsoft\WindowsApps')"
round "per user, 1,023 characters" user Path REG_EXPAND_SZ "$(long_path 1023 '%LOCALAPPDATA%\Microsoft\WindowsApps' | head -c 1023)"
round "per user, a trailing separator" user Path REG_SZ "$(long_path 1500 'C:\bin');"
round "per user, no PATH of the user's yet" user Path REG_EXPAND_SZ missing
round "all users, 1,594 characters" system PATH REG_EXPAND_SZ "$(long_path 1594 '%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\system32\wbem')"
round "all users, 4,000 characters" system PATH REG_EXPAND_SZ "$(long_path 4000 '%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\system32\wbem')"

# The folder on the user's PATH already, put there by the user: not added again, not recorded, and still
# there after the uninstall.
echo "-- the folder there already"
printf '%s' "C:\\bin;$user_folder\\;D:\\bin" >"$work/before.txt"
registry_tool set HKCU "$user_key" Path REG_EXPAND_SZ "$(win_path "$work/before.txt")"
wine "$installer" /S /CurrentUser /AddToPath || fail "the folder there already: the installer ended with status $?"
[ "$(value_of HKCU "$user_key" Path)" = $'REG_EXPAND_SZ\n'"C:\\bin;$user_folder\\;D:\\bin" ] ||
  fail "the folder there already: the PATH changed: $(value_of HKCU "$user_key" Path)"
[ "$(value_of HKCU "$uninstall_key" PathEntry)" = missing ] || fail "an entry the user made was recorded as added"
uninstall "$user_folder" HKCU
[ "$(value_of HKCU "$user_key" Path)" = $'REG_EXPAND_SZ\n'"C:\\bin;$user_folder\\;D:\\bin" ] ||
  fail "the folder there already: the uninstall took the user's entry off"
echo "the folder there already: left as it was, kept by the uninstall"

# A PATH that is no text (binary data where a list of folders belongs): left as it was, the reason in
# install.log, exit status 3; nothing recorded, so the uninstall leaves it too.
echo "-- a PATH that is no text"
printf 'C:\\bin' >"$work/before.txt"
registry_tool set HKCU "$user_key" Path REG_BINARY "$(win_path "$work/before.txt")"
exported=$(export_key HKCU "$user_key")
status=0
wine "$installer" /S /CurrentUser /AddToPath || status=$?
[ "$status" -eq 3 ] || fail "a PATH that is no text: the installer ended with status $status, not 3"
log=$(winepath -u "$user_folder")/install.log
grep -qF "The user's PATH was left as it was, without $user_folder: it is no text but registry data of type 3" \
  "$log" || fail "a PATH that is no text: install.log does not say so: $(cat "$log")"
[ -f "$(winepath -u "$user_folder")/comparison-gen.exe" ] || fail "a PATH that is no text: the program was not installed"
[ "$(value_of HKCU "$uninstall_key" PathEntry)" = missing ] || fail "an entry not added was recorded"
cmp -s "$exported" "$(export_key HKCU "$user_key")" || fail "a PATH that is no text: the key changed"
uninstall "$user_folder" HKCU
cmp -s "$exported" "$(export_key HKCU "$user_key")" || fail "a PATH that is no text: the uninstall changed the key"
[ ! -e "$(winepath -u "$user_folder")" ] || fail "a PATH that is no text: the uninstall left the folder"
echo "a PATH that is no text: left as it was, said in install.log and the exit status"
echo "PASS"
