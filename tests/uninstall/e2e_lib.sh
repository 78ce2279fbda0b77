# Shared by the uninstaller's end-to-end tests: a private Xvfb, a scratch home with the XDG
# variables set (with a space in its name, as real homes may have), a per-user
# installation from the staged program folder, and driving the uninstaller's windows.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/scripts/xvfb-lib.sh"

scratch=$(mktemp -d /tmp/zephra-uninstall-e2e.XXXXXX)
cleanup() { stop_private_xvfb; rm -rf "$scratch"; }
trap cleanup EXIT
start_private_xvfb 1024x768x24

fail() {
  echo "FAIL: $*" >&2
  [ -s "$scratch/uninstall.err" ] && { echo "the uninstaller's standard error:" >&2; tail -n 20 "$scratch/uninstall.err" >&2; }
  exit 1
}

export HOME="$scratch/home dir"
export XDG_DATA_HOME="$HOME/data"
export XDG_CONFIG_HOME="$HOME/config"
desktop="$HOME/Schreibtisch"
mkdir -p "$XDG_CONFIG_HOME" "$desktop"
printf 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"

program="$HOME/.local/opt/qlx/Zephra"
registration="$XDG_DATA_HOME/uninstall/Pomly_Zephra"
places=("$XDG_DATA_HOME/applications/Zephra.desktop" "$XDG_DATA_HOME/applications/PomlyDesktopToys/Zephra"
  "$desktop/Zephra.desktop" "$program" "$registration")

# install_zephra [runner...]: the runner (e.g. setpriv ...) runs the installation.
install_zephra() {
  "$@" "$ZEPHRA_SOURCE_DIR/scripts/install" --user --no-build --stage "$ZEPHRA_STAGE_DIR" >/dev/null
}

expect_present() { local p; for p in "$@"; do [ -e "$p" ] || fail "missing after the run: $p"; done; }
expect_absent() { local p; for p in "$@"; do [ ! -e "$p" ] || fail "still there: $p"; done; }

# window_line TITLE: the xwininfo line of the top-level window with exactly this title.
window_line() { xwininfo -root -tree | grep -F "\"$1\":" || true; }

# wait_for_window TITLE: prints the window id once it exists; fails after 10 s.
wait_for_window() {
  local i line
  for ((i = 0; i < 200; i++)); do
    line=$(window_line "$1")
    if [ -n "$line" ]; then awk '{print $1}' <<<"$line"; return; fi
    kill -0 "$uninstaller" 2>/dev/null || fail "the uninstaller ended before \"$1\" appeared"
    sleep 0.05
  done
  fail "no window \"$1\""
}

# start_uninstaller [runner...] PROGRAM: runs an uninstaller in the background.
start_uninstaller() {
  "$@" 2>>"$scratch/uninstall.err" &
  uninstaller=$!
}

# press KEY TITLE: sends the key to the dialog with that title, which it closes. A dialog that
# has just been mapped may not listen for keys yet, so the key is sent again until it closes.
press() {
  local id i
  id=$(wait_for_window "$2") || exit 1
  for ((i = 0; i < 50; i++)); do
    xdotool key --window "$id" "$1" 2>/dev/null || return 0
    sleep 0.2
    xwininfo -id "$id" >/dev/null 2>&1 || return 0
  done
  fail "\"$2\" did not close on $1"
}

# expect_exit CODE: waits up to 10 s for the uninstaller and checks its exit code.
expect_exit() {
  local i code=0
  for ((i = 0; i < 200; i++)); do
    kill -0 "$uninstaller" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$uninstaller" 2>/dev/null; then
    kill "$uninstaller"
    fail "the uninstaller did not end"
  fi
  wait "$uninstaller" || code=$?
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1"
}

CONFIRM="UnInstall Zephra"
RESULT="Uninstall Zephra"
