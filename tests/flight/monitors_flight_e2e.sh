# Two monitors of different sizes on a private Xorg, the car in flight steered by the keys
# alone (the pointer kept still): it crosses from the left monitor onto the right one and
# back where they meet, and when the right monitor goes away under the flying car, the
# car comes back onto the left one and the toy flies on.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy_on_monitors
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"
panel=$(wait_for_window Kivo) || fail "no panel popup"
wait_for_car_placed
xdotool mousemove 100 1060

centre() { read -r cx cy <<<"$(corner)"; echo "$((cx + 192)) $((cy + 192))"; }
hold() { xdotool keydown --window "$panel" "$1"; sleep "$2"; xdotool keyup --window "$panel" "$1"; }
# wait_for_centre TEST SECONDS: true once the centre's x passes the test ("-gt 1920").
wait_for_centre() {
  local x y
  for _ in $(seq $(($2 * 10))); do
    read -r x y <<<"$(centre)"
    # shellcheck disable=SC2086
    [ "$x" $1 ] && return 0
    sleep 0.1
  done
  return 1
}

# Lift off on the left monitor's pad, turn to face right (about 2 s at a standstill) and
# speed up a little: the car flies slowly to the right.
hold Up 6
read -r x y <<<"$(centre)"
[ "$x" -lt 1920 ] || fail "the car did not lift off on the left monitor (centre $x, $y)"
hold Right 2.1
hold space 0.3
wait_for_centre "-gt 2000" 15 || fail "the car flown to the right did not cross onto the right monitor (centre $(centre))"

# The brake, held longer than the accelerator was, runs the car backwards: back to the left.
hold b 0.9
wait_for_centre "-lt 1850" 15 || fail "the car flown back did not cross onto the left monitor (centre $(centre))"

# Forwards again, onto the right monitor, and it goes away under the car in flight.
hold space 0.9
wait_for_centre "-gt 2300" 15 || fail "the car did not fly onto the right monitor again (centre $(centre))"
# Hovering there (the brake takes about what the accelerator gave), in flight still.
hold b 0.3
sleep 1
xrandr --delmonitor RIGHT
xrandr --output DUMMY0 --mode 1920x1080 --fb 1920x1080
sleep 2.5
kill -0 "$TOY" || fail "the toy ended when the monitor went"
read -r x y <<<"$(centre)"
# (A car still drifting as it brakes may overrun the new edge by a few pixels.)
[ "$x" -ge 0 ] && [ "$x" -lt 1952 ] && [ "$y" -ge 0 ] && [ "$y" -lt 1080 ] \
  || fail "the car in flight did not come back from the removed monitor (centre $x, $y)"
# Still flying: the keys still turn it.
shot before
hold Left 1
sleep 0.3
shot after
[ "$(differing_pixels before after)" -gt 500 ] || fail "the car no longer flies after the monitor went"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
echo "monitors in flight: ok"
