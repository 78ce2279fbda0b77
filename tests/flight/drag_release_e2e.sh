# A left drag on the car that is let go outside its popup ends there: the car turns on by
# the inertia of the release and later pointer moves without a button leave it alone.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"

wait_for_car_placed
read -r x y <<<"$(corner)"
shot grip
point=$(solid_point "$SCRATCH/grip.png" 192 192) || fail "no solid part of the car near the popup's centre"
read -r px py <<<"$point"

# One quick stroke to the right that leaves the popup and lets go well past its edge, still
# moving (every 10 ms, more often than the toy draws) and still inside the trackball's
# sphere, which spans 85 % of half the screen's width around the car.
stroke=(mousemove $((x + px)) $((y + py)) mousedown 1)
for step in $(seq 1 30); do stroke+=(sleep 0.01 mousemove $((x + px + step * 12)) $((y + py))); done
stroke+=(mouseup 1)
xdotool "${stroke[@]}"
[ $((px + 30 * 12)) -gt $((384 + 100)) ] || fail "the stroke did not leave the popup"

sleep 0.2
shot spin1
sleep 0.3
shot spin2
[ "$(differing_pixels spin1 spin2)" -gt 100 ] || fail "the car did not turn on by inertia after the release"

# Pointer moves without a button must not turn the car: as it slows down, it changes less
# in a time with moves than in the same time before without.
sleep 3
shot slow1
sleep 0.6
shot slow2
for step in $(seq 1 20); do xdotool mousemove $((x + px + 360 - step * 20)) $((y + py + step * 4)); sleep 0.03; done
shot slow3
before=$(differing_pixels slow1 slow2) during=$(differing_pixels slow2 slow3)
[ "$during" -lt $((before + 500)) ] \
  || fail "pointer moves after the release turned the car ($before pixels changed before them, $during with them)"

xdotool key --window "$(wait_for_window Kivo)" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "drag release: ok"
