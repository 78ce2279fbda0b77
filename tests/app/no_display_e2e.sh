# Without a display the toy says so on standard error and ends with a failure code.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
make_scratch
cd "$SCRATCH"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY "$ZEPHRA_STAGE_DIR/zephra" 2>"$SCRATCH/stderr"
code=$?
set -e
[ "$code" -ne 0 ] || fail "exit code 0 without a display"
[ "$code" -lt 128 ] || fail "the toy died of signal $((code - 128))"
grep -qi display "$SCRATCH/stderr" || fail "no message about the display: $(cat "$SCRATCH/stderr")"
echo "no display: ok"
