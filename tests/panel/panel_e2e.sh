# The control panel in the running toy: its dashboard at start, a tab lit under the mouse,
# a tab's page, take-off lighting the engine lamp once the engine runs and park putting it
# out, the links and the tell-a-friend request starting the desktop's opener (a stand-in on
# PATH that writes its arguments), typing and Tab in the request's fields, and the close
# button ending the toy with 0.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
mkdir -p "$SCRATCH/bin"
printf '#!/bin/sh\nprintf "%%s|" "$@" >> "%s"\necho >> "%s"\n' "$SCRATCH/opened" "$SCRATCH/opened" \
  >"$SCRATCH/bin/xdg-open"
chmod +x "$SCRATCH/bin/xdg-open"
export PATH=$SCRATCH/bin:$PATH
use_wave_capture
start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
until xwininfo -root -tree | grep '"Kivo":' | grep -qF -- '384x256+'; do sleep 0.05; done
sleep 1.5
px=$(window_field "$panel" 'Absolute upper-left X')
py=$(window_field "$panel" 'Absolute upper-left Y')

shot() { import -window root -crop "384x256+$px+$py" +repage "$SCRATCH/$1.png"; }
# lit IMAGE X Y W H: the share (in %) of the panel's rectangle shown in the lit amber.
lit() {
  convert "$SCRATCH/$1.png" -crop "$4x$5+$2+$3" +repage -fx 'r - b > 0.35 ? 1 : 0' \
    -format '%[fx:int(mean * 100)]' info:
}
# red IMAGE X Y W H: the mean red of a rectangle, in %.
red() { convert "$SCRATCH/$1.png" -crop "$4x$5+$2+$3" +repage -format '%[fx:int(mean.r * 100)]' info:; }
# The checks below look at a fresh picture of the panel, "now".
is_lit() { [ "$(lit now "$@")" -gt 30 ]; }
is_dark() { [ "$(lit now "$@")" -lt 10 ]; }
lamp_lit() { [ "$(red now 241 67 24 25)" -gt $((dark_lamp + 15)) ]; }
lamp_dark() { [ "$(red now 241 67 24 25)" -le $((dark_lamp + 5)) ]; }
# within SECONDS CHECK...: true once the check holds on a fresh picture; a loaded machine
# draws slowly, and colours blend over the frames' time.
within() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do
    shot now
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
click() { xdotool mousemove $((px + $1)) $((py + $2)) click 1; sleep 0.3; }
opened() { cat "$SCRATCH/opened" 2>/dev/null || true; }
# opens_within SECONDS TEXT: true once the opener's record reads the text.
opens_within() {
  for _ in $(seq $(($1 * 5))); do
    [ "$(opened)" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

# The dashboard: tab 731 and park lit, take-off and the engine lamp dark, the picture
# of a finished board (nothing of the see-through white inside the frame).
shot now
is_lit 34 37 83 26 || fail "tab 731 is not lit at start"
is_lit 31 69 105 23 || fail "park is not lit at start"
is_dark 31 97 87 23 || fail "take-off is lit at start"
dark_lamp=$(red now 241 67 24 25)
holes=$(convert "$SCRATCH/now.png" -crop 340x200+22+40 +repage -fx 'r > 0.99 && g > 0.99 && b > 0.99' \
  -format '%[fx:int(mean * 10000)]' info:)
[ "$holes" -lt 5 ] || fail "the dashboard shows the see-through key inside its frame ($holes per 10000)"

# An unlit tab lights under the mouse and goes out when it leaves.
xdotool mousemove $((px + 150)) $((py + 50))
within 5 is_lit 117 37 66 26 || fail "tab 732 does not light under the mouse"
xdotool mousemove $((px + 225)) $((py + 50))
within 5 is_dark 117 37 66 26 || fail "tab 732 stays lit after the mouse left it"

# Tab 732 shows page 2: its tab lit, the dashboard's put out, the attitude ball covered.
click 150 50
within 5 is_dark 34 37 83 26 || fail "tab 731 stays lit on page 2"
is_lit 117 37 66 26 || fail "tab 732 is not lit on page 2"
is_dark 31 69 105 23 || fail "the dashboard's park button shows on page 2"
click 75 50
within 5 is_lit 31 69 105 23 || fail "tab 731 does not show the dashboard again"

# Take-off: the engine lamp lights after the engine loop starts (3.7 s), park puts it out.
click 75 108
within 5 is_lit 31 97 87 23 || fail "take-off is not lit after its click"
lamp_dark || fail "the lamp lit before the engine runs"
within 20 lamp_lit || fail "the engine lamp did not light"
click 83 80
within 5 lamp_dark || fail "park did not put the lamp out"
is_lit 31 69 105 23 || fail "park is not lit after its click"

# The links: each click starts the opener with its address.
click 311 240
click 96 240
click 260 238
click 140 93
opens_within 10 "$(printf '%s|\n%s|\n%s|' "$ZEPHRA_SITE_ADDRESS" "$ZEPHRA_PARTNER_ADDRESS" "$ZEPHRA_SITE_ADDRESS")" ||
  fail "the links opened: $(opened)"
: >"$SCRATCH/opened"

# Tell-a-friend: typed into the first field, Tab walks on to the others; send opens the
# mailer with the four fields encoded and shows the dashboard again.
click 297 16
click 115 114
xdotool type --delay 40 'Ann & Bo'
for text in 'ann@x.example' 'Me Too' 'me+1@y.example'; do
  xdotool key Tab
  xdotool type --delay 40 "$text"
done
click 195 207
opens_within 10 "$ZEPHRA_MAILER_ADDRESS/emailer/auto_mail.php?to=ann%40x.example&friends_name=Ann%20%26%20Bo&your_name=Me%20Too&your_email=me%2B1%40y.example|" ||
  fail "the mail request opened: $(opened)"
within 5 is_lit 31 69 105 23 || fail "send did not show the dashboard"

# Space on the dashboard is the keyboard table's again: take-off.
xdotool key space
within 5 is_lit 31 97 87 23 || fail "Space after sending did not take off"

xdotool mousemove $((px + 332)) $((py + 16)) click 1
wait_for_exit "$TOY" 10 || fail "the close button did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "the toy ended with $EXIT_CODE"
echo "panel: ok"
