# The control panel in the running toy: its dashboard at start, a tab's page, take-off
# lighting the engine lamp once the engine runs and park putting it out, the links and the
# tell-a-friend request starting the desktop's opener (a stand-in on PATH that writes its
# arguments), typing and Tab in the request's fields, and the close button ending the toy
# with 0.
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
click() { xdotool mousemove $((px + $1)) $((py + $2)) click 1; sleep "${3:-0.8}"; }
opened() { cat "$SCRATCH/opened" 2>/dev/null || true; }

# The dashboard: tab 731 and park lit, take-off and the engine lamp dark, the picture
# of a finished board (nothing of the see-through white inside the frame).
shot dashboard
[ "$(lit dashboard 34 37 83 26)" -gt 30 ] || fail "tab 731 is not lit at start"
[ "$(lit dashboard 31 69 105 23)" -gt 30 ] || fail "park is not lit at start"
[ "$(lit dashboard 31 97 87 23)" -lt 10 ] || fail "take-off is lit at start"
dark_lamp=$(red dashboard 241 67 24 25)
holes=$(convert "$SCRATCH/dashboard.png" -crop 340x200+22+40 +repage -fx 'r > 0.99 && g > 0.99 && b > 0.99' \
  -format '%[fx:int(mean * 10000)]' info:)
[ "$holes" -lt 5 ] || fail "the dashboard shows the see-through key inside its frame ($holes per 10000)"

# Tab 732 shows page 2: its tab lit, the dashboard's put out, the attitude ball covered.
click 150 50
shot about
[ "$(lit about 117 37 66 26)" -gt 30 ] || fail "tab 732 is not lit on page 2"
[ "$(lit about 34 37 83 26)" -lt 10 ] || fail "tab 731 stays lit on page 2"
[ "$(lit about 31 69 105 23)" -lt 10 ] || fail "the dashboard's park button shows on page 2"
click 75 50

# Take-off: the engine lamp lights after the engine loop starts (3.7 s), park puts it out.
click 75 108 0.3
shot taking_off
[ "$(lit taking_off 31 97 87 23)" -gt 30 ] || fail "take-off is not lit after its click"
[ "$(red taking_off 241 67 24 25)" -le $((dark_lamp + 5)) ] || fail "the lamp lit before the engine runs"
sleep 5
shot flying
[ "$(red flying 241 67 24 25)" -gt $((dark_lamp + 15)) ] || fail "the engine lamp did not light"
click 83 80
shot parked
[ "$(red parked 241 67 24 25)" -le $((dark_lamp + 5)) ] || fail "park did not put the lamp out"
[ "$(lit parked 31 69 105 23)" -gt 30 ] || fail "park is not lit after its click"

# The links: each click starts the opener with its address.
click 311 240
click 96 240
click 260 238
click 140 93
[ "$(opened)" = "$(printf '%s|\n%s|\n%s|' "$ZEPHRA_SITE_ADDRESS" "$ZEPHRA_PARTNER_ADDRESS" "$ZEPHRA_SITE_ADDRESS")" ] ||
  fail "the links opened: $(opened)"
: >"$SCRATCH/opened"

# Tell-a-friend: typed into the first field, Tab walks on to the others; send opens the
# mailer with the four fields encoded and shows the dashboard again.
click 297 16
click 115 114
xdotool type --delay 40 'Ann & Bo'
for text in 'ann@x.example' 'Me Too' 'me+1@y.example'; do
  xdotool key Tab
  sleep 0.2
  xdotool type --delay 40 "$text"
done
sleep 0.5
click 195 207
[ "$(opened)" = "$ZEPHRA_MAILER_ADDRESS/emailer/auto_mail.php?to=ann%40x.example&friends_name=Ann%20%26%20Bo&your_name=Me%20Too&your_email=me%2B1%40y.example|" ] ||
  fail "the mail request opened: $(opened)"
shot sent
[ "$(lit sent 31 69 105 23)" -gt 30 ] || fail "send did not show the dashboard"

# Space on the dashboard is the keyboard table's again: take-off.
xdotool key space
sleep 0.5
shot space
[ "$(lit space 31 97 87 23)" -gt 30 ] || fail "Space after sending did not take off"

click 332 16 0
wait_for_exit "$TOY" 10 || fail "the close button did not end the toy"
[ "$EXIT_CODE" = 0 ] || fail "the toy ended with $EXIT_CODE"
echo "panel: ok"
