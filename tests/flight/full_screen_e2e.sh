# Under openbox on two monitors: a parked car hides while a full-screen window is active on
# its monitor and comes back when that ends; a full-screen window on the other monitor
# leaves it alone.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy_on_monitors
openbox >/dev/null 2>&1 &
WM=$!
trap 'kill $WM 2>/dev/null || true; stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"
panel=$(wait_for_window Kivo) || fail "no panel popup"
wait_for_car_placed

# The car's patch of the screen shows some of the car: more than a plain background.
car_shows() {
  local x y
  read -r x y <<<"$(corner)"
  import -window root -crop "384x384+$x+$y" +repage "$SCRATCH/patch.png"
  [ "$(convert "$SCRATCH/patch.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
# full_screen_window TITLE X: a window made full screen by the window manager on the
# monitor at X, and active.
full_screen_window() {
  xmessage -geometry "300x200+$2+100" -title "$1" "$1" &
  local id
  id=$(wait_for_window "$1") || fail "no window $1"
  wmctrl -r "$1" -b add,fullscreen
  wmctrl -a "$1"
  sleep 2.5
}
car_shows || fail "the parked car does not show"

# On the other monitor: the car stays.
full_screen_window far 2200
car_shows || fail "a full-screen window on the other monitor hid the car"
wmctrl -c far
sleep 0.5

# On the car's monitor: it hides, and comes back when the window leaves full screen.
full_screen_window near 300
car_shows && fail "the car shows over a full-screen window on its monitor"
wmctrl -r near -b remove,fullscreen
sleep 2.5
car_shows || fail "the car did not come back when the window left full screen"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
echo "full screen: ok"
