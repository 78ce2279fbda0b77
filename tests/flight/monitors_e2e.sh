# Two monitors of different sizes on a private Xorg (an L-shaped desktop): the toy starts on
# the primary, the car crosses onto the other monitor where they meet, never stays in the
# corner neither shows, takes off onto that monitor's own pad, the cursor wraps at the
# desktop's outer edges only, and a monitor removed under the car brings it back.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy_on_monitors
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"
panel=$(wait_for_window Kivo) || fail "no panel popup"
wait_for_car_placed

centre() { read -r cx cy <<<"$(corner)"; echo "$((cx + 192)) $((cy + 192))"; }
read -r x y <<<"$(centre)"
[ "$x" -lt 1920 ] || fail "the car did not start on the primary monitor (centre $x, $y)"
[ "$(window_field "$panel" 'Absolute upper-left X') $(window_field "$panel" 'Absolute upper-left Y')" = "50 50" ] \
  || fail "the panel did not start at 50, 50 of the primary monitor"

# drag_car_to X Y: a middle drag from a solid point of the car to the screen point.
drag_car_to() {
  local px py fx fy step
  shot grip
  read -r px py <<<"$(solid_point "$SCRATCH/grip.png" 192 192)" || fail "no solid part of the car"
  read -r fx fy <<<"$(corner)"
  fx=$((fx + px)) fy=$((fy + py))
  xdotool mousemove "$fx" "$fy" mousedown 2
  for step in $(seq 20); do
    xdotool mousemove $((fx + ($1 - fx) * step / 20)) $((fy + ($2 - fy) * step / 20))
    sleep 0.05
  done
  sleep 0.5
  xdotool mouseup 2
  sleep 1
}

# The car crosses the edge the monitors share.
drag_car_to 2500 500
read -r x y <<<"$(centre)"
[ "$x" -gt 2300 ] && [ "$x" -lt 2700 ] || fail "the car did not cross onto the right monitor (centre $x, $y)"
# The corner below the right monitor is shown by neither: the car stays above it.
drag_car_to 2700 1070
read -r x y <<<"$(centre)"
[ "$x" -gt 1920 ] && [ "$y" -le 1024 ] || fail "the car stayed in the dead corner (centre $x, $y)"

# Take-off on the right monitor: the car goes to its pad, at the foot 1024 pixels down.
xdotool key --window "$panel" Up
sleep 5
read -r x y <<<"$(centre)"
[ "$x" -gt 2460 ] && [ "$x" -lt 2660 ] && [ "$y" -gt 880 ] && [ "$y" -lt 1024 ] \
  || fail "the car is not on the right monitor's pad (centre $x, $y)"

# The cursor wraps at the outer edges of the whole desktop, not where the monitors meet.
cursor_after() {
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool getmouselocation --shell | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x, y }'
}
[ "$(cursor_after 1919 500)" = "1919 500" ] || fail "the cursor wrapped where the monitors meet"
[ "$(cursor_after 1920 500)" = "1920 500" ] || fail "the cursor wrapped on the right monitor's inner edge"
[ "$(cursor_after 0 500)" = "3198 500" ] || fail "the cursor did not wrap over both monitors"
[ "$(cursor_after 3199 500)" = "2 500" ] || fail "the cursor did not wrap at the right edge"
[ "$(cursor_after 0 1050)" = "1918 1050" ] || fail "below the right monitor the row does not end at the primary"
[ "$(cursor_after 2500 1023)" = "2500 2" ] || fail "the cursor did not wrap at the right monitor's foot"

# Park: the car stays on the monitor it is over.
xdotool key --window "$panel" 1
sleep 2
read -r x y <<<"$(centre)"
[ "$x" -gt 1920 ] || fail "park took the car off the right monitor (centre $x, $y)"

# The right monitor goes away under the car: it comes back onto the primary.
xrandr --delmonitor RIGHT
xrandr --output DUMMY0 --mode 1920x1080 --fb 1920x1080
sleep 2.5
read -r x y <<<"$(centre)"
[ "$x" -lt 1920 ] && [ "$y" -lt 1080 ] || fail "the car did not come back from the removed monitor (centre $x, $y)"
kill -0 "$TOY" || fail "the toy ended when the monitor went"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
echo "monitors: ok"
