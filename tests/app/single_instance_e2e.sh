# One toy per desktop: a second copy on the same display, however it is named, ends at
# once; one on another display runs.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
first_display=$DISPLAY first_xvfb=$XVFB_PID
cd "$PROGRAM_FOLDER"

./zephra 2>/dev/null &
first=$!
wait_for_window Kivo >/dev/null || fail "the first copy shows no panel"

./zephra 2>/dev/null &
second=$!
wait_for_exit "$second" 5 || fail "a second copy on the same display kept running"
[ "$EXIT_CODE" = 0 ] || fail "the second copy returned $EXIT_CODE"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

# "unix:N" and ":N.0" name the same desktop as ":N".
for same in "unix$DISPLAY" "$DISPLAY.0"; do
  DISPLAY=$same ./zephra 2>/dev/null &
  second=$!
  wait_for_exit "$second" 5 || fail "a second copy on $same kept running beside the one on $DISPLAY"
done

start_private_xvfb 1024x768x24
other_xvfb=$XVFB_PID
./zephra 2>/dev/null &
other=$!
wait_for_window Kivo >/dev/null || fail "a copy on another display shows no panel"
kill -0 "$other" 2>/dev/null || fail "the copy on another display ended"

kill -TERM "$other" "$first"
wait_for_exit "$other" 10 || fail "the copy on the other display did not end on SIGTERM"
wait_for_exit "$first" 10 || fail "the first copy did not end on SIGTERM"
kill "$other_xvfb" 2>/dev/null || true
XVFB_PID=$first_xvfb DISPLAY=$first_display
echo "single instance: ok"
