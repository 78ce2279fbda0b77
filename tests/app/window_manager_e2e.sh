# Under a window manager: both popups are on every workspace, a click on the car's popup
# hands the keys to the panel (Up then takes off), and the manager's close request on
# either popup ends the toy as Esc does.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
xmessage -geometry 300x100+600+20 "the user's window" &
user=$!
trap 'kill $user $wm 2>/dev/null || true; stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
user_window=$(wait_for_window xmessage) || fail "no user window"
xdotool windowactivate --sync "$user_window"

start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
wait_for_car_placed

# On every workspace: the manager keeps them shown on the second one.
for popup in "$panel" "$car"; do
  [ "$(xprop -id "$popup" _NET_WM_DESKTOP | awk '{ print $3 }')" = 4294967295 ] \
    || fail "popup $popup is not on every desktop: $(xprop -id "$popup" _NET_WM_DESKTOP)"
done
wmctrl -s 1
sleep 0.5
for popup in "$panel" "$car"; do
  [ "$(window_field "$popup" 'Map State')" = IsViewable ] || fail "popup $popup is gone on the second workspace"
done
wmctrl -s 0
xdotool windowactivate --sync "$user_window"

[ "$(xdotool getwindowfocus getwindowname)" = xmessage ] || fail "the toy took the focus before any click"
read -r x y <<<"$(corner)"
import -window root -crop "384x384+$x+$y" +repage "$SCRATCH/car.png"
point=$(solid_point "$SCRATCH/car.png" 192 192) || fail "no solid part of the car near the popup's centre"
read -r px py <<<"$point"
xdotool mousemove $((x + px)) $((y + py)) click 1
for _ in $(seq 20); do [ "$(xdotool getwindowfocus getwindowname)" = Kivo ] && break; sleep 0.1; done
[ "$(xdotool getwindowfocus getwindowname)" = Kivo ] \
  || fail "a click on the car gave the focus to $(xdotool getwindowfocus getwindowname), not the panel"
# Typed without naming a window, the key goes where the focus is: the take-off moves the car.
xdotool key Up
moved=
for _ in $(seq 40); do [ "$(corner)" != "$x $y" ] && { moved=1; break; }; sleep 0.1; done
[ -n "$moved" ] || fail "Up after the click did not start the take-off"

# The window manager's close request, on the car's popup and then on the panel's.
wmctrl -i -c "$car"
wait_for_exit "$TOY" 10 || fail "the close request on the car's popup did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the close request on the car's popup"
start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup the second time"
for _ in $(seq 100); do [ "$(window_field "$panel" 'Map State')" = IsViewable ] && break; sleep 0.1; done
sleep 0.5
wmctrl -i -c "$panel"
wait_for_exit "$TOY" 10 || fail "the close request on the panel did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the close request on the panel"
echo "window manager: ok"
