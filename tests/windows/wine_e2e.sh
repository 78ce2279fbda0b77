#!/usr/bin/env bash
# zephra.exe under Wine on a private Xvfb, driven with xdotool: both popups show, the car's
# is see-through around the car, the panel is drawn, F11 writes screen.bmp, a second copy
# is refused, quitting with unsaved editor work asks and Esc on the question keeps the toy,
# take-off sounds reach the capture and the car climbs, Esc then "Discard" ends it with 0,
# and a missing car model brings up the "Error" box.
# Needs ZEPHRA_STAGE_DIR (the Windows stage), ZEPHRA_SOURCE_DIR, and a prepared WINEPREFIX.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/tests/e2e/lib.sh"
prepare_toy
export HOME=$SCRATCH/home WINEDEBUG=-all LP_NUM_THREADS=0
mkdir -p "$HOME"
# Wine's ALSA driver writes what the program plays into a file.
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' "$SCRATCH/out.raw" >"$HOME/.asoundrc"
ROOT='#3060a0'

start_exe() {
  cd "$PROGRAM_FOLDER"
  wine zephra.exe >>"$SCRATCH/stdout" 2>>"$SCRATCH/stderr" &
  TOY=$!
}

# Pixels of the screen's rectangle that are not the root's colour.
drawn_pixels() {
  local width=$1 height=$2 x=$3 y=$4
  import -window root -crop "${width}x${height}+$x+$y" +repage "$SCRATCH/crop.png"
  convert -size "${width}x${height}" "xc:$ROOT" "$SCRATCH/root.png"
  compare -metric AE -fuzz 2% "$SCRATCH/crop.png" "$SCRATCH/root.png" null: 2>&1 || true
}

# Wine may replace a popup's X window (as when it first shows), so each look finds it anew.
geometry() {
  local id
  id=$(wait_for_window "$1" 5) || fail "the $1 popup went away"
  echo "$(window_field "$id" 'Absolute upper-left X') $(window_field "$id" 'Absolute upper-left Y')"
}

start_exe
wait_for_window Kivo 60 >/dev/null || fail "no panel popup"
wait_for_window Tarsel 20 >/dev/null || fail "no car popup"
# Wine's start clears the root window: its colour is set once the popups are up.
xsetroot -solid "$ROOT"
sleep 4  # the fade-in

read -r px py <<<"$(geometry Kivo)"
read -r cx cy <<<"$(geometry Tarsel)"
panel_drawn=$(drawn_pixels 384 256 "$px" "$py")
[ "$panel_drawn" -gt 40000 ] || fail "the panel shows only $panel_drawn drawn pixels"
car_drawn=$(drawn_pixels 384 384 "$cx" "$cy")
[ "$car_drawn" -gt 2000 ] || fail "the car popup shows only $car_drawn drawn pixels"
[ "$car_drawn" -lt 60000 ] || fail "the car popup is not see-through: $car_drawn drawn pixels"
# The panel may cover the top-left corner.
for corner in "344 0" "0 344" "344 344"; do
  read -r dx dy <<<"$corner"
  [ "$(drawn_pixels 40 40 $((cx + dx)) $((cy + dy)))" -eq 0 ] || fail "the car popup's corner $corner is not see-through"
done

# A second copy on the same desktop ends at once and shows nothing.
cd "$PROGRAM_FOLDER"
timeout 30 wine zephra.exe >"$SCRATCH/second.out" 2>&1 || fail "the second copy did not end by itself"
[ "$(xwininfo -root -tree | grep -c '"Kivo":')" -eq 1 ] || fail "a second panel popup appeared"

# The keys go to the panel once it was clicked (on its title, no control).
xdotool mousemove $((px + 60)) $((py + 22)) click 1
sleep 0.5
xdotool keydown F11 sleep 0.1 keyup F11
for _ in $(seq 50); do [ -s "$PROGRAM_FOLDER/screen.bmp" ] && break; sleep 0.1; done
[ -s "$PROGRAM_FOLDER/screen.bmp" ] || fail "F11 wrote no screen.bmp"
header=$(xxd -p -l 30 "$PROGRAM_FOLDER/screen.bmp")
# "BM", the file's size, the pixels at 54, a 40-byte header, 384 × 384, one plane, 24 bits.
[ "${header:0:4}" = 424d ] || fail "screen.bmp does not start with BM: $header"
[ "${header:4:8}" = 36c00600 ] || fail "screen.bmp's size field is wrong: $header"
[ "${header:20:8}" = 36000000 ] || fail "screen.bmp's pixel offset is wrong: $header"
[ "${header:28:32}" = 28000000800100008001000001001800 ] || fail "screen.bmp's picture header is wrong: $header"
[ "$(stat -c %s "$PROGRAM_FOLDER/screen.bmp")" -eq $((54 + 384 * 384 * 3)) ] || fail "screen.bmp has the wrong length"

# An animation added in the editor (F9, then its "+" at the top left) is unsaved work:
# Esc leaves the editor, the next asks before the toy ends, and Esc on the question (the
# pointer over it, which has the keyboard on a server without a window manager) stays.
QUESTION="Pomly Tarsel Animation Editor"
xdotool keydown F9 sleep 0.1 keyup F9
sleep 1
xdotool mousemove $((px + 12)) $((py + 11)) click 1
sleep 0.5
xdotool keydown Escape sleep 0.1 keyup Escape
sleep 1
# Back on the dashboard the "+" spot is see-through: the keys go where the panel is drawn.
xdotool mousemove $((px + 60)) $((py + 22))
sleep 0.3
xdotool keydown Escape sleep 0.1 keyup Escape
wait_for_window "$QUESTION" 10 >/dev/null || fail "quitting with an unsaved animation asked nothing"
read -r qx qy <<<"$(geometry "$QUESTION")"
xdotool mousemove $((qx + 30)) $((qy + 30))
sleep 0.3
xdotool keydown Escape sleep 0.1 keyup Escape
for _ in $(seq 50); do xwininfo -root -tree | grep -q "\"$QUESTION\":" || break; sleep 0.1; done
! xwininfo -root -tree | grep -q "\"$QUESTION\":" || fail "Esc did not answer the question"
kill -0 "$TOY" 2>/dev/null || fail "the toy ended although Esc on the question meant stay"

# Take off with the panel's button, then climb with Up held.
raw_before=$(stat -c %s "$SCRATCH/out.raw" 2>/dev/null || echo 0)
xdotool mousemove $((px + 74)) $((py + 108)) click 1
sleep 5  # the engine start sequence
read -r _ start_y <<<"$(geometry Tarsel)"
xdotool keydown Up
sleep 4
read -r _ climbed_y <<<"$(geometry Tarsel)"
xdotool keyup Up
[ "$climbed_y" -lt "$start_y" ] || fail "the car did not climb: popup at y $start_y, then $climbed_y"
raw_after=$(stat -c %s "$SCRATCH/out.raw" 2>/dev/null || echo 0)
[ "$raw_after" -gt $((raw_before + 20000)) ] || fail "the take-off played no sound ($raw_before, then $raw_after bytes)"
python3 - "$SCRATCH/out.raw" <<'PY' || fail "the captured sound is silent"
import sys, array
samples = array.array('h', open(sys.argv[1], 'rb').read()[-400000:])
sys.exit(0 if samples and max(abs(s) for s in samples) > 300 else 1)
PY

xdotool keydown Escape sleep 0.1 keyup Escape
# The animation is still unsaved: "Discard", the button after the first, lets the toy end.
wait_for_window "$QUESTION" 10 >/dev/null || fail "Esc did not ask about the unsaved animation"
read -r qx qy <<<"$(geometry "$QUESTION")"
xdotool mousemove $((qx + 30)) $((qy + 30))
sleep 0.3
xdotool keydown Tab sleep 0.1 keyup Tab sleep 0.2 keydown Return sleep 0.1 keyup Return
wait_for_exit "$TOY" 20 || fail "Esc and Discard did not end the toy"
[ "$EXIT_CODE" -eq 0 ] || fail "the toy ended with $EXIT_CODE after Esc"

# Without the car model: the "Error" box, and the toy ends once it is answered.
rm "$PROGRAM_FOLDER/zephra_6.X"
start_exe
wait_for_window Error 60 >/dev/null || fail "no Error box without zephra_6.X"
read -r bx by <<<"$(geometry Error)"
xdotool mousemove $((bx + 20)) $((by + 20)) click 1 sleep 0.3 keydown Return sleep 0.1 keyup Return
wait_for_exit "$TOY" 20 || fail "the toy did not end after the Error box"
grep -q 'Could not load .x file' "$SCRATCH/stderr" || fail "the box's text did not reach standard error"
echo "PASS"
