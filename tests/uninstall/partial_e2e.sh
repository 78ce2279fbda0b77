# What the uninstaller must keep or cannot find stays, everything else goes, and the run
# says so: the result names what was left and the exit code is 3. A hard link to a file
# outside is removed as a name, the file keeping its mode.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/uninstall/e2e_lib.sh"

install_zephra
ls "$program/UI" >/dev/null || fail "no UI folder in the program folder"
touch "$program/UI/.keep"
printf 'theirs\n' >"$scratch/outside"
chmod 444 "$scratch/outside"
ln "$scratch/outside" "$program/link-to-outside"
start_uninstaller "$program/zephra-uninstall"
press Return "$CONFIRM"
wait_for_window "$RESULT" >/dev/null
[ -n "${ZEPHRA_SHOT:-}" ] && import -window root "$ZEPHRA_SHOT"
press Return "$RESULT"
expect_exit 3
expect_present "$program/UI/.keep"
[ -z "$(find "$program" -mindepth 1 ! -path "$program/UI" ! -path "$program/UI/.keep")" ] ||
  fail "more than the kept file stayed: $(find "$program" -mindepth 1 | head)"
expect_absent "${places[@]:0:3}" "$registration" "$program/link-to-outside"
[ "$(stat -c %a "$scratch/outside")" = 444 ] || fail "the outside file's mode changed"
[ "$(cat "$scratch/outside")" = theirs ] || fail "the outside file changed"

# Without HOME the program folder and the desktop entry cannot be found: they stay, the
# rest goes, and the run says so.
rm -rf "$program"
install_zephra
start_uninstaller env -u HOME "$program/zephra-uninstall"
press Return "$CONFIRM"
press Return "$RESULT"
expect_exit 3
expect_present "$program/zephra-uninstall" "$desktop/Zephra.desktop"
expect_absent "${places[@]:0:2}" "$registration"
