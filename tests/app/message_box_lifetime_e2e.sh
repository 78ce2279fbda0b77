# The "Could not load .x file" box lives exactly as long as the toy: a kill -9 of the toy
# takes the box (and with it the toy's X connection and popups) along and leaves the
# desktop free for the next start; SIGTERM, SIGINT and SIGHUP end the toy and its box.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
mv "$PROGRAM_FOLDER/zephra_6.X" "$SCRATCH/zephra_6.X"

box_count() { xwininfo -root -tree | grep -c '"Error":' || true; }

# wait_until_no_box SECONDS
wait_until_no_box() {
  for _ in $(seq $(($1 * 10))); do
    [ "$(box_count)" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}

start_toy
wait_for_window Error >/dev/null || fail "no message box"
kill -KILL "$TOY"
wait "$TOY" 2>/dev/null || true
wait_until_no_box 5 || fail "the box outlived the toy's kill -9"
mv "$SCRATCH/zephra_6.X" "$PROGRAM_FOLDER/zephra_6.X"
start_toy
wait_for_window Kivo 20 >/dev/null || fail "a start after the kill shows no panel: the dead toy's lock is held"
kill -0 "$TOY" 2>/dev/null || fail "the new start ended"
kill -TERM "$TOY"
wait_for_exit "$TOY" 10 || fail "the toy did not end on SIGTERM"

mv "$PROGRAM_FOLDER/zephra_6.X" "$SCRATCH/zephra_6.X"
for signal in TERM INT HUP; do
  start_toy
  wait_for_window Error >/dev/null || fail "no message box before SIG$signal"
  kill -"$signal" "$TOY"
  wait_for_exit "$TOY" 5 || fail "SIG$signal did not end the toy while its box shows"
  [ "$EXIT_CODE" -lt 128 ] || fail "SIG$signal killed the toy instead of ending it (exit $EXIT_CODE)"
  wait_until_no_box 5 || fail "the box outlived the toy's end on SIG$signal"
done
echo "message box lifetime: ok"
