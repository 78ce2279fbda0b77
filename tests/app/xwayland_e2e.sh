# The toy on a Wayland desktop through Xwayland, under a headless sway: both popups where
# the toy puts them, the keys after a click, the one-line notice, no Num Lock record for a
# Num Lock that did not go on, and Esc. sway refuses root, so the toy runs as a test user;
# private mount, network and process namespaces give its Xwayland display :0 without
# meeting the machine's other X servers, and end everything with the test.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
USER_NAME=zephra-wayland

if [ "${1:-}" != inside ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v sway >/dev/null || ! command -v grim >/dev/null \
     || ! command -v Xwayland >/dev/null; then
    echo "SKIP: the Xwayland test needs root, sway, grim and Xwayland" >&2
    exit 77
  fi
  id "$USER_NAME" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$USER_NAME"
  # The test's own /tmp hides the machine's, where the build may be: the programs go along
  # in a folder outside it.
  ZEPHRA_WAYLAND_STAGE=$(mktemp -d /var/tmp/zephra-wayland-stage.XXXXXX)
  trap 'rm -rf "$ZEPHRA_WAYLAND_STAGE"' EXIT
  cp -r "$ZEPHRA_STAGE_DIR/." "$ZEPHRA_WAYLAND_STAGE/"
  export ZEPHRA_WAYLAND_STAGE
  unshare --mount --net --pid --fork bash "${BASH_SOURCE[0]}" inside
  exit
fi

# A /tmp of the test's own: Xwayland's display lock and socket go there, and all of it
# goes with the namespace.
mount -t tmpfs -o mode=1777 none /tmp
SCRATCH=$(mktemp -d /tmp/zephra-wayland.XXXXXX)
RUN=$SCRATCH/run
SWAY=
trap 'if [ -n "$SWAY" ]; then kill "$SWAY" 2>/dev/null; wait "$SWAY" 2>/dev/null || true; fi; rm -rf "$SCRATCH"' EXIT
PROGRAM_FOLDER=$SCRATCH/program
mkdir -p "$PROGRAM_FOLDER" "$SCRATCH/home" "$RUN"
cp -r "$ZEPHRA_WAYLAND_STAGE/." "$PROGRAM_FOLDER/"
cat >"$SCRATCH/sway.conf" <<CONF
xwayland force
output HEADLESS-1 resolution 1024x768
exec sh -c 'echo "\$DISPLAY \$WAYLAND_DISPLAY" >$SCRATCH/displays'
CONF
chown -R "$USER_NAME:" "$SCRATCH"
chmod 0700 "$RUN"

as_user() {
  setpriv --reuid="$USER_NAME" --regid="$USER_NAME" --clear-groups env -i PATH=/usr/bin:/bin \
    HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$RUN" LP_NUM_THREADS="${LP_NUM_THREADS:-0}" \
    ${DISPLAY:+DISPLAY=$DISPLAY} ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} "$@"
}
# Xwayland takes only its user's clients: the helpers' X tools run as that user.
xwininfo() { as_user xwininfo "$@"; }
xdotool() { as_user xdotool "$@"; }
xset() { as_user xset "$@"; }
xdpyinfo() { as_user xdpyinfo "$@"; }

unset DISPLAY WAYLAND_DISPLAY
as_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$SCRATCH/sway.conf" >"$SCRATCH/sway.log" 2>&1 &
SWAY=$!
for _ in $(seq 100); do [ -s "$SCRATCH/displays" ] && break; sleep 0.1; done
read -r DISPLAY WAYLAND_DISPLAY <"$SCRATCH/displays" || fail "sway started no Xwayland: $(tail -5 "$SCRATCH/sway.log")"
export DISPLAY WAYLAND_DISPLAY
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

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
lock_file=$RUN/-:${DISPLAY#:}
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
