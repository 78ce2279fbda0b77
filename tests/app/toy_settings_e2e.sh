# The car's size and where the user left the car and the panel survive a restart, in
# "zephra-settings.conf" beside "KIVO.xml", which keeps its own lines; on a smaller
# screen a place that would not show falls back to the start-up place.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
export XDG_CONFIG_HOME=$SCRATCH/config
SETTINGS=$PROGRAM_FOLDER/zephra-settings.conf

place() { window_field "$1" 'Absolute upper-left X' && window_field "$1" 'Absolute upper-left Y'; }
near() { [ $(($1 - $2)) -le 2 ] && [ $(($2 - $1)) -le 2 ]; }
run_until_placed() {
  start_toy
  panel=$(wait_for_window Kivo) || fail "no panel popup"
  car=$(wait_for_window Tarsel) || fail "no car popup"
  wait_for_car_placed
}
quit_toy() {
  xdotool key --window "$panel" Escape
  wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
}

run_until_placed
read -r start_panel_x start_panel_y <<<"$(place "$panel" | xargs)"
read -r start_car_x start_car_y <<<"$(place "$car" | xargs)"
# The settings tab, then the smaller car.
xdotool mousemove $((start_panel_x + 311)) $((start_panel_y + 50)) click 1
sleep 0.5
xdotool mousemove $((start_panel_x + 113)) $((start_panel_y + 151)) click 1
sleep 1
# The panel by its title, the car with the middle button; both released away from them.
xdotool mousemove $((start_panel_x + 200)) $((start_panel_y + 25)) mousedown 1
for i in $(seq 10); do xdotool mousemove $((start_panel_x + 200 + 30 * i)) $((start_panel_y + 25 + 20 * i)); sleep 0.05; done
xdotool mouseup 1
read -r car_x car_y <<<"$(place "$car" | xargs)"
xdotool mousemove $((car_x + 192)) $((car_y + 192)) mousedown 2
for i in $(seq 10); do xdotool mousemove $((car_x + 192 - 25 * i)) $((car_y + 192 + 8 * i)); sleep 0.05; done
xdotool mouseup 2
sleep 2
read -r moved_panel_x moved_panel_y <<<"$(place "$panel" | xargs)"
read -r moved_car_x moved_car_y <<<"$(place "$car" | xargs)"
[ "$moved_panel_x $moved_panel_y" != "$start_panel_x $start_panel_y" ] || fail "the panel did not move"
[ "$moved_car_x $moved_car_y" != "$start_car_x $start_car_y" ] || fail "the car did not move"
quit_toy
[ "$(stat -c %a "$SETTINGS")" = 600 ] || fail "the settings file has mode $(stat -c %a "$SETTINGS")"
grep -qx 'car-size=smaller' "$SETTINGS" || fail "the car size was not kept: $(cat "$SETTINGS")"
[ "$(grep -c . "$PROGRAM_FOLDER/KIVO.xml")" = 15 ] || fail "KIVO.xml does not have its 15 lines"

run_until_placed
read -r panel_x panel_y <<<"$(place "$panel" | xargs)"
read -r car_x car_y <<<"$(place "$car" | xargs)"
near "$panel_x" "$moved_panel_x" && near "$panel_y" "$moved_panel_y" \
  || fail "the panel is at $panel_x,$panel_y, not where it was left ($moved_panel_x,$moved_panel_y)"
near "$car_x" "$moved_car_x" && near "$car_y" "$moved_car_y" \
  || fail "the car is at $car_x,$car_y, not where it was left ($moved_car_x,$moved_car_y)"
quit_toy
grep -qx 'car-size=smaller' "$SETTINGS" || fail "the restored car size was not the smaller one: $(cat "$SETTINGS")"

# A smaller screen now: neither place shows on it.
stop_private_xvfb
start_private_xvfb 640x480x24
printf 'car-size=larger\ncar-x=900\ncar-y=700\npanel-x=500\npanel-y=400\n' >"$SETTINGS"
run_until_placed
[ "$(place "$panel" | xargs)" = "$start_panel_x $start_panel_y" ] || fail "the panel is at $(place "$panel" | xargs) off its start-up place"
read -r car_x car_y <<<"$(place "$car" | xargs)"
[ $((car_x + 192)) -lt 640 ] && [ $((car_y + 192)) -lt 480 ] || fail "the car's centre is off the screen at $car_x,$car_y"
quit_toy
echo "toy settings: ok"
