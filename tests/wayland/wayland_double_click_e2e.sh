# A double click on a wing of the parked car, on the Wayland backend under a headless
# sway, swings its parts: two clicks in quick succession come as a double click.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
. "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
sway_enter_namespaces program tools -- "$@"

point=$(cd "$PROGRAM_FOLDER" && "$ZEPHRA_PART_POINT" 1024 768 wing) || fail "no wing point"
read -r wx wy <<<"$point"
start_sway 1024x768
start_pointer
cd "$PROGRAM_FOLDER"
grey=$(pixel_colour 1000 700)
as_user ./zephra >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
TOY=$!
# Stop the turntable at once: a press held at rest turns the car by nothing and ends the
# turntable, so the car keeps its modelled attitude.
for _ in $(seq 200); do [ "$(pixel_colour 512 443)" != "$grey" ] && break; sleep 0.02; done
pointer move-abs 512 443
pointer press left
pointer sleep 100
pointer release left
sleep 1
shot() { grim_region 320 251 384 384 "$SCRATCH/$1.png"; }
pointer move-abs "$wx" "$wy"
shot before
pointer click left
pointer sleep 120
pointer click left
sleep 1.5
shot after
changed=$(differing_pixels before after)
[ "$changed" -gt 300 ] || fail "the double click on the wing moved nothing ($changed pixels changed)"
kill -TERM "$TOY"
echo "wayland double click: ok"
