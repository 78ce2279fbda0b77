# The committed icons are what make_icons draws today: a change of the car or of the
# generator shows here until the icons are made again (make_icons <repo>/desktop/icons).
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
make_scratch
start_private_xvfb 1024x768x24
LP_NUM_THREADS=0 "$MAKE_ICONS" "$SCRATCH/icons" >/dev/null
committed=$ZEPHRA_SOURCE_DIR/desktop/icons
for size in 16 24 32 48 64 128 256; do
  file=hicolor/${size}x$size/apps/zephra.png
  [ "$(identify -format '%wx%h %[channels]' "$committed/$file")" = "${size}x$size srgba" ] ||
    fail "$file is not a ${size}-pixel picture with alpha: $(identify "$committed/$file")"
  differing=$(compare -metric AE "$committed/$file" "$SCRATCH/icons/$file" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$file differs from a fresh run in $differing pixels"
done
cmp -s "$committed/hicolor/scalable/apps/zephra.svg" "$SCRATCH/icons/hicolor/scalable/apps/zephra.svg" ||
  fail "the scalable icon differs from a fresh run"
[ -z "$(cd "$committed" && find . -type f | grep -v '^./hicolor/\(scalable\|[0-9]*x[0-9]*\)/apps/zephra\.\(png\|svg\)$')" ] ||
  fail "stray files in desktop/icons"
echo "icons: ok"
