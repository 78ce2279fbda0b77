# Esc or the close box on the confirmation, or no display for the background, removes
# nothing and ends with exit code 2; the entries start the toy from its program folder and
# name its windows' class, and the background covers the work area.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/uninstall/e2e_lib.sh"

install_zephra
expect_present "${places[@]}" "$program/zephra-uninstall" "$registration/uninstall-command"
for entry in "$XDG_DATA_HOME/applications/Zephra.desktop" "$desktop/Zephra.desktop" \
    "$XDG_DATA_HOME/applications/PomlyDesktopToys/Zephra/Zephra.desktop"; do
  grep -qxF "Path=$program" "$entry" || fail "no working folder in $entry"
  grep -qxF "Exec=\"$program/zephra\"" "$entry" || fail "wrong command in $entry"
  grep -qxF "StartupWMClass=Zephra" "$entry" || fail "no window class in $entry"
done
grep -qxF "Exec=\"$program/zephra-uninstall\"" "$XDG_DATA_HOME/applications/PomlyDesktopToys/Zephra/UninstallZephra.desktop" ||
  fail "no uninstaller entry in the menu folder"
[ "$(cat "$registration/install-location")" = "$program" ] || fail "wrong install location"

start_uninstaller "$program/zephra-uninstall"
wait_for_window "UnInstall Saver" >/dev/null
window_line "UnInstall Saver" | grep -q ' 1024x768+0+0 ' || fail "background does not cover the work area"
wait_for_window "$CONFIRM" >/dev/null
# 768 rows make bands of 3: row 384 starts band 128.
import -window root "$scratch/screen.png"
for probe in "0 srgb(0,0,255)" "384 srgb(0,0,127)" "767 srgb(0,0,0)"; do
  set -- $probe
  colour=$(convert "$scratch/screen.png" -format "%[pixel:p{5,$1}]" info:)
  [ "$colour" = "$2" ] || fail "row $1 is $colour, expected $2"
done
press Escape "$CONFIRM"
expect_exit 2
expect_present "${places[@]}" "$program/zephra-uninstall"

# The close box counts as Cancel.
start_uninstaller "$program/zephra-uninstall"
"$ZEPHRA_CLOSE_WINDOW" "$(wait_for_window "$CONFIRM")"
expect_exit 2
expect_present "${places[@]}" "$program/zephra-uninstall"

# Without a display there is no background window: exit code 2 and nothing removed.
start_uninstaller env -u DISPLAY -u WAYLAND_DISPLAY "$program/zephra-uninstall"
expect_exit 2
expect_present "${places[@]}" "$program/zephra-uninstall"
