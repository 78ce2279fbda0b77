# The Wayland test tools on their own under a headless sway: the native window shows its
# colour where sway puts it, a virtual-pointer click lands on it at the right surface
# coordinates, a virtual-keyboard key reaches it as the right keysym with the modifiers
# its keymap gives, and a command the tools cannot carry out is refused.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
. "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
sway_enter_namespaces tools -- "$@"

start_sway 800x600 'for_window [app_id="zephra-wl-target"] move position 120 90'
as_user "$WAYLAND_TOOLS/zephra-wl-target" --size 300x200 --colour 20c040 >"$SCRATCH/target" 2>&1 &
wait_for_file_line "$SCRATCH/target" '^ready$' || fail "the target window did not map: $(cat "$SCRATCH/target")"
for _ in $(seq 50); do [ "$(window_rect zephra-wl-target)" = "120 90 300 200" ] && break; sleep 0.1; done
[ "$(window_rect zephra-wl-target)" = "120 90 300 200" ] \
  || fail "the target is at $(window_rect zephra-wl-target), not 300x200 at 120,90"
for _ in $(seq 50); do [ "$(pixel_colour 270 190)" = 20c040 ] && break; sleep 0.1; done
for point in "120 90" "419 289" "270 190"; do
  [ "$(pixel_colour $point)" = 20c040 ] || fail "the target's colour is not at $point: $(pixel_colour $point)"
done
[ "$(colour_box 20c040)" = "120 90 300 200" ] || fail "the target's colour covers $(colour_box 20c040), not 300x200 at 120,90"
[ -z "$(colour_box 123456)" ] || fail "a colour nowhere on the screen was found at $(colour_box 123456)"
[ "$(output_rect)" = "0 0 800 600" ] || fail "the output is $(output_rect), not 800x600 at 0,0"

# Absolute motion is in output units; relative motion adds to it; each button is its own.
start_pointer
pointer move-abs 150 100
pointer click left
pointer move-rel 40 25
pointer press right
pointer release right
pointer move-abs 419 289
pointer click middle
pointer scroll vertical 2
wait_for_file_line "$SCRATCH/target" '^scroll ' || fail "no scroll reached the target: $(cat "$SCRATCH/target")"
got=$(grep -E '^(press|release|scroll) ' "$SCRATCH/target")
expected="press left 30 10
release left 30 10
press right 70 35
release right 70 35
press middle 299 199
release middle 299 199
scroll vertical 30"
[ "$got" = "$expected" ] || fail "the target heard
$got
instead of
$expected"

# The pointer leaves for the empty desktop, and the window hears of it.
pointer move-abs 700 500
wait_for_file_line "$SCRATCH/target" '^leave$' || fail "the pointer's leaving was not heard: $(cat "$SCRATCH/target")"
[ "$(sway_tool_answer pointer move-abs 801 10)" = "error: outside the output of 800x600" ] \
  || fail "a move outside the output was not refused"

# Keys by keysym name: plain, a function key, a keypad digit on its shifted level, a
# capital through Shift held by the keyboard, and Shift_L itself.
start_keyboard
wait_for_file_line "$SCRATCH/target" '^focus$' 5 || fail "the target never got the keyboard: $(cat "$SCRATCH/target")"
keyboard key Escape
keyboard key F11
keyboard key a
keyboard key A
keyboard down Shift_L
keyboard key b
keyboard up Shift_L
keyboard key KP_8
keyboard key Caps_Lock
keyboard key c
keyboard key Caps_Lock
keyboard key space
wait_for_file_line "$SCRATCH/target" '^key up space ' || fail "the last key did not arrive: $(cat "$SCRATCH/target")"
got=$(grep '^key down ' "$SCRATCH/target" | cut -d' ' -f3-)
expected="Escape none
F11 none
a none
A Shift
Shift_L Shift
B Shift
KP_8 Mod2
Caps_Lock Lock
C Lock
Caps_Lock Lock
space none"
[ "$got" = "$expected" ] || fail "the target heard the keys
$got
instead of
$expected"
[ "$(sway_tool_answer keyboard key NoSuchKeysymAtAll)" = "error: no keysym is called NoSuchKeysymAtAll" ] \
  || fail "an unknown keysym was not refused"
[ "$(sway_tool_answer keyboard up a)" = "error: a is not down" ] || fail "releasing a key that is not down was not refused"
echo "wayland tools: ok"
