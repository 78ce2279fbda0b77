# A kill -9 of the uninstaller while it asks takes its dialog and its background off the
# screen with it, and removes nothing; a quit signal (kill, Ctrl+C, a closed terminal)
# answers the question as Esc does: exit code 2, nothing removed.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/uninstall/e2e_lib.sh"

expect_windows_gone() {
  for _ in $(seq 50); do
    [ -z "$(window_line "$CONFIRM")$(window_line "UnInstall Saver")" ] && break
    sleep 0.1
  done
  [ -z "$(window_line "$CONFIRM")" ] || fail "the dialog outlived the uninstaller ($1)"
  [ -z "$(window_line "UnInstall Saver")" ] || fail "the background outlived the uninstaller ($1)"
}

install_zephra
start_uninstaller "$program/zephra-uninstall"
wait_for_window "$CONFIRM" >/dev/null
kill -KILL "$uninstaller"
wait "$uninstaller" 2>/dev/null || true
expect_windows_gone KILL
expect_present "${places[@]}" "$program/zephra-uninstall"

for signal in TERM INT HUP; do
  start_uninstaller "$program/zephra-uninstall"
  wait_for_window "$CONFIRM" >/dev/null
  kill -"$signal" "$uninstaller"
  expect_exit 2
  expect_windows_gone "$signal"
  expect_present "${places[@]}" "$program/zephra-uninstall"
done
echo "killed and signalled uninstaller: ok"
