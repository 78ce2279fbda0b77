# The user data file end to end: a hand-written "KIVO.xml" (volume 30, sound button
# checked) survives a start and an Esc exit unchanged and mutes the engine in OpenAL's
# wave capture; without the file the toy starts with the defaults and writes them at exit.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
use_wave_capture
# The user's own configuration folder stays out of the test.
export XDG_CONFIG_HOME=$SCRATCH/config

kivo() {
  printf '<?TZ_xml KIVO USER DATA version="0.5"?>\r\n'
  printf '<%s>%s</%s>\r\n' SCORE "$1" SCORE CURRENT_CAR_TEXTURE 0 CURRENT_CAR_TEXTURE \
    VOLUME_CONTROL "$2" VOLUME_CONTROL SOUND_ON "$3" SOUND_ON REFILL_FUEL "$6" REFILL_FUEL \
    FUEL_LEVEL 1.000 FUEL_LEVEL REFILL_SHOCKS "$6" REFILL_SHOCKS SHOCKS_LEVEL 1.000 SHOCKS_LEVEL \
    REFILL_TIRES "$6" REFILL_TIRES TIRES_LEVEL 1.000 TIRES_LEVEL REFILL_OIL "$6" REFILL_OIL \
    OIL_LEVEL 1.000 OIL_LEVEL TERRAIN "$4" TERRAIN MILES_TRAVELED "$5" MILES_TRAVELED
}

# A run that takes off (so that the engine would sound) and ends with Esc.
fly_and_quit() {
  start_toy
  panel=$(wait_for_window Kivo) || fail "no panel popup"
  sleep 1
  xdotool mousemove 512 400
  xdotool keydown --window "$panel" Up
  sleep 4
  xdotool keyup --window "$panel" Up
  xdotool key --window "$panel" Escape
  wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
}

kivo 12 30 1 2 5.500 0 >"$SCRATCH/expected"
cp "$SCRATCH/expected" "$PROGRAM_FOLDER/KIVO.xml"
fly_and_quit
cmp -s "$SCRATCH/expected" "$PROGRAM_FOLDER/KIVO.xml" \
  || fail "the file changed: $(diff <(tr -d '\r' <"$SCRATCH/expected") <(tr -d '\r' <"$PROGRAM_FOLDER/KIVO.xml"))"
loudest=$(sox "$CAPTURE" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
[ -n "$loudest" ] || fail "no wave capture"
[ "$(echo "$loudest < 0.001" | bc -l)" = 1 ] || fail "the sound button's mute did not hold (peak $loudest)"
[ ! -e "$XDG_CONFIG_HOME" ] || fail "a writable program folder keeps the file, not $XDG_CONFIG_HOME"

rm "$PROGRAM_FOLDER/KIVO.xml" "$CAPTURE"
fly_and_quit
# The refill masks as the panel state makes them: 63.
kivo 0 50 0 0 0.000 63 >"$SCRATCH/expected"
cmp -s "$SCRATCH/expected" "$PROGRAM_FOLDER/KIVO.xml" || fail "the defaults were not written at exit"
loudest=$(sox "$CAPTURE" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
[ "$(echo "$loudest > 0.01" | bc -l)" = 1 ] || fail "without the file the engine should sound (peak $loudest)"
echo "user data: ok"
