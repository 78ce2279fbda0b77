# When the X server goes away, the toy ends with one line on standard error and a
# failure code, and never dies of a signal (no core dump): while its error box shows, and
# early in the start, where the GL driver used to crash under the window creation.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
cd "$SCRATCH"
ulimit -c 0

# expect_lost_display WHEN: the toy TOY has been left without its server.
expect_lost_display() {
  wait_for_exit "$TOY" 10 || fail "the toy outlived its X server ($1)"
  [ "$EXIT_CODE" -lt 128 ] || fail "the toy died of signal $((EXIT_CODE - 128)) ($1)"
  [ "$EXIT_CODE" -ne 0 ] || fail "exit code 0 ($1)"
  # Before the toy has its display it may also say it could not open one.
  [ "$(grep -c "Lost the connection to the X display\|Could not open the display" "$SCRATCH/stderr")" = 1 ] ||
    fail "not one message about the display ($1)"
  ! grep -q "XIO\|X connection to" "$SCRATCH/stderr" || fail "Xlib's own report instead of ours ($1)"
}

mv "$PROGRAM_FOLDER/zephra_6.X" "$SCRATCH/zephra_6.X"
start_toy
wait_for_window Error >/dev/null || fail "no message box"
stop_private_xvfb
expect_lost_display "while the box shows"
grep -q "Lost the connection to the X display" "$SCRATCH/stderr" || fail "no lost-display message"
mv "$SCRATCH/zephra_6.X" "$PROGRAM_FOLDER/zephra_6.X"

# The early window is a race: kill the server at delays around the device creation.
for try in $(seq 16); do
  start_private_xvfb 1024x768x24
  : >"$SCRATCH/stderr"
  start_toy
  sleep "0.$(printf '%02d' $((4 + try % 8)))"
  stop_private_xvfb
  expect_lost_display "killed early, try $try"
done
echo "display loss: ok"
