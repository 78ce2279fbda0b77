# The two popups and the class a desktop knows them by, the hidden device window, F11's
# screenshot and its printed path, Esc and the Num Lock rule.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
[ "$(numlock_state)" = off ] || fail "Num Lock should be off on a new Xvfb"

start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
device=$(wait_for_window "Pomly Tarsel Viewer") || fail "no device window"

for _ in $(seq 50); do [ "$(window_field "$panel" Height)" = 256 ] && break; sleep 0.1; done
[ "$(window_field "$panel" Width)x$(window_field "$panel" Height)" = 384x256 ] || fail "panel is not 384 x 256"
[ "$(window_field "$car" Width)x$(window_field "$car" Height)" = 384x384 ] || fail "car popup is not 384 x 384"
[ "$(window_field "$panel" 'Map State')" = IsViewable ] || fail "panel is not shown"
[ "$(window_field "$car" 'Map State')" = IsViewable ] || fail "car popup is not shown"
[ "$(window_field "$device" 'Map State')" = IsUnMapped ] || fail "the device window was mapped"
[ "$(window_field "$panel" 'Absolute upper-left X'),$(window_field "$panel" 'Absolute upper-left Y')" = "50,50" ] \
  || fail "panel is not at (50, 50)"
# A window manager that starts later finds both on every workspace.
for popup in "$panel" "$car"; do
  xprop -id "$popup" _NET_WM_STATE | grep -q _NET_WM_STATE_STICKY || fail "popup $popup is not sticky"
  [ "$(xprop -id "$popup" _NET_WM_DESKTOP | awk '{ print $3 }')" = 4294967295 ] || fail "popup $popup is not on every desktop"
  # The class a desktop matches to the menu entry's StartupWMClass.
  [ "$(xprop -id "$popup" WM_CLASS)" = 'WM_CLASS(STRING) = "zephra", "Zephra"' ] \
    || fail "popup $popup has the class $(xprop -id "$popup" WM_CLASS)"
done
# Num Lock goes on once the models are loaded, the last step before the loop.
wait_for_numlock on || fail "Num Lock is not on while the toy runs"

xdotool key --window "$panel" F11
for _ in $(seq 150); do [ -f screen.bmp ] && break; sleep 0.1; done
[ -f screen.bmp ] || fail "F11 wrote no screen.bmp"
sleep 0.2
[ "$(stat -c %s screen.bmp)" = 442422 ] || fail "screen.bmp is $(stat -c %s screen.bmp) bytes"
[ "$(head -c 2 screen.bmp)" = BM ] || fail "screen.bmp is not a bitmap"
[ "$(od -An -tu2 -j28 -N2 screen.bmp | tr -d ' ')" = 24 ] || fail "screen.bmp is not 24-bit"
[ "$(od -An -tu4 -j18 -N8 screen.bmp | tr -s ' ')" = " 384 384" ] || fail "screen.bmp is not 384 x 384"
grep -qxF "Saved the car's picture as $PROGRAM_FOLDER/screen.bmp" "$SCRATCH/stdout" \
  || fail "F11 did not print the picture's path: $(cat "$SCRATCH/stdout")"

! grep -q Xwayland "$SCRATCH/stderr" || fail "a plain X server got the Xwayland notice"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE, stderr: $(cat "$SCRATCH/stderr")"
[ "$(numlock_state)" = off ] || fail "Num Lock was left on"
echo "popups: ok"
