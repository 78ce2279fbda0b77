# Take-off end to end: the up key starts the engine (the start and loop sounds appear in
# OpenAL's wave output at their times), the car lifts off and its popup climbs as the
# mouse is pushed up, and Esc ends the toy cleanly.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy

use_wave_capture

at_least() { [ "$(echo "$1 >= $2" | bc -l)" = 1 ]; }

started=$(now)
start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
sleep 1

xdotool mousemove 512 400
pressed=$(now)
# The up key, held, starts the engine and then lifts the car off the ground.
xdotool keydown --window "$panel" Up
sleep 3.9
y_ground=$(window_field "$car" 'Absolute upper-left Y')
# Pushing the mouse up climbs.
for _ in $(seq 30); do
  xdotool mousemove_relative -- 0 -6
  sleep 0.05
done
xdotool keyup --window "$panel" Up
sleep 1
y_air=$(window_field "$car" 'Absolute upper-left Y')
[ "$y_air" -lt "$y_ground" ] || fail "the car popup did not climb ($y_ground -> $y_air)"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
ended=$(now)
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"

# Times of the capture: nothing sounds before the key, the engine start from 2.0 s after it
# (1.5 s long), the loop from 3.4 s.
key=$(echo "$pressed - $started - $(capture_start "$started" "$ended" "$CAPTURE")" | bc -l)
at() { echo "$key + $1" | bc -l; }
quiet=$(rms "$CAPTURE" 0 "$(at -0.1)")
start_sound=$(rms "$CAPTURE" "$(at 2.2)" "$(at 3.2)")
loop_sound=$(rms "$CAPTURE" "$(at 3.7)" "$(at 4.3)")
at_least "$start_sound" "$(echo "$quiet * 4 + 0.001" | bc -l)" \
  || fail "no engine start about 2 s after the key (quiet $quiet, start $start_sound)"
at_least "$loop_sound" "$(echo "$quiet * 4 + 0.001" | bc -l)" \
  || fail "no engine loop after 3.4 s (quiet $quiet, loop $loop_sound)"
echo "flight: ok"
