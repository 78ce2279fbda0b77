# The popups on a bare server and under two compositing managers whose shadows are on.
# Bare: 24-bit shaped popups, every pixel either the desktop or solid. Composited: 32-bit
# popups whose car edges are blended with the desktop, with no shadow or box around them,
# and that take shapes when the compositing manager ends.
# A blended pixel is one that changes with the desktop behind it without being desktop:
# the toy is shot over a green and then over a magenta desktop.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
INPUT_SHAPE=$ZEPHRA_STAGE_DIR/../peers/input_shape
GREEN='#00ff00' MAGENTA='#ff00ff'
xmessage -name magenta -bg "$MAGENTA" -geometry 1024x768+0+0 -buttons "" "" &
magenta=$!
compositor= green=
trap 'kill $green $magenta $compositor 2>/dev/null || true; stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
wait_for_window magenta >/dev/null || fail "no magenta desktop"
xmessage -name green -bg "$GREEN" -geometry 1024x768+0+0 -buttons "" "" &
green=$!
green_window=$(wait_for_window green) || fail "no green desktop"

# count_of IMAGE COLOUR: how many pixels have exactly that colour.
count_of() {
  convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean * w * h)]' info:
}
# blended_pixels OVER_GREEN OVER_MAGENTA: pixels that are neither desktop and differ.
blended_pixels() {
  convert "$1" -alpha off -fill black -opaque "$GREEN" -fill white +opaque black "$SCRATCH/not-green.png"
  convert "$2" -alpha off -fill black -opaque "$MAGENTA" -fill white +opaque black "$SCRATCH/not-magenta.png"
  compare -metric AE -highlight-color white -lowlight-color black "$1" "$2" "$SCRATCH/changed.png" 2>/dev/null || true
  convert "$SCRATCH/not-green.png" "$SCRATCH/not-magenta.png" "$SCRATCH/changed.png" -evaluate-sequence min \
    -format '%[fx:round(mean * w * h)]' info:
}

# nothing_around MANAGER IMAGE X Y: around the car, 80 pixels from the edge of IMAGE (the
# car popup at X, Y with a margin of 32 pixels, where shadows would fall) inwards, only the
# desktop shows (and the panel, where it reaches into the margin).
nothing_around() {
  local x=$3 y=$4
  [ "$(count_of "$2" "$GREEN")" -lt 195000 ] || fail "$1: the car popup shows nothing"
  convert "$2" -fill "$GREEN" -draw "rectangle 80,80 367,367" \
    -draw "rectangle $((50 - x + 32)),$((50 - y + 32)) $((433 - x + 32)),$((305 - y + 32))" "$SCRATCH/ring.png"
  [ "$(count_of "$SCRATCH/ring.png" "$GREEN")" = $((448 * 448)) ] \
    || fail "$1: a shadow or box shows around the car ($((448 * 448 - $(count_of "$SCRATCH/ring.png" "$GREEN"))) pixels)"
}

check_popups() {
  local manager=$1 depth=$2 panel car x y
  start_toy
  panel=$(wait_for_window Kivo) || fail "$manager: no panel popup"
  car=$(wait_for_window Tarsel) || fail "$manager: no car popup"
  wait_for_car_placed
  [ "$(window_field "$car" Depth)" = "$depth" ] || fail "$manager: the car popup is $(window_field "$car" Depth)-bit, not $depth-bit"
  [ "$(window_field "$panel" Depth)" = "$depth" ] || fail "$manager: the panel is $(window_field "$panel" Depth)-bit, not $depth-bit"

  read -r x y <<<"$(corner)"
  if [ "$depth" = 32 ]; then
    # The turning car's input shape waits while the pointer is away from its popup, and
    # follows the car once the pointer comes near: the car takes the pointer, its
    # see-through corner does not.
    xdotool mousemove $((x + 384 + 70)) 0
    sleep 0.3
    away=$("$INPUT_SHAPE" Tarsel) || fail "$manager: no input shape"
    sleep 0.6
    [ "$("$INPUT_SHAPE" Tarsel)" = "$away" ] || fail "$manager: the input shape changed with the pointer away"
    xdotool mousemove $((x + 384 + 20)) $((y + 192))
    sleep 0.3
    near=$("$INPUT_SHAPE" Tarsel)
    sleep 0.6
    [ "$("$INPUT_SHAPE" Tarsel)" != "$near" ] || fail "$manager: the input shape does not follow the turning car"
  fi
  # A drag that comes to rest before the release stops the turntable: the car holds still.
  xdotool mousemove $((x + 192)) $((y + 192))
  import -window root -crop "384x384+$x+$y" +repage "$SCRATCH/grip.png"
  read -r px py <<<"$(solid_point "$SCRATCH/grip.png" 192 192)" || fail "$manager: no solid part of the car"
  if [ "$depth" = 32 ]; then
    sleep 0.1
    [ "$("$INPUT_SHAPE" Tarsel "$px" "$py" 2 2 | tail -n +2 | tr -d '\n')" = 10 ] \
      || fail "$manager: the input shape does not hold the car and leave out its corner"
  fi
  xdotool mousemove $((x + px)) $((y + py)) mousedown 1 mousemove $((x + px + 20)) $((y + py)) sleep 0.5 mouseup 1
  xdotool mousemove 1000 700
  sleep 1

  # The car's popup with a margin of 32 pixels, where shadows would fall.
  import -window root -crop "448x448+$((x - 32))+$((y - 32))" +repage "$SCRATCH/over-green.png"
  import -window root -crop "384x256+50+50" +repage "$SCRATCH/panel.png"
  xdotool windowunmap --sync "$green_window"
  sleep 0.5
  import -window root -crop "448x448+$((x - 32))+$((y - 32))" +repage "$SCRATCH/over-magenta.png"
  xdotool windowmap --sync "$green_window"

  [ "$(count_of "$SCRATCH/panel.png" "$GREEN")" -lt 90000 ] || fail "$manager: the panel shows nothing"
  nothing_around "$manager" "$SCRATCH/over-green.png" "$x" "$y"
  blended=$(blended_pixels "$SCRATCH/over-green.png" "$SCRATCH/over-magenta.png")
  if [ "$depth" = 32 ]; then
    [ "$blended" -gt 300 ] || fail "$manager: the car's edges are not blended with the desktop ($blended pixels)"
  else
    [ "$blended" -lt 20 ] || fail "$manager: $blended pixels of the shaped car popup mix with the desktop"
  fi

  xdotool key --window "$panel" Escape
  wait_for_exit "$TOY" 10 || fail "$manager: Esc did not end the toy"
  [ "$EXIT_CODE" = 0 ] || fail "$manager: exit code $EXIT_CODE"
  echo "$manager: $blended blended pixels"
}

check_popups "no compositor" 24

picom --config /dev/null --backend xrender --shadow >/dev/null 2>&1 &
compositor=$!
wait_for_window picom >/dev/null || fail "picom did not start"
check_popups picom 32

# The compositing manager ends under a running toy: its 32-bit popups take shapes.
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup under picom"
for _ in $(seq 100); do [ "$(window_field "$car" 'Absolute upper-left X')" != -192 ] && break; sleep 0.1; done
sleep 1.5
kill "$compositor"
wait "$compositor" 2>/dev/null || true
sleep 2
x=$(window_field "$car" 'Absolute upper-left X') y=$(window_field "$car" 'Absolute upper-left Y')
import -window root -crop "448x448+$((x - 32))+$((y - 32))" +repage "$SCRATCH/after-picom.png"
nothing_around "after picom" "$SCRATCH/after-picom.png" "$x" "$y"
xdotool key --window "$(wait_for_window Kivo)" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy after picom"

xcompmgr -c >/dev/null 2>&1 &
compositor=$!
wait_for_window xcompmgr >/dev/null || fail "xcompmgr did not start"
check_popups xcompmgr 32
echo "compositor: ok"
