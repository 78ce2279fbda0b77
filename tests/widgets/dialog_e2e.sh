# A dialog shown in the panel popup: a click on its button raises the button's event and
# lights it; the wheel over its slider moves it; a click into its edit box and typing puts
# the text there; Esc, which the box leaves alone, still ends the toy.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
cd "$PROGRAM_FOLDER"
"$ZEPHRA_DIALOG_TOY" >"$SCRATCH/out" 2>>"$SCRATCH/stderr" &
TOY=$!
panel=$(wait_for_window Kivo) || fail "no panel popup"
until xwininfo -root -tree | grep '"Tarsel":' | grep -qvF -- '+-192+-192'; do sleep 0.05; done
sleep 1
px=$(window_field "$panel" 'Absolute upper-left X')
py=$(window_field "$panel" 'Absolute upper-left Y')

# The park button at (31, 69, 105, 23) of the dialog.
lit_share() {
  import -window root -crop "105x23+$((px + 31))+$((py + 69))" +repage "$SCRATCH/park.png"
  # The lit picture is amber: much more red than blue.
  convert "$SCRATCH/park.png" -fx 'r - b > 0.35 ? 1 : 0' -format '%[fx:int(mean * 100)]' info:
}
[ "$(lit_share)" -lt 10 ] || fail "the park button is lit before any click"
xdotool mousemove $((px + 80)) $((py + 80)) click 1
for _ in $(seq 50); do grep -q 'event 0x401 id 771' "$SCRATCH/out" && break; sleep 0.1; done
grep -q 'event 0x401 id 771' "$SCRATCH/out" || fail "the button raised no event: $(cat "$SCRATCH/out")"
sleep 1.5
[ "$(lit_share)" -gt 30 ] || fail "the clicked button does not show its lit picture"

# Two notches of the wheel over the slider at (100, 175, 182, 12) move it up by two.
xdotool mousemove $((px + 150)) $((py + 181)) click 4 click 4
for _ in $(seq 50); do grep -q 'event 0x501 id 107' "$SCRATCH/out" && break; sleep 0.1; done
grep -q 'event 0x501 id 107' "$SCRATCH/out" || fail "the wheel did not move the slider"

# The edit box at (45, 200, 141, 19).
xdotool mousemove $((px + 100)) $((py + 209)) click 1
sleep 0.3
xdotool type --delay 30 'Fly me'
sleep 0.5
xdotool key BackSpace
sleep 0.3
# The first Esc leaves the field, the second ends the toy.
xdotool key Escape
sleep 0.3
kill -0 "$TOY" 2>/dev/null || fail "Esc in the edit box ended the toy"
xdotool key Escape
wait_for_exit "$TOY" 15 || fail "Esc did not end the toy"
grep -qx 'value: 52' "$SCRATCH/out" || fail "the slider holds $(sed -n 's/^value: //p' "$SCRATCH/out")"
grep -qx 'text: Fly m' "$SCRATCH/out" || fail "the edit box holds '$(sed -n 's/^text: //p' "$SCRATCH/out")'"
echo "dialog in the panel: ok"
