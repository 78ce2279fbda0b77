# Under a window manager the toy's popups, placed every frame, never take the keyboard
# focus from the window the user is working in.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
xmessage -geometry 300x100+600+500 "the user's window" &
user=$!
trap 'kill $user $wm 2>/dev/null || true; stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
user_window=$(wait_for_window xmessage) || fail "no user window"
xdotool windowactivate --sync "$user_window"
[ "$(xdotool getwindowfocus getwindowname)" = xmessage ] || fail "the user's window did not get the focus"

start_toy
car=$(wait_for_window Tarsel) || fail "no car popup"
for _ in $(seq 100); do [ "$(window_field "$car" 'Map State')" = IsViewable ] && break; sleep 0.1; done
sleep 2  # many frames place both popups
[ "$(xdotool getwindowfocus getwindowname)" = xmessage ] || fail "the toy took the focus"
kill -TERM "$TOY"
wait_for_exit "$TOY" 10 || fail "the toy did not end on SIGTERM"
echo "focus: ok"
