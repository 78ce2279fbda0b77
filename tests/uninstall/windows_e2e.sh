# The Windows uninstaller under Wine on a private Xvfb, installed by the real installer:
# Esc removes nothing (exit code 2); a confirmed run removes the start-menu entry, the
# menu folder, the desktop shortcut, the uninstall key, the toy's start at login and the
# program folder, read-only files too, and nothing beside them (exit code 1); a kept '.'
# file stays with its folders while the rest goes, a hard link to an outside read-only
# file leaves that file as it was, another program's start at login under the toy's name
# stays, and the result names what stayed (exit code 3).
# Usage: windows_e2e.sh SETUP_EXE
set -euo pipefail
setup=$(realpath "${1:?usage: windows_e2e.sh SETUP_EXE}")
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/xvfb-lib.sh"

scratch=$(mktemp -d /tmp/zephra-windows-e2e.XXXXXX)
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all HOME="$scratch/home" WINEDLLOVERRIDES="winemenubuilder.exe=d"
cleanup() { wineserver -k 2>/dev/null || true; stop_private_xvfb; rm -rf "$scratch"; }
trap cleanup EXIT
shots=${ZEPHRA_SHOTS:-}

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_present() { local p; for p in "$@"; do [ -e "$p" ] || fail "missing: $p"; done; }
expect_absent() { local p; for p in "$@"; do [ ! -e "$p" ] || fail "still there: $p"; done; }
window_line() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" || true; }

# wait_for_window TITLE: prints the window id once it exists; Wine's first window can take
# some seconds.
wait_for_window() {
  local i line
  for ((i = 0; i < 600; i++)); do
    line=$(window_line "$1")
    if [ -n "$line" ]; then awk '{print $1}' <<<"$line"; return; fi
    kill -0 "$uninstaller" 2>/dev/null || fail "the uninstaller ended before \"$1\" appeared"
    sleep 0.05
  done
  fail "no window \"$1\""
}

# press KEY TITLE [SHOT]: sends the key to the dialog (after taking its picture) until it closes.
press() {
  local id i
  id=$(wait_for_window "$2") || exit 1
  sleep 0.5
  [ -n "${3:-}" ] && [ -n "$shots" ] && import -window root "$shots/$3.png"
  # Without a window manager Wine takes a moment to withdraw a closed dialog, so the key
  # goes again only when the dialog is still there after that.
  for ((i = 0; i < 10; i++)); do
    xdotool key --window "$id" "$1" 2>/dev/null || return 0
    for _ in $(seq 40); do
      sleep 0.05
      [ -n "$(window_line "$2")" ] || return 0
    done
  done
  fail "\"$2\" did not close on $1"
}

start_uninstaller() { wine "$program\\zephra-uninstall.exe" & uninstaller=$!; }

expect_exit() {
  local i code=0
  for ((i = 0; i < 300; i++)); do
    kill -0 "$uninstaller" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$uninstaller" 2>/dev/null && fail "the uninstaller did not end"
  wait "$uninstaller" || code=$?
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1"
}

install() { wine "$setup" /S || fail "the installer failed"; }

mkdir -p "$HOME/Desktop"
start_private_xvfb 1024x768x24
wineboot -i >/dev/null 2>&1

users="$WINEPREFIX/drive_c/users/$(id -un)"
program_unix="$users/AppData/Local/Programs/qlx/Zephra"
program='C:\users\'"$(id -un)"'\AppData\Local\Programs\qlx\Zephra'
start_menu="$users/AppData/Roaming/Microsoft/Windows/Start Menu"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pomly_Zephra'
pieces=("$start_menu/Zephra.lnk" "$start_menu/Programs/PomlyDesktopToys/Zephra" "$HOME/Desktop/Zephra.lnk"
  "$program_unix")
has_key() { wine reg query "$key" >/dev/null 2>&1; }
run='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# start_at_login COMMAND: the toy's value in the Run key, as the toy's menu writes it.
start_at_login() { wine reg add "$run" /v Zephra /d "$1" /f >/dev/null 2>&1 || fail "could not write the Run value"; }
run_value() { wine reg query "$run" /v Zephra 2>/dev/null | grep -F Zephra || true; }

install
expect_present "${pieces[@]}" "$program_unix/zephra-uninstall.exe" "$program_unix/UI" \
  "$start_menu/Programs/PomlyDesktopToys/Zephra/Uninstall Zephra.lnk"
wine reg query "$key" | grep -qF "\"$program\\zephra-uninstall.exe\"" || fail "no uninstall command in $key"
# Things beside the installed pieces that must stay.
touch "${program_unix%/Zephra}/beside.txt" "$start_menu/Programs/PomlyDesktopToys/other.lnk" "$HOME/Desktop/other.lnk"

start_uninstaller
wait_for_window "UnInstall Saver" >/dev/null
window_line "UnInstall Saver" | grep -q ' 1024x768+0+0 ' || fail "the background does not cover the work area"
press Escape "UnInstall Zephra" confirm
expect_exit 2
expect_present "${pieces[@]}"
has_key || fail "the cancelled run removed the key"

chmod 444 "$program_unix/height_1.png" "$program_unix/UI"/*
# In other letter case, as a user may have typed it.
start_at_login "\"${program^^}\\ZEPHRA.EXE\""
start_uninstaller
press Return "UnInstall Zephra"
press Return "Uninstall Zephra" removed
expect_exit 1
expect_absent "${pieces[@]}"
has_key && fail "the key is still there"
[ -z "$(run_value)" ] || fail "the start at login stayed: $(run_value)"
expect_present "${program_unix%/Zephra}/beside.txt" "$start_menu/Programs/PomlyDesktopToys/other.lnk" "$HOME/Desktop/other.lnk"

install
touch "$program_unix/UI/.keep"
printf 'theirs\n' >"$scratch/outside"
chmod 444 "$scratch/outside"
ln "$scratch/outside" "$program_unix/link-to-outside"
start_at_login '"C:\Other\zephra.exe"'
start_uninstaller
press Return "UnInstall Zephra"
press Return "Uninstall Zephra" partly-removed
expect_exit 3
expect_present "$program_unix/UI/.keep"
[ -z "$(find "$program_unix" -mindepth 1 ! -path "$program_unix/UI" ! -path "$program_unix/UI/.keep" ! -path "$program_unix/link-to-outside")" ] ||
  fail "more than the kept file stayed: $(find "$program_unix" -mindepth 1 | head)"
expect_absent "${pieces[@]:0:3}"
has_key && fail "the key is still there"
[ "$(stat -c %a "$scratch/outside")" = 444 ] || fail "the outside file's mode changed"
run_value | grep -qF '"C:\Other\zephra.exe"' || fail "another program's start at login went: $(run_value)"
echo "Windows uninstaller under Wine: ok"
