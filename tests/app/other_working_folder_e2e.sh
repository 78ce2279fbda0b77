# Started from another working folder, the toy finds its data files beside the program:
# no model's message box, the engine sounds, and its own files go to the working folder.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
use_wave_capture
export XDG_CONFIG_HOME=$SCRATCH/config
mkdir "$SCRATCH/elsewhere"
cd "$SCRATCH/elsewhere"
"$PROGRAM_FOLDER/zephra" >>"$SCRATCH/stdout" 2>>"$SCRATCH/stderr" &
TOY=$!
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
wait_for_car_placed
! wait_for_window Error 1 >/dev/null || fail "a message box: $(grep -v '^ALSA lib\|^AL lib' "$SCRATCH/stderr")"
shot parked
[ "$(convert "$SCRATCH/parked.png" -format '%[fx:maxima.intensity > 0.2]' info:)" = 1 ] || fail "no car on screen"
xdotool mousemove 512 400
xdotool keydown --window "$panel" Up
sleep 4
xdotool keyup --window "$panel" Up
xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
loudest=$(sox "$CAPTURE" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
[ "$(echo "${loudest:-0} > 0.01" | bc -l)" = 1 ] || fail "the engine made no sound (peak ${loudest:-none})"
[ -f "$SCRATCH/elsewhere/KIVO.xml" ] || fail "the user data did not go to the working folder"
[ "$(stat -c %a "$SCRATCH/elsewhere/KIVO.xml")" = 600 ] || fail "KIVO.xml has mode $(stat -c %a "$SCRATCH/elsewhere/KIVO.xml")"
echo "another working folder: ok"
