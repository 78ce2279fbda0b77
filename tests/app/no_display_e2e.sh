# Without a display the toy says so on standard error and ends with a failure code; asked
# for a backend it cannot have, or one that does not exist, it says that first.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
make_scratch
cd "$SCRATCH"
# Each case: the environment, then a pattern that must be in standard error.
cases=(
  "ZEPHRA_BACKEND=|display"
  "ZEPHRA_BACKEND=wayland WAYLAND_DISPLAY=wayland-nowhere|ZEPHRA_BACKEND=wayland, but no compositor"
  "ZEPHRA_BACKEND=beos|ZEPHRA_BACKEND=beos is neither"
)
for entry in "${cases[@]}"; do
  settings=${entry%%|*} expected=${entry#*|}
  set +e
  # shellcheck disable=SC2086  # the settings are words of env
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$SCRATCH" $settings "$ZEPHRA_STAGE_DIR/zephra" 2>"$SCRATCH/stderr"
  code=$?
  set -e
  [ "$code" -ne 0 ] || fail "exit code 0 without a display ($settings)"
  [ "$code" -lt 128 ] || fail "the toy died of signal $((code - 128)) ($settings)"
  grep -qi display "$SCRATCH/stderr" || fail "no message about the display ($settings): $(cat "$SCRATCH/stderr")"
  grep -q "$expected" "$SCRATCH/stderr" || fail "no '$expected' ($settings): $(cat "$SCRATCH/stderr")"
done
echo "no display: ok"
