# The toy on a Wayland desktop through Xwayland, under a headless sway: both popups where
# the toy puts them, the keys after a click, the one-line notice, no Num Lock record for a
# Num Lock that did not go on, and Esc. The private sway of sway-lib.sh runs the toy as its
# test user, and its namespaces give the Xwayland display :0 without meeting the machine's
# other X servers.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
. "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
sway_enter_namespaces program xwayland -- "$@"
SWAY_XWAYLAND=1 start_sway 1024x768

# Xwayland takes only its user's clients: the helpers' X tools run as that user.
xwininfo() { as_user xwininfo "$@"; }
xdotool() { as_user xdotool "$@"; }
xset() { as_user xset "$@"; }
xdpyinfo() { as_user xdpyinfo "$@"; }

# A keymap whose Num Lock key locks no modifier: pressing it switches nothing on.
as_user xmodmap -e 'clear mod2'
cd "$PROGRAM_FOLDER"
as_user env ZEPHRA_BACKEND=x11 ./zephra >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
TOY=$!
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
wait_for_car_placed

for popup in "$panel" "$car"; do
  [ "$(window_field "$popup" 'Override Redirect State')" = yes ] || fail "popup $popup is left to the compositor"
done
[ "$(window_field "$panel" 'Absolute upper-left X'),$(window_field "$panel" 'Absolute upper-left Y')" = 50,50 ] \
  || fail "the panel is at $(window_field "$panel" 'Absolute upper-left X'),$(window_field "$panel" 'Absolute upper-left Y'), not 50,50"
[ "$(grep -c '^zephra: running through Xwayland: ' "$SCRATCH/stderr")" = 1 ] \
  || fail "the Xwayland notice is not there once: $(cat "$SCRATCH/stderr")"
[ "$(numlock_state)" = off ] || fail "Num Lock went on without a Num Lock modifier"
lock_file=$SWAY_RUNTIME/-:${DISPLAY#:}
[ -f "$lock_file" ] || fail "no single-instance lock file $lock_file"
[ ! -s "$lock_file" ] || fail "the lock file records $(cat "$lock_file") for a Num Lock that did not go on"

# The car follows a middle drag, as the compositor lets an override-redirect popup move.
as_user grim "$SCRATCH/parked.png"
read -r x y <<<"$(corner)"
read -r px py <<<"$(solid_point "$SCRATCH/parked.png" $((x + 192)) $((y + 192)))" || fail "no solid part of the car"
xdotool mousemove "$px" "$py" mousedown 2
for step in $(seq 10); do xdotool mousemove $((px + step * 15)) $((py + step * 10)); sleep 0.03; done
sleep 1
xdotool mouseup 2
sleep 1
read -r nx ny <<<"$(corner)"
[ $((nx - x)) -gt 120 ] && [ $((nx - x)) -lt 180 ] && [ $((ny - y)) -gt 70 ] && [ $((ny - y)) -lt 130 ] \
  || fail "the car popup went from $x,$y to $nx,$ny, not about 150,100 further"

# A click on the panel's title, no control, hands it the keys: F11, sent to whichever window
# has them, saves the picture.
xdotool mousemove 300 70 click 1
sleep 0.3
xdotool key F11 2>/dev/null  # it says the focus is PointerRoot, as the compositor left it
for _ in $(seq 100); do [ -f screen.bmp ] && break; sleep 0.1; done
[ -f screen.bmp ] || fail "F11 after a click on the panel did not reach it"

# Another X program's window, which the compositor makes the active one, takes the keys back.
as_user xev -name other >/dev/null 2>&1 &
other=$!
other_window=$(wait_for_window other) || fail "no window of the other program"
for _ in $(seq 50); do
  as_user xprop -root _NET_ACTIVE_WINDOW | grep -q "$(printf '0x%x' "$other_window")" && break
  sleep 0.1
done
as_user xprop -root _NET_ACTIVE_WINDOW | grep -q "$(printf '0x%x' "$other_window")" \
  || fail "sway did not make the other program's window active"
xdotool key Escape 2>/dev/null
sleep 1
kill -0 "$TOY" 2>/dev/null || fail "the toy kept the keys after another window became active"
kill "$other"

xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "xwayland: ok"
