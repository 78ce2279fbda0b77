# The toy's process on its Wayland backend, where no X display is: a message box (the car's
# model missing) shows through zenity and its OK ends the toy; a quit signal ends a running
# toy by its normal shutdown, which writes the settings, with exit code 0.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
. "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
sway_enter_namespaces program tools -- "$@"
command -v zenity >/dev/null || { echo "SKIP: no zenity" >&2; exit 77; }
# The namespace's own processes by their numbers here.
mount -t proc proc /proc

start_sway 1024x768
start_keyboard
cd "$PROGRAM_FOLDER"
app_ids() { swaymsg -t get_tree | jq -r '.. | objects | select(.app_id? != null) | .app_id'; }

mv zephra_6.X zephra_6.X.away
as_user ./zephra >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
TOY=$!
for _ in $(seq 100); do app_ids | grep -qx zenity && break; sleep 0.1; done
app_ids | grep -qx zenity || fail "no message box: $(cat "$SCRATCH/stderr")"
grep -q "Could not load .x file" "$SCRATCH/stderr" || fail "the message is not the model's: $(cat "$SCRATCH/stderr")"
kill -0 "$TOY" 2>/dev/null || fail "the toy did not wait for OK"
keyboard key Return
wait_for_exit "$TOY" 10 || fail "the toy did not end after OK"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
mv zephra_6.X.away zephra_6.X

rm -f KIVO.xml
as_user ./zephra >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
TOY=$!
for _ in $(seq 100); do grep -q . "$SCRATCH/stderr" && break; sleep 0.1; done
sleep 3
toy=$(pgrep -nx zephra) || fail "the toy is not running: $(cat "$SCRATCH/stderr")"
kill -TERM "$toy"
wait_for_exit "$TOY" 10 || fail "a quit signal did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after a quit signal: $(cat "$SCRATCH/stderr")"
[ -s KIVO.xml ] || fail "the settings were not written at the end"
echo "wayland process: ok"
