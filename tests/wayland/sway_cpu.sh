# The processor use of the toy on its Wayland backend and of the headless sway beside it,
# over a native window: parked (after the turntable's first turn), and in flight with the
# pointer circling by relative motion. For scripts/bench; prints one table row per phase:
# "| sway PHASE, CPU % of one core | TOY | SWAY |". SECONDS_EACH (default 10) per measure.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
. "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
sway_enter_namespaces program tools -- "$@"
seconds=${SECONDS_EACH:-10}
# The namespace's own processes by their numbers here.
mount -t proc proc /proc

start_sway 1280x1024 'for_window [app_id="zephra-wl-target"] move position 0 0'
as_user "$WAYLAND_TOOLS/zephra-wl-target" --size 1280x1024 --colour 3060a0 >"$SCRATCH/target" 2>&1 &
wait_for_file_line "$SCRATCH/target" '^ready$' || fail "the native window did not map"
start_pointer
start_keyboard
cd "$PROGRAM_FOLDER"
as_user ./zephra >/dev/null 2>"$SCRATCH/stderr" &
launcher=$!
# The programs' own processes, not the shells that started them as the test user: this
# namespace holds no others of their names.
for _ in $(seq 50); do toy=$(pgrep -nx zephra) && break; sleep 0.1; done
[ -n "${toy:-}" ] || fail "the toy did not start"
sway=$(pgrep -nx sway) || fail "no sway"

ticks=$(getconf CLK_TCK)
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
measure() {
  local toy0 sway0
  toy0=$(cpu_ticks "$toy")
  sway0=$(cpu_ticks "$sway")
  sleep "$seconds"
  printf '| sway %s, CPU %% of one core | %.1f | %.1f |\n' "$1" \
    "$(echo "($(cpu_ticks "$toy") - $toy0) * 100 / ($ticks * $seconds)" | bc -l)" \
    "$(echo "($(cpu_ticks "$sway") - $sway0) * 100 / ($ticks * $seconds)" | bc -l)"
}
# The pointer round a circle by relative steps, a step every 30 ms, for one measure.
circle() {
  local dx dy
  awk -v n=$((seconds * 33)) 'BEGIN { for (i = 0; i < n; ++i) printf "%d %d\n", 25 * cos(i * 0.1), 20 * sin(i * 0.1) }' |
    while read -r dx dy; do
      pointer move-rel "$dx" "$dy"
      pointer sleep 30
    done
}

sleep 10  # the fade-in, the glide onto the pad and the turntable's first turn
measure parked
# A click on the car hands over the keys; Up takes off, a little accelerator flies it on.
car_box() {
  convert "$1" -fill '#3060a0' -draw 'rectangle 0,0 450,320' -fuzz 4% -format '%@' info: | tr 'x+' '  '
}
grim_screen "$SCRATCH/parked.png"
read -r w h x y <<<"$(car_box "$SCRATCH/parked.png")"
# The turning car's box may have a see-through middle: the click goes to a point where
# the car shows rather than the native window.
car_point() {
  local dx dy
  for dy in 0 -6 6 -12 12 -18 18; do
    for dx in 0 -8 8 -16 16 -24 24; do
      [ "$(convert "$1" -format "%[hex:p{$(($2 + dx)),$(($3 + dy))}]" info: | tr A-F a-f)" != 3060a0 ] \
        && { echo "$(($2 + dx)) $(($3 + dy))"; return 0; }
    done
  done
  echo "$2 $3"
}
point=$(car_point "$SCRATCH/parked.png" $((x + w / 2)) $((y + h / 2)))
pointer move-abs $point
pointer click left
keyboard key Up
sleep 5
keyboard down Up
sleep 1.5
keyboard up Up
keyboard down space
sleep 0.3
keyboard up space
grim_screen "$SCRATCH/flying.png"
if [ "$(car_box "$SCRATCH/flying.png")" = "$(car_box "$SCRATCH/parked.png")" ]; then
  echo "| sway flight: not measured, the car did not take off | | |"
else
  circle &
  circling=$!
  measure flight
  wait "$circling"
fi
keyboard key Escape
# A toy that did not hear the Esc must not hold the bench.
wait_for_exit "$launcher" 10 || kill "$toy" 2>/dev/null || true
