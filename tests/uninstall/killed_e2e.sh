# A kill -9 of the uninstaller while it asks takes its dialog and its background off the
# screen with it, and removes nothing.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/uninstall/e2e_lib.sh"

install_zephra
start_uninstaller "$program/zephra-uninstall"
wait_for_window "$CONFIRM" >/dev/null
kill -KILL "$uninstaller"
wait "$uninstaller" 2>/dev/null || true
for _ in $(seq 50); do
  [ -z "$(window_line "$CONFIRM")$(window_line "UnInstall Saver")" ] && break
  sleep 0.1
done
[ -z "$(window_line "$CONFIRM")" ] || fail "the dialog outlived the killed uninstaller"
[ -z "$(window_line "UnInstall Saver")" ] || fail "the background outlived the killed uninstaller"
expect_present "${places[@]}" "$program/zephra-uninstall"
echo "killed uninstaller: ok"
