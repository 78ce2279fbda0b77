# The toy on its Wayland backend as an output comes while it runs under a headless sway:
# the new output is a monitor more, and the popups stay where they are on the first.
# (sway 1.7 cannot take an output away again: it keeps a disabled output's global.)
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
. "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
sway_enter_namespaces program tools -- "$@"

start_sway 1024x768
cd "$PROGRAM_FOLDER"
as_user ./zephra >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
TOY=$!
# sway's empty desktop is one grey; the popups are whatever differs from it.
grey=$(pixel_colour 1000 700)
# "WIDTH HEIGHT X Y" of what shows on an output's picture; "0 0 0 0" when nothing does.
shown_box() {
  local box
  box=$(convert "$1" -fuzz 4% -fill "#$grey" -opaque "#$grey" -format '%@' info: 2>/dev/null) || box=0x0+0+0
  echo "$box" | tr 'x+' '  '
}
for _ in $(seq 100); do [ "$(pixel_colour 242 178)" != "$grey" ] && break; sleep 0.1; done
sleep 3
as_user grim -o HEADLESS-1 - >"$SCRATCH/before.png"

swaymsg create_output >/dev/null
swaymsg output HEADLESS-2 resolution 800x600 position 1024 0 >/dev/null
sleep 2
as_user grim -o HEADLESS-2 - >"$SCRATCH/second.png"
read -r w h x y <<<"$(shown_box "$SCRATCH/second.png")"
[ "$w" -le 1 ] || fail "the popups spilled onto the new output: ${w}x$h+$x+$y"
as_user grim -o HEADLESS-1 - >"$SCRATCH/after.png"
# The panel is just as it was, its compass aside: it follows the car on its turntable.
for shot in before after; do convert "$SCRATCH/$shot.png" -crop 240x256+50+50 +repage "$SCRATCH/$shot-panel.png"; done
[ "$(differing_pixels before-panel after-panel)" -lt 200 ] || fail "the panel changed when an output came"
read -r w h x y <<<"$(shown_box "$SCRATCH/after.png")"
[ "$h" -gt 300 ] || fail "the car is not below the panel on the first output any more: ${w}x$h+$x+$y"
kill -0 "$TOY" 2>/dev/null || fail "the toy ended when an output came: $(cat "$SCRATCH/stderr")"
echo "wayland outputs: ok"
