# A registration folder the user cannot change stays, everything else is removed, and the
# run ends with exit code 3 for what was left.
# Root may change anything, so the user here is "nobody".
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/uninstall/e2e_lib.sh"

[ "$(id -u)" -eq 0 ] || { echo "needs root to hand files to another user"; exit 77; }
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
chmod 755 "$scratch"
chown -R nobody:nogroup "$HOME"

install_zephra "${as_nobody[@]}"
chown -R root:root "$registration"

start_uninstaller "${as_nobody[@]}" "$program/zephra-uninstall"
press Return "$CONFIRM"
wait_for_window "$RESULT" >/dev/null
press Return "$RESULT"
expect_exit 3
expect_present "$registration/display-name" "$registration/uninstall-command"
expect_absent "${places[@]:0:4}"
