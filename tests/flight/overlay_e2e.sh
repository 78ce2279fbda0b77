# The car popup follows the car over the desktop: it sits where the car is drawn, the middle
# button moves the car and it stays, a left drag turns it and stops the turntable.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"

wait_for_car_placed
# The panel overlaps the car popup's patch of the screen: a right click on its attitude
# ball hides its picture, so that only the car shows there.
xdotool mousemove 242 178 click 3
sleep 0.3
read -r x y <<<"$(corner)"
[ "$x" = 320 ] || fail "the car popup is not centred on the car (x $x)"

# The car is drawn in the middle of its popup.
shot rest
trim=$(convert "$SCRATCH/rest.png" -fuzz 1% -trim -format '%X %Y %w %h' info:)
read -r tx ty tw th <<<"${trim//+/}"
cx=$((tx + tw / 2)) cy=$((ty + th / 2))
[ "$cx" -gt 150 ] && [ "$cx" -lt 234 ] && [ "$cy" -gt 150 ] && [ "$cy" -lt 234 ] \
  || fail "the car is not drawn at the popup's centre ($cx, $cy)"

# The turntable turns the parked car.
sleep 0.5
shot turning
[ "$(differing_pixels rest turning)" -gt 100 ] || fail "the turntable does not turn the car"

# A middle drag moves the car by the cursor's step, and it stays there.
shot grip
point=$(solid_point "$SCRATCH/grip.png" 192 192) || fail "no solid part of the car near the popup's centre"
read -r px py <<<"$point"
xdotool mousemove $((x + px)) $((y + py))
under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
xdotool mousedown 2
for step in $(seq 10); do xdotool mousemove $((x + px + step * 15)) $((y + py - step * 10)); sleep 0.03; done
# Held long enough for several frames to see it, even on a loaded machine.
sleep 1
xdotool mouseup 2
sleep 1.5
read -r nx ny <<<"$(corner)"
[ $((nx - x)) -gt 120 ] && [ $((nx - x)) -lt 180 ] || fail "the car moved by $((nx - x)) pixels across, not about 150 (pressed at $px,$py over window $under, car popup $car)"
[ $((y - ny)) -gt 70 ] && [ $((y - ny)) -lt 130 ] || fail "the car moved by $((y - ny)) pixels up, not about 100"
sleep 1
[ "$(corner)" = "$nx $ny" ] || fail "the car did not stay where it was let go"

# A left drag that comes to rest before release turns the car and stops the turntable.
shot before
point=$(solid_point "$SCRATCH/before.png" 192 192) || fail "no solid part of the car near the popup's centre"
read -r px py <<<"$point"
xdotool mousemove $((nx + px)) $((ny + py)) mousedown 1
for step in $(seq 12); do xdotool mousemove $((nx + px + step * 8)) $((ny + py + step * 3)); sleep 0.03; done
sleep 1
xdotool mouseup 1
sleep 0.5
shot after
sleep 0.5
shot later
[ "$(differing_pixels before after)" -gt 100 ] || fail "the left drag did not turn the car"
[ "$(differing_pixels after later)" -lt 20 ] || fail "the car kept turning after the drag"

xdotool key --window "$(wait_for_window Kivo)" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
echo "overlay: ok"
