# The toy on its own Wayland backend under a headless sway, over a native window: both
# popups see-through at their places, a click on a clear part of the car's popup reaching
# the window below, a left drag spinning the car and a middle drag moving it, a click
# handing over the keys (F11), Up taking off, relative motion steering over the native
# window, one toy per compositor, no Num Lock record, and Esc ending it with 0.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
. "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
sway_enter_namespaces program tools -- "$@"

BACKGROUND=3060a0
start_sway 1024x768 'for_window [app_id="zephra-wl-target"] move position 0 0'
as_user "$WAYLAND_TOOLS/zephra-wl-target" --size 1024x768 --colour $BACKGROUND >"$SCRATCH/target" 2>&1 &
wait_for_file_line "$SCRATCH/target" '^ready$' || fail "the native window did not map: $(cat "$SCRATCH/target")"
start_pointer
start_keyboard

cd "$PROGRAM_FOLDER"
as_user ./zephra >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
TOY=$!

# The car's bounding box, "WIDTH HEIGHT X Y", in a picture of the screen: whatever is not
# the native window's colour outside the panel's corner.
car_box() {
  convert "$1" -fill "#$BACKGROUND" -draw 'rectangle 0,0 450,320' -fuzz 4% -format '%@' info: | tr 'x+' '  '
}
# The centre of the car: "X Y".
car_centre() {
  local w h x y
  read -r w h x y <<<"$(car_box "$1")"
  echo "$((x + w / 2)) $((y + h / 2))"
}
shot() { grim_screen "$SCRATCH/$1.png"; }

for _ in $(seq 100); do [ "$(pixel_colour 242 178)" != $BACKGROUND ] && break; sleep 0.1; done
sleep 3  # the fade-in and the glide onto the pad
shot parked
# The panel's popup is 384 × 256 at 50,50: its rounded corner is see-through, its face is not.
[ "$(pixel_colour 52 52)" = $BACKGROUND ] || fail "the panel's corner is not see-through: $(pixel_colour 52 52)"
[ "$(pixel_colour 242 178)" != $BACKGROUND ] || fail "no panel at 50,50"
read -r w h x y <<<"$(car_box "$SCRATCH/parked.png")"
[ "$w" -gt 150 ] && [ "$w" -lt 384 ] && [ "$h" -gt 40 ] && [ "$h" -lt 384 ] || fail "no car on screen: ${w}x$h+$x+$y"
read -r cx cy <<<"$(car_centre "$SCRATCH/parked.png")"
grep -q Xwayland "$SCRATCH/stderr" && fail "the toy went through Xwayland: $(cat "$SCRATCH/stderr")"

# Above the car, inside its popup, a click goes through to the native window.
pointer move-abs "$cx" $((cy - 150))
pointer click left
wait_for_file_line "$SCRATCH/target" "^press left $cx $((cy - 150))\$" 5 \
  || fail "a click on the car popup's clear part did not reach the window below: $(grep press "$SCRATCH/target")"

# A left drag over the car spins it, and it keeps turning after the release.
pointer move-abs "$cx" "$cy"
pointer press left
for _ in $(seq 10); do pointer move-rel 15 0; pointer sleep 20; done
pointer release left
sleep 0.5
shot spun
[ "$(differing_pixels parked spun)" -gt 2000 ] || fail "a left drag did not spin the car"
grep -q "^press left $cx $cy\$" "$SCRATCH/target" && fail "the press on the car reached the window below"

# A middle drag moves it by as much as the pointer went.
pointer move-abs "$cx" "$cy"
pointer press middle
for _ in $(seq 10); do pointer move-rel 15 10; pointer sleep 30; done
pointer release middle
sleep 1.5
shot moved
read -r mx my <<<"$(car_centre "$SCRATCH/moved.png")"
[ $((mx - cx)) -gt 100 ] && [ $((mx - cx)) -lt 200 ] && [ $((my - cy)) -gt 50 ] && [ $((my - cy)) -lt 150 ] \
  || fail "a middle drag of 150,100 took the car from $cx,$cy to $mx,$my"

# One toy per compositor, and a Num Lock it never switched is not recorded.
as_user ./zephra >"$SCRATCH/second.out" 2>&1 &
second=$!
wait_for_exit "$second" 20 || fail "a second toy on the same compositor kept running"
lock_file=$SWAY_RUNTIME/-$WAYLAND_DISPLAY
[ -f "$lock_file" ] || fail "no single-instance lock file $lock_file: $(ls "$SWAY_RUNTIME")"
[ ! -s "$lock_file" ] || fail "the lock file records $(cat "$lock_file")"

# A click on the car hands the keys over: F11 saves its picture.
pointer move-abs "$mx" "$my"
pointer click left
sleep 0.5  # the toy hands the keys over when it handles the click
keyboard key F11
for _ in $(seq 50); do [ -f screen.bmp ] && break; sleep 0.1; done
[ -f screen.bmp ] || fail "F11 after a click on the car did not reach the toy"

# Up takes off and climbs; once the engine runs, the mouse steers over the native window.
keyboard down Up
sleep 6
keyboard up Up
sleep 2
compass() { convert "$SCRATCH/$1.png" -crop 90x90+322+182 +repage "$SCRATCH/$1-compass.png"; }
shot flying
compass flying
sleep 1
shot steady
compass steady
for _ in $(seq 40); do pointer move-rel 25 0; pointer sleep 40; done
shot steered
compass steered
still=$(differing_pixels flying-compass steady-compass)
turned=$(differing_pixels steady-compass steered-compass)
[ "$turned" -gt $((still * 3 + 100)) ] \
  || fail "relative motion did not turn the car: the compass changed by $turned pixels, by $still without motion"
[ "$(car_box "$SCRATCH/steered.png")" != "$(car_box "$SCRATCH/moved.png")" ] || fail "the car did not fly"
# While the car flies the pointer is the toy's: no click reaches the window below.
presses=$(grep -c '^press ' "$SCRATCH/target")
pointer click left
sleep 0.5
[ "$(grep -c '^press ' "$SCRATCH/target")" = "$presses" ] || fail "a click in flight reached the window below"

# Parking gives the pointer back, and with it off the popups the keys go back too.
keyboard key 1
sleep 1
pointer move-abs 1000 20
pointer click left
wait_for_file_line "$SCRATCH/target" '^press left 1000 20$' 5 || fail "the pointer was not given back at parking"
keyboard key x
wait_for_file_line "$SCRATCH/target" '^key down x ' 5 || fail "the keys stayed with the toy after the pointer left it"

# The parked car glides back to its pad: a click needs it where it stays.
lx=0 ly=0
for _ in $(seq 20); do
  shot landed
  read -r nx ny <<<"$(car_centre "$SCRATCH/landed.png")"
  [ $((nx - lx)) -lt 4 ] && [ $((lx - nx)) -lt 4 ] && [ $((ny - ly)) -lt 4 ] && [ $((ly - ny)) -lt 4 ] && break
  lx=$nx ly=$ny
  sleep 0.5
done
pointer move-abs "$lx" "$ly"
pointer click left
sleep 0.5
keyboard key Escape
wait_for_exit "$TOY" 10 || fail "Esc after a click on the car at $lx,$ly did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE: $(cat "$SCRATCH/stderr")"
echo "wayland: ok"
