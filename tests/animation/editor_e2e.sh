# The animation editor end to end: F9 opens it and the panel grows to 512 wide; a pose
# slider turns a door of the car; a new pose is saved through zenity's dialog to a ".xml"
# and a ".ptz" file, both load back; a save into /proc shows a message box; a played
# animation moves the car; leaving the editor gives the panel its 384 pixels again.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
command -v zenity >/dev/null || fail "zenity is missing (scripts/deps test installs it)"
prepare_toy
# No session bus: the file dialogs come from zenity, as on a desktop without a portal.
unset DBUS_SESSION_BUS_ADDRESS
export DBUS_SESSION_BUS_ADDRESS=disabled:
start_toy
panel=$(wait_for_window Kivo) || fail "no panel popup"
car=$(wait_for_window Tarsel) || fail "no car popup"
sleep 2

width_becomes() {
  for _ in $(seq 50); do
    [ "$(window_field "$panel" Width)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
px=$(window_field "$panel" 'Absolute upper-left X')
py=$(window_field "$panel" 'Absolute upper-left Y')
# Clicks and drags at dialog pixels of the panel.
at() { xdotool mousemove $((px + $1)) $((py + $2)); }
click() { at "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.4; }
car_shot() { import -window "$car" "$SCRATCH/$1.png"; }
differs() { [ "$(compare -metric AE "$SCRATCH/$1.png" "$SCRATCH/$2.png" null: 2>&1 || true)" -gt 50 ]; }

[ "$(window_field "$panel" Width)" = 384 ] || fail "the panel does not start 384 wide"
at 200 150
xdotool key F9
width_becomes 512 || fail "the editor did not widen the panel: $(window_field "$panel" Width)"

click 460 12  # to the pose editor
car_shot before
# The yaw slider of the left door (bone 1): from its middle to its left end.
at 316 60
xdotool mousedown 1; sleep 0.2
for x in 300 280 265 256; do at "$x" 60; sleep 0.1; done
xdotool mouseup 1; sleep 0.8
car_shot slid
differs before slid || fail "the pose slider does not turn the car's door"

# Answers the file dialog: a save dialog gets the name typed into its name field; an open
# dialog is confirmed as it comes, with the file last chosen already selected (typing into
# its location field races the field's completion).
answer_dialog() {
  local title=$1 name=${2:-} dialog dx dy
  dialog=$(wait_for_window "$title" 30) || fail "no dialog '$title'"
  sleep 1.5
  dx=$(window_field "$dialog" 'Absolute upper-left X')
  dy=$(window_field "$dialog" 'Absolute upper-left Y')
  # As a window manager does with a new dialog: it gets the keys.
  xdotool mousemove $((dx + 300)) $((dy + 300))
  xdotool windowfocus "$dialog" 2>/dev/null || true
  sleep 0.3
  if [ -n "$name" ]; then
    xdotool key ctrl+a
    xdotool type --delay 20 "$name"
    sleep 0.5
  fi
  xdotool key Return
  for _ in $(seq 100); do
    xwininfo -root -tree | grep -qF "\"$title\":" || return 0
    sleep 0.1
  done
  fail "the dialog '$title' stays"
}
# The files go to the toy's working folder, where the dialogs start.
save_as() {
  click 37 12  # the toy waits in the dialog until it is answered
  answer_dialog "Save Pomly Tarsel Animation File" "$1"
  for _ in $(seq 50); do [ -s "$PROGRAM_FOLDER/$1" ] && break; sleep 0.1; done
  [ -s "$PROGRAM_FOLDER/$1" ] || fail "nothing saved to $1"
  at 256 150
}
load_last() {
  click 12 12
  answer_dialog "Load Pomly Tarsel Animation File"
  sleep 0.5
  at 256 150
}
add_pose() {
  click 256 11
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
  click 340 12
}

add_pose WAVE
save_as poses.xml
grep -q '<pose_name>WAVE</pose_name>' poses.xml || fail "the new pose is not in the markup file"
save_as poses.ptz
[ $(( $(stat -c %s poses.ptz) % 4 )) = 0 ] || fail "the packed file is not whole"
grep -qa 'W.A.V.E' poses.ptz || fail "the new pose is not in the packed file"

# A pose the files do not hold goes when a file is loaded: first the packed file, then
# the markup file saved from what it gave.
add_pose EXTRA
load_last
save_as back_ptz.xml
grep -q '<pose_name>WAVE</pose_name>' back_ptz.xml || fail "loading the .ptz file lost the pose"
! grep -q 'EXTRA' back_ptz.xml || fail "loading the .ptz file kept a pose it does not hold"
add_pose OTHER
load_last
save_as back_xml.xml
grep -q '<pose_name>WAVE</pose_name>' back_xml.xml || fail "loading the .xml file lost the pose"
! grep -q 'OTHER' back_xml.xml || fail "loading the .xml file kept a pose it does not hold"
cmp -s back_ptz.xml back_xml.xml || fail "a markup file does not load back as it was saved"

# A save that cannot be written says so in a box, above the panel; after OK the editor
# goes on.
click 37 12
answer_dialog "Save Pomly Tarsel Animation File" /proc/zephra_editor.xml
box=$(wait_for_window "Animation editor" 20) || fail "no message box for a failed save"
grep -q "could not be saved:" "$SCRATCH/stderr" || fail "the box does not say the save failed"
sleep 0.3
xdotool key --window "$box" Return
for _ in $(seq 50); do
  xwininfo -root -tree | grep -qF '"Animation editor":' || break
  sleep 0.1
done
! xwininfo -root -tree | grep -qF '"Animation editor":' || fail "the box stays after OK"
at 256 150

# Choose the second animation of the list with the keys and play it: the car moves.
click 460 12  # to the animation editor
click 137 32  # opens the animation list
xdotool key Down Return
sleep 0.3
click 334 20  # play
car_shot play1
sleep 0.7
car_shot play2
sleep 0.7
car_shot play3
differs play1 play2 || differs play2 play3 || fail "the played animation does not move the car"

click 17 242  # leave the editor
width_becomes 384 || fail "the panel stays $(window_field "$panel" Width) wide after the editor"
at 200 150
xdotool key Escape
wait_for_exit "$TOY" 15 || fail "Esc did not end the toy"
echo "animation editor: ok"
