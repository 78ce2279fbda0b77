# Without the car model the toy says "Could not load .x file" and ends after OK, no loop.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
rm "$PROGRAM_FOLDER/zephra_6.X"
start_toy
box=$(wait_for_window Error) || fail "no message box"
grep -q "Could not load .x file" "$SCRATCH/stderr" || fail "the message is not the model's: $(cat "$SCRATCH/stderr")"
kill -0 "$TOY" 2>/dev/null || fail "the toy did not wait for OK"
sleep 0.3
xdotool key --window "$box" Return
wait_for_exit "$TOY" 10 || fail "the toy did not end after OK"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "missing car: ok"
