# A double click on a wing of the parked car swings its parts and plays the activator.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
use_wave_capture

point=$(cd "$PROGRAM_FOLDER" && "$ZEPHRA_PART_POINT" 1024 768 wing) || fail "no wing point"
read -r wx wy <<<"$point"
started=$(now)
start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"
# Stop the turntable at once: a press held at rest over a few frames turns the car by
# nothing and ends the turntable, so the car keeps its modelled attitude.
until xwininfo -root -tree | grep '"Tarsel":' | grep -qvF -- '+-192+-192'; do sleep 0.005; done
xdotool mousemove 512 443 mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 1
shot() { import -window root -crop 384x384+320+251 +repage "$SCRATCH/$1.png"; }
shot before
clicked=$(now)
xdotool mousemove "$wx" "$wy" click --repeat 2 --delay 120 1
sleep 1.5
shot after
xdotool key --window "$(wait_for_window Kivo)" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
ended=$(now)

changed=$(compare -metric AE "$SCRATCH/before.png" "$SCRATCH/after.png" null: 2>&1 || true)
[ "$changed" -gt 300 ] || fail "the double click on the wing moved nothing ($changed pixels changed)"
# Nothing sounds before the double click; the activator right after it.
at=$(echo "$clicked - $started - $(capture_start "$started" "$ended" "$CAPTURE")" | bc -l)
quiet=$(rms "$CAPTURE" 0 "$(echo "$at - 0.1" | bc -l)")
click=$(rms "$CAPTURE" "$(echo "$at - 0.05" | bc -l)" "$(echo "$at + 0.6" | bc -l)")
[ "$(echo "$click > $quiet * 4 + 0.0005" | bc -l)" = 1 ] || fail "no activator sound (quiet $quiet, click $click)"
echo "wing: ok"
