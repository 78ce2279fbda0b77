# A high-density screen on a private Xorg: Xft.dpi set to 192 while the toy runs doubles
# both popups (768 × 768 and 768 × 512) with their layout kept; the car's picture is drawn
# at that resolution, not blown up from a 384-pixel one; the panel's controls answer
# clicks at their doubled places; and 96 again brings the popups back to their 1x size.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
make_scratch
make_program_folder
start_private_xorg
echo 'Xft.dpi: 96' | xrdb -merge
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"
panel=$(wait_for_window Kivo) || fail "no panel popup"
wait_for_car_placed

size_of() { echo "$(window_field "$1" Width)x$(window_field "$1" Height)"; }
# wait_for_size ID SIZE: true once the window has the size, within five seconds.
wait_for_size() {
  for _ in $(seq 50); do [ "$(size_of "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
# grab NAME: the car popup's picture on the screen, whatever its size.
grab() {
  local x y
  read -r x y <<<"$(corner)"
  import -window root -crop "$(size_of "$car")+$x+$y" +repage "$SCRATCH/$1.png"
}
# detail NAME: pixels of the picture that a picture of half its resolution, blown up
# twice, cannot show: none in a picture that was itself blown up from half its size.
detail() {
  convert "$SCRATCH/$1.png" -filter box -resize 50% -filter point -resize 200% "$SCRATCH/$1-halved.png"
  compare -metric AE -fuzz 6% "$SCRATCH/$1.png" "$SCRATCH/$1-halved.png" null: 2>&1 || true
}

[ "$(size_of "$car")" = 384x384 ] && [ "$(size_of "$panel")" = 384x256 ] \
  || fail "at 96 dpi the popups are $(size_of "$car") and $(size_of "$panel")"
grab single
echo 'Xft.dpi: 192' | xrdb -merge
wait_for_size "$car" 768x768 || fail "at 192 dpi the car popup is $(size_of "$car")"
wait_for_size "$panel" 768x512 || fail "at 192 dpi the panel popup is $(size_of "$panel")"
sleep 1.5
grab double
single=$(detail single) double=$(detail double)
echo "detail: $single pixels at 1x, $double at 2x"
# The doubled car's edges run twice as long in pixels, each its own drawing.
[ "$double" -gt "$single" ] || fail "the car at 2x has no more detail ($double) than at 1x ($single)"
# The same measure on the 1x picture blown up finds nothing: it tells the two apart.
convert "$SCRATCH/single.png" -filter point -resize 200% "$SCRATCH/blown.png"
[ "$(detail blown)" -lt $((double / 20)) ] || fail "a blown-up picture shows detail too"

# F11 saves the car's picture as it is drawn: 768 pixels square.
rm -f "$PROGRAM_FOLDER/screen.bmp"
xdotool key --window "$panel" F11
for _ in $(seq 30); do [ -s "$PROGRAM_FOLDER/screen.bmp" ] && break; sleep 0.1; done
[ "$(identify -format %wx%h "$PROGRAM_FOLDER/screen.bmp" 2>/dev/null)" = 768x768 ] \
  || fail "the screenshot is not 768 × 768"

# The panel's SETTINGS tab at its doubled place shows its page; FLIGHT brings the dashboard back.
read -r px py <<<"$(window_field "$panel" 'Absolute upper-left X') $(window_field "$panel" 'Absolute upper-left Y')"
panel_shot() { import -window root -crop "768x512+$px+$py" +repage "$SCRATCH/$1.png"; }
panel_shot dashboard
xdotool mousemove $((px + 2 * 311)) $((py + 2 * 50)) click 1
sleep 1
panel_shot keys
[ "$(compare -metric AE -fuzz 10% "$SCRATCH/dashboard.png" "$SCRATCH/keys.png" null: 2>&1 || true)" -gt 20000 ] \
  || fail "the SETTINGS tab at its doubled place did not show its page"
xdotool mousemove $((px + 2 * 75)) $((py + 2 * 50)) click 1
sleep 1
panel_shot back
[ "$(compare -metric AE -fuzz 10% "$SCRATCH/dashboard.png" "$SCRATCH/back.png" null: 2>&1 || true)" -lt 2000 ] \
  || fail "the FLIGHT tab at its doubled place did not bring the dashboard back"

# The close button where it lies at 1x is the panel's background at 2x; at its doubled
# place it ends the toy.
xdotool mousemove $((px + 332)) $((py + 16)) click 1
sleep 1
kill -0 "$TOY" || fail "a click beside the doubled close button ended the toy"
echo 'Xft.dpi: 96' | xrdb -merge
wait_for_size "$car" 384x384 || fail "back at 96 dpi the car popup is $(size_of "$car")"
wait_for_size "$panel" 384x256 || fail "back at 96 dpi the panel popup is $(size_of "$panel")"
echo 'Xft.dpi: 192' | xrdb -merge
wait_for_size "$panel" 768x512 || fail "the panel did not double again"
sleep 0.5
xdotool mousemove $((px + 2 * 332)) $((py + 2 * 16)) click 1
wait_for_exit "$TOY" 10 || fail "the close button at its doubled place did not end the toy"
[ "$EXIT_CODE" -eq 0 ] || fail "the toy ended with $EXIT_CODE"
echo "hidpi: ok"
