# A slider drag let go outside the panel while the parked car turns on its turntable (the
# car popup's timer and paints keep coming): the drag ends there, the value is the one at
# the release, later pointer moves over the panel leave the slider alone, the next click
# works and a left drag on the car turns it.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
wait_for_car_placed
px=$(window_field "$panel" 'Absolute upper-left X')
py=$(window_field "$panel" 'Absolute upper-left Y')
panel_shot() { import -window root -crop "384x256+$px+$py" +repage "$SCRATCH/$1.png"; }
# The volume slider's track and thumb alone: the strips behind the page scroll by themselves.
slider_shot() { import -window root -crop "196x20+$((px + 93))+$((py + 171))" +repage "$SCRATCH/$1.png"; }
# Pixels that differ clearly, as the light thumb against the dark track does.
clearly_differing() { compare -metric AE -fuzz 15% "$SCRATCH/$1.png" "$SCRATCH/$2.png" null: 2>&1 || true; }

# The settings tab, then the volume slider's thumb (at 50, the middle of its track) dragged
# far right and down, out of the panel, and let go there.
xdotool mousemove $((px + 310)) $((py + 50)) click 1
sleep 0.5
panel_shot settings
xdotool mousemove $((px + 191)) $((py + 181)) mousedown 1
for step in $(seq 1 20); do xdotool sleep 0.03 mousemove $((px + 191 + step * 25)) $((py + 181 + step * 20)); done
xdotool sleep 0.2 mouseup 1
sleep 0.3
slider_shot released
# Back over the slider's track without a button: the thumb must stay at the right end.
for step in $(seq 1 10); do xdotool sleep 0.03 mousemove $((px + 280 - step * 15)) $((py + 181)); done
sleep 0.3
slider_shot crossed
[ "$(clearly_differing released crossed)" -lt 20 ] || fail "the thumb followed the pointer after the release"

# The next click works: the dashboard tab shows the dashboard.
xdotool mousemove $((px + 70)) $((py + 50)) click 1
sleep 0.5
panel_shot dashboard
[ "$(differing_pixels settings dashboard)" -gt 2000 ] || fail "the click on the dashboard tab did nothing"

# A left drag on the car that comes to rest before its release leaves the car still: the
# trackball took it (the turntable would keep turning it).
read -r x y <<<"$(corner)"
shot grip
point=$(solid_point "$SCRATCH/grip.png" 192 192) || fail "no solid part of the car near the popup's centre"
read -r cx cy <<<"$point"
xdotool mousemove $((x + cx)) $((y + cy)) mousedown 1
for step in $(seq 1 10); do xdotool sleep 0.03 mousemove $((x + cx + step * 6)) $((y + cy)); done
xdotool sleep 0.5 mouseup 1
sleep 0.5
shot still1
sleep 0.5
shot still2
[ "$(differing_pixels still1 still2)" -lt 50 ] || fail "the car turns on after a left drag that came to rest"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
volume=$(sed -n 's/.*<VOLUME_CONTROL>\([0-9]*\)<.*/\1/p' "$PROGRAM_FOLDER/KIVO.xml")
[ "$volume" = 100 ] || fail "the volume saved is $volume, not the 100 it was let go at"
echo "slider release: ok"
