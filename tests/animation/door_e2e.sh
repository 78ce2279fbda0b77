# A double click in the middle of either door, as the parked car is first seen, opens it:
# the picture changes and the activator sounds. Each door is tried on a fresh toy.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
use_wave_capture

for door in left-door right-door; do
  point=$(cd "$PROGRAM_FOLDER" && "$ZEPHRA_PART_POINT" 1024 768 "$door") || fail "no $door point"
  read -r dx dy <<<"$point"
  started=$(now)
  start_toy
  wait_for_window Tarsel >/dev/null || fail "no car popup"
  # Stop the turntable at once, as the wing test does, so the car keeps its start attitude.
  until xwininfo -root -tree | grep '"Tarsel":' | grep -qvF -- '+-192+-192'; do sleep 0.005; done
  xdotool mousemove 512 443 mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 1
  import -window root -crop 384x384+320+251 +repage "$SCRATCH/before.png"
  clicked=$(now)
  xdotool mousemove "$dx" "$dy" click --repeat 2 --delay 120 1
  sleep 1.5
  import -window root -crop 384x384+320+251 +repage "$SCRATCH/after.png"
  xdotool key --window "$(wait_for_window Kivo)" Escape
  wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
  ended=$(now)

  changed=$(compare -metric AE "$SCRATCH/before.png" "$SCRATCH/after.png" null: 2>&1 || true)
  [ "$changed" -gt 300 ] || fail "the double click on the $door at $dx,$dy moved nothing ($changed pixels changed)"
  at=$(echo "$clicked - $started - $(capture_start "$started" "$ended" "$CAPTURE")" | bc -l)
  quiet=$(rms "$CAPTURE" 0 "$(echo "$at - 0.1" | bc -l)")
  click=$(rms "$CAPTURE" "$(echo "$at - 0.05" | bc -l)" "$(echo "$at + 0.6" | bc -l)")
  [ "$(echo "$click > $quiet * 4 + 0.0005" | bc -l)" = 1 ] || fail "no activator sound for the $door (quiet $quiet, click $click)"
  rm -f "$CAPTURE"
done
echo "doors: ok"
