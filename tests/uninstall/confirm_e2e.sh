# Return on the confirmation removes every piece before the result dialog opens and ends
# with exit code 1. A second run (the staged copy, as the installed one is gone) finds
# nothing to remove, still shows the result and ends with 1.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/uninstall/e2e_lib.sh"

install_zephra
[ "$(cat "$registration/version")" = "$EXPECTED_VERSION" ] || fail "registered version $(cat "$registration/version")"
# The toy's start at login goes with it.
autostart="$XDG_CONFIG_HOME/autostart/zephra.desktop"
mkdir -p "${autostart%/*}"
printf '[Desktop Entry]\nType=Application\nName=Zephra\nExec=zephra\n' >"$autostart"
places+=("$autostart")
for uninstall_program in "$program/zephra-uninstall" "$ZEPHRA_STAGE_DIR/zephra-uninstall"; do
  start_uninstaller "$uninstall_program"
  press Return "$CONFIRM"
  wait_for_window "$RESULT" >/dev/null
  expect_absent "${places[@]}"
  press Return "$RESULT"
  expect_exit 1
done
expect_present "$XDG_DATA_HOME/applications" "$desktop"
