# A right click on either popup hides the panel's picture, and another shows it again; the
# panel window keeps its place meanwhile.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
wait_for_window Tarsel >/dev/null || fail "no car popup"
until xwininfo -root -tree | grep '"Tarsel":' | grep -qvF -- '+-192+-192'; do sleep 0.05; done
sleep 1

# How much of the panel's patch of the screen shows anything but the black desktop.
shown() {
  import -window root -crop 384x256+50+50 +repage "$SCRATCH/panel.png"
  convert "$SCRATCH/panel.png" -threshold 2% -format '%[fx:int(mean * 100000)]' info:
}
[ "$(shown)" -gt 1000 ] || fail "the panel shows nothing at start"

# The attitude ball sits in the middle of the panel.
xdotool mousemove 242 178 click 3
sleep 0.5
[ "$(shown)" -lt 10 ] || fail "a right click on the panel did not hide its picture"
[ "$(window_field "$panel" 'Map State')" = IsViewable ] || fail "the panel window went away"
[ "$(window_field "$panel" 'Absolute upper-left X')" = 50 ] || fail "the panel window moved"

# Where the car shows solid in its popup.
read -r cx cy <<<"$(window_field "$(wait_for_window Tarsel)" 'Absolute upper-left X') \
  $(window_field "$(wait_for_window Tarsel)" 'Absolute upper-left Y')"
import -window root -crop "384x384+$cx+$cy" +repage "$SCRATCH/car.png"
point=$(solid_point "$SCRATCH/car.png" 192 192) || fail "no solid part of the car"
read -r px py <<<"$point"
xdotool mousemove $((cx + px)) $((cy + py)) click 3
sleep 0.5
[ "$(shown)" -gt 1000 ] || fail "a right click on the car did not show the panel again"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
echo "panel toggle: ok"
