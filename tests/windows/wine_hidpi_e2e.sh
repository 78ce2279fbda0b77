#!/usr/bin/env bash
# zephra.exe under Wine at 192 dpi (the desktop's LogPixels, which Wine gives as every
# monitor's effective DPI): both popups twice their size, the panel drawn all over its
# doubled area, its SETTINGS tab answering a click at its doubled place, and Esc ending it.
# Needs ZEPHRA_STAGE_DIR (the Windows stage), ZEPHRA_SOURCE_DIR, and a prepared WINEPREFIX,
# whose LogPixels it leaves at 96 again.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/e2e/lib.sh"
prepare_toy
export HOME=$SCRATCH/home WINEDEBUG=-all LP_NUM_THREADS=0
mkdir -p "$HOME"
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}
set_dpi 192
trap 'set_dpi 96; stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
ROOT='#3060a0'

size_of() {
  local id
  id=$(wait_for_window "$1" 5) || fail "the $1 popup went away"
  echo "$(window_field "$id" Width)x$(window_field "$id" Height)"
}
corner_of() {
  local id
  id=$(wait_for_window "$1" 5) || fail "the $1 popup went away"
  echo "$(window_field "$id" 'Absolute upper-left X') $(window_field "$id" 'Absolute upper-left Y')"
}
panel_shot() { import -window root -crop "768x512+$px+$py" +repage "$SCRATCH/$1.png"; }

cd "$PROGRAM_FOLDER"
wine zephra.exe >>"$SCRATCH/stdout" 2>>"$SCRATCH/stderr" &
TOY=$!
wait_for_window Kivo 60 >/dev/null || fail "no panel popup"
wait_for_window Tarsel 20 >/dev/null || fail "no car popup"
xsetroot -solid "$ROOT"
sleep 4  # the fade-in

[ "$(size_of Tarsel)" = 768x768 ] || fail "at 192 dpi the car popup is $(size_of Tarsel)"
[ "$(size_of Kivo)" = 768x512 ] || fail "at 192 dpi the panel popup is $(size_of Kivo)"
read -r px py <<<"$(corner_of Kivo)"
panel_shot dashboard
convert -size 768x512 "xc:$ROOT" "$SCRATCH/root.png"
drawn=$(compare -metric AE -fuzz 2% "$SCRATCH/dashboard.png" "$SCRATCH/root.png" null: 2>&1 || true)
[ "$drawn" -gt 160000 ] || fail "the doubled panel shows only $drawn drawn pixels"

xdotool mousemove $((px + 2 * 311)) $((py + 2 * 50)) click 1
sleep 1
panel_shot settings
[ "$(compare -metric AE -fuzz 10% "$SCRATCH/dashboard.png" "$SCRATCH/settings.png" null: 2>&1 || true)" -gt 20000 ] \
  || fail "the SETTINGS tab at its doubled place did not show its page"

xdotool keydown Escape sleep 0.1 keyup Escape
wait_for_exit "$TOY" 20 || fail "Esc did not end the toy"
[ "$EXIT_CODE" -eq 0 ] || fail "the toy ended with $EXIT_CODE after Esc"
echo "PASS"
