# Num Lock comes back off however the toy ends: on SIGHUP (a closed terminal), and after a
# kill -9, when the next run on the desktop switches it back at its own end.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
# Xvfb resets itself, Num Lock included, when its last client goes: keep one.
xev -root >/dev/null 2>&1 &
keeper=$!
trap 'kill $keeper 2>/dev/null; stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
[ "$(numlock_state)" = off ] || fail "Num Lock is on before the start"

start_toy
wait_for_window Kivo 20 >/dev/null || fail "no panel"
wait_for_numlock on || fail "Num Lock is not on while the toy runs"
kill -HUP "$TOY"
wait_for_exit "$TOY" 10 || fail "the toy did not end on SIGHUP"
[ "$EXIT_CODE" -lt 128 ] || fail "SIGHUP killed the toy (exit $EXIT_CODE)"
[ "$(numlock_state)" = off ] || fail "Num Lock stayed on after SIGHUP"

start_toy
wait_for_window Kivo 20 >/dev/null || fail "no panel"
wait_for_numlock on || fail "Num Lock is not on while the toy runs"
kill -KILL "$TOY"
wait "$TOY" 2>/dev/null || true
[ "$(numlock_state)" = on ] || fail "the keeper did not keep the server's state"
start_toy
wait_for_window Kivo 20 >/dev/null || fail "no panel after the kill -9"
kill -TERM "$TOY"
wait_for_exit "$TOY" 10 || fail "the toy did not end on SIGTERM"
[ "$(numlock_state)" = off ] || fail "the next run left on the Num Lock that the killed one switched on"

# A keymap whose Num Lock key locks no modifier: the press switches nothing on, and the
# lock file must not say it did, or a later run would switch off a Num Lock it never set.
xmodmap -e 'clear mod2'
start_toy
car=$(wait_for_window Tarsel 20) || fail "no car popup"
wait_for_car_placed
lock_file=${XDG_RUNTIME_DIR:-/tmp/zephra-$(id -u)}/-$DISPLAY
[ -f "$lock_file" ] || fail "no lock file $lock_file"
[ ! -s "$lock_file" ] || fail "the lock file records $(cat "$lock_file") for a Num Lock that did not go on"
kill -TERM "$TOY"
wait_for_exit "$TOY" 10 || fail "the toy did not end on SIGTERM"
echo "Num Lock after signals: ok"
