# F11 with "screen.bmp" a link to a letter of the user's: the letter stays as it was, and
# the picture takes the link's place as a bitmap of its own that everyone may read.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
export XDG_CONFIG_HOME=$SCRATCH/config
printf 'Dear friend,\n' >"$SCRATCH/letter.txt"
chmod 666 "$SCRATCH/letter.txt"
ln -s "$SCRATCH/letter.txt" "$PROGRAM_FOLDER/screen.bmp"
start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
wait_for_car_placed
xdotool key --window "$panel" F11
for _ in $(seq 150); do grep -q "Saved the car's picture" "$SCRATCH/stdout" && break; sleep 0.1; done
grep -q "Saved the car's picture as $PROGRAM_FOLDER/screen.bmp" "$SCRATCH/stdout" \
  || fail "no word of the picture: $(cat "$SCRATCH/stdout")"
[ "$(cat "$SCRATCH/letter.txt")" = "Dear friend," ] || fail "the letter was written over"
[ "$(stat -c %a "$SCRATCH/letter.txt")" = 666 ] || fail "the letter's mode changed"
[ ! -L "$PROGRAM_FOLDER/screen.bmp" ] && [ -f "$PROGRAM_FOLDER/screen.bmp" ] || fail "screen.bmp is still a link"
[ "$(stat -c %a "$PROGRAM_FOLDER/screen.bmp")" = 644 ] || fail "screen.bmp has mode $(stat -c %a "$PROGRAM_FOLDER/screen.bmp")"
[ "$(stat -c %s "$PROGRAM_FOLDER/screen.bmp")" = 442422 ] || fail "screen.bmp is not a 384 x 384 bitmap"
# The car is in the picture: some pixels are not white.
coloured=$(convert "bmp:$PROGRAM_FOLDER/screen.bmp" -fill black +opaque white -format '%[fx:mean < 1 ? 1 : 0]' info:)
[ "$coloured" = 1 ] || fail "the picture is all white"
[ -z "$(ls -A "$PROGRAM_FOLDER" | grep zephra-save || true)" ] || fail "a temporary file stayed"
xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
echo "screenshot: ok"
