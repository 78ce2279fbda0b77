# A FIFO in the place of a data file counts as a missing file instead of holding up the
# start for ever: in place of the car model the start ends with the model's message
# box, in place of a sound the toy runs without that sound.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
rm "$PROGRAM_FOLDER/zephra_6.X"
mkfifo "$PROGRAM_FOLDER/zephra_6.X"
start_toy
box=$(wait_for_window Error 10) || fail "no message box with a FIFO as the car model"
sleep 0.3
xdotool key --window "$box" Return
wait_for_exit "$TOY" 10 || fail "the toy did not end after OK"
rm "$PROGRAM_FOLDER/zephra_6.X"
cp "$ZEPHRA_STAGE_DIR/zephra_6.X" "$PROGRAM_FOLDER/"

rm "$PROGRAM_FOLDER/ZP_sound/engine_start.wav"
mkfifo "$PROGRAM_FOLDER/ZP_sound/engine_start.wav"
start_toy
wait_for_window Kivo 20 >/dev/null || fail "no panel with a FIFO as a sound"
kill -TERM "$TOY"
wait_for_exit "$TOY" 10 || fail "the toy did not end on SIGTERM"
echo "FIFO files: ok"
