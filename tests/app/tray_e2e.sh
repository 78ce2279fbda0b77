# The tray icon against a stand-in host on a private session bus: the item registers with a
# watcher that appears after the toy, shows the car's icon and its names, and each menu
# entry does what it says, seen in the toy itself (the panel's picture, the car's size and
# flight, the start-at-login entry, the sound button kept in KIVO.xml). When the bus goes
# away the toy keeps running; a second run shows the kept sound setting and quits from the menu.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
host() { /usr/bin/python3 "$ZEPHRA_SOURCE_DIR/tests/app/tray_host.py" "$@"; }

# A program folder whose name needs quoting and escaping in a desktop entry.
mv "$PROGRAM_FOLDER" "$SCRATCH/my toys 100%"
PROGRAM_FOLDER="$SCRATCH/my toys 100%"
export XDG_CONFIG_HOME=$SCRATCH/config
autostart=$XDG_CONFIG_HOME/autostart/zephra.desktop

bus_pid=
watcher=
cleanup() {
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  stop_private_xvfb
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

start_bus() {
  dbus-daemon --session --nofork --print-address=3 --print-pid=4 3>"$SCRATCH/bus" 4>"$SCRATCH/bus.pid" 2>/dev/null &
  for _ in $(seq 50); do [ -s "$SCRATCH/bus.pid" ] && break; sleep 0.1; done
  bus_pid=$(cat "$SCRATCH/bus.pid")
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SCRATCH/bus")
}
start_watcher() {
  rm -f "$SCRATCH/registered" "$SCRATCH/registered.ready"
  host watch "$SCRATCH/registered" &
  watcher=$!
}
# The item's service once it has registered.
registered_item() {
  for _ in $(seq 100); do
    [ -s "$SCRATCH/registered" ] && { tail -n 1 "$SCRATCH/registered"; return 0; }
    sleep 0.1
  done
  fail "the item did not register with the watcher"
}
# menu_has LINE: waits until the menu shows the entry so (label|enabled|toggle-state).
menu_has() {
  for _ in $(seq 50); do
    host menu "$item" | grep -qxF "$1" && return 0
    sleep 0.1
  done
  fail "the menu does not show '$1': $(host menu "$item" | tr '\n' ' ')"
}
click() { host click "$item" "$1"; }

shown() {
  import -window root -crop 384x256+50+50 +repage "$SCRATCH/panel.png"
  convert "$SCRATCH/panel.png" -threshold 2% -format '%[fx:int(mean * 100000)]' info:
}
# How many pixels of the car popup show the car.
car_pixels() {
  shot car_now
  convert "$SCRATCH/car_now.png" -threshold 2% -format '%[fx:int(mean * w * h)]' info:
}

start_bus
start_toy
wait_for_window Kivo >/dev/null || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
wait_for_car_placed

# Late watcher: the toy registers when the watcher's name appears.
start_watcher
item=$(registered_item)
host item "$item" >"$SCRATCH/item"
for line in "Id zephra" "Title Zephra" "Status Active" "Category ApplicationStatus" "IconName zephra" \
  "ItemIsMenu 0" "Menu /MenuBar" "IconPixmap 16x16:mixed 24x24:mixed 32x32:mixed 48x48:mixed 64x64:mixed" \
  "ToolTip Zephra"; do
  grep -qxF "$line" "$SCRATCH/item" || fail "the item lacks '$line': $(cat "$SCRATCH/item")"
done
host menu "$item" >"$SCRATCH/menu"
printf '%s\n' "Hide panel|1|-1" "Take off|1|-1" "Sound off|1|-1" "Larger car|1|-1" "Smaller car|1|-1" \
  "Start at login|1|0" "Quit|1|-1" | cmp -s - "$SCRATCH/menu" || fail "the menu at start: $(cat "$SCRATCH/menu")"

# The icon's click and the panel entry hide and show the panel's picture.
[ "$(shown)" -gt 1000 ] || fail "the panel shows nothing at start"
host activate "$item"
menu_has "Show panel|1|-1"
[ "$(shown)" -lt 10 ] || fail "the icon's click did not hide the panel"
click "Show panel"
menu_has "Hide panel|1|-1"
[ "$(shown)" -gt 1000 ] || fail "'Show panel' did not show the panel"

# The car's size, as the panel's size buttons set it.
click "Smaller car"
sleep 0.5
small=$(car_pixels)
click "Larger car"
sleep 0.5
large=$(car_pixels)
[ "$large" -gt $((small * 3 / 2)) ] || fail "'Larger car' drew $large pixels against $small"

# Take off moves the car; park ends the flight.
before=$(corner)
click "Take off"
menu_has "Park|1|-1"
moved=
for _ in $(seq 60); do [ "$(corner)" != "$before" ] && { moved=1; break; }; sleep 0.1; done
[ -n "$moved" ] || fail "the car did not move after 'Take off'"
click "Park"
menu_has "Take off|1|-1"

# Start at login writes an entry that starts this program in its folder, and takes it away.
click "Start at login"
menu_has "Start at login|1|1"
[ -f "$autostart" ] || fail "no autostart entry"
desktop-file-validate "$autostart" || fail "the autostart entry is not valid"
grep -qxF 'Exec="'"$PROGRAM_FOLDER"'/zephra"' <(sed 's/%%/%/g' "$autostart") || fail "Exec: $(grep Exec "$autostart")"
grep -qxF "Path=$PROGRAM_FOLDER" "$autostart" || fail "Path: $(grep Path "$autostart")"
click "Start at login"
menu_has "Start at login|1|0"
[ ! -e "$autostart" ] || fail "the autostart entry stayed"

click "Sound off"
menu_has "Sound on|1|-1"

# The bus goes away: the toy goes on and still ends on Esc.
kill "$watcher" "$bus_pid"
wait "$watcher" 2>/dev/null || true
watcher=
bus_pid=
sleep 1
kill -0 "$TOY" 2>/dev/null || fail "the toy ended with the bus"
[ "$(shown)" -gt 1000 ] || fail "the panel went blank with the bus"
xdotool key --window "$(wait_for_window Kivo)" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy after the bus went away"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
grep -q '<SOUND_ON>1</SOUND_ON>' "$PROGRAM_FOLDER/KIVO.xml" || fail "'Sound off' was not kept: $(sed -n 5p "$PROGRAM_FOLDER/KIVO.xml")"

# Second run, the watcher there first: the kept setting shows, and Quit ends the toy.
start_bus
start_watcher
for _ in $(seq 50); do [ -e "$SCRATCH/registered.ready" ] && break; sleep 0.1; done
start_toy
item=$(registered_item)
menu_has "Sound on|1|-1"
click "Sound on"
menu_has "Sound off|1|-1"
click "Quit"
wait_for_exit "$TOY" 10 || fail "'Quit' did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after 'Quit'"
grep -q '<SOUND_ON>0</SOUND_ON>' "$PROGRAM_FOLDER/KIVO.xml" || fail "'Sound on' was not kept"
[ "$(wc -l <"$SCRATCH/registered")" = 1 ] || fail "the item registered more than once: $(cat "$SCRATCH/registered")"
# Neither a missing watcher nor the lost bus is worth a word, and nothing is said twice.
if grep -qi 'bus\|tray\|watcher' "$SCRATCH/stderr"; then fail "the toy spoke of the tray: $(cat "$SCRATCH/stderr")"; fi
[ -z "$(sort "$SCRATCH/stderr" | uniq -d | grep -v '^ALSA lib\|^AL lib\|^zephra: no sound device')" ] ||
  fail "the toy repeated itself: $(cat "$SCRATCH/stderr")"
echo "tray: ok"
