# Under openbox on two monitors: a parked car hides while a full-screen window is active on
# its monitor and comes back when that ends; a full-screen window on the other monitor
# leaves it alone. The settings page's button turns the rule off, and the toy keeps that.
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
# The car popup's shape covers some of the car (an empty shape shows nothing).
car_shape_shown() {
  xwininfo -shape -id "$car" | awk '/Window shape extents/ { split($4, size, "x"); found = size[1] > 0 } END { exit !found }'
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

wmctrl -c near
sleep 0.5

# Turned off on the settings page (its tab, then the button's ring), the rule leaves the car
# showing, and the toy's settings file keeps the choice.
read -r px py <<<"$(xwininfo -id "$panel" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { print x, $4 }')"
xdotool mousemove $((px + 295)) $((py + 46)) click 1
sleep 0.5
xdotool mousemove $((px + 107)) $((py + 219)) click 1
sleep 0.5
full_screen_window again 300
# The full-screen window now lies over the car, so what tells is the car popup's own shape:
# a hidden car's popup shows nothing.
car_shape_shown || fail "the car hid under a full-screen window with the rule turned off"
wmctrl -c again
sleep 0.5

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
grep -qx 'under-full-screen=show' "$PROGRAM_FOLDER/zephra-settings.conf" ||
  fail "the choice was not kept: $(cat "$PROGRAM_FOLDER/zephra-settings.conf")"
echo "full screen: ok"
