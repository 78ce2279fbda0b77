# Installs the package, starts the toy from /usr/games/zephra under Xvfb (its settings go to
# the user's configuration folder), and removes and purges it again: nothing of the package
# stays, the user's settings do. It changes the machine, so it runs only as root where CI is
# set (a throwaway machine).
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
if [ "$(id -u)" != 0 ] || [ "${CI:-}" != true ]; then
  echo "package install: skipped, it needs root on a throwaway machine (CI=true)"
  exit 77
fi
make_scratch
deb=$("$ZEPHRA_SOURCE_DIR/scripts/package" --no-build --stage "$ZEPHRA_STAGE_DIR" --out "$SCRATCH")
dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' | grep -v '/$' >"$SCRATCH/files"
trap 'dpkg -P zephra >/dev/null 2>&1 || true; stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
dpkg -i "$deb" >"$SCRATCH/dpkg" 2>&1 || fail "dpkg -i: $(cat "$SCRATCH/dpkg")"
[ "$(/usr/games/zephra --version)" = "zephra $EXPECTED_VERSION" ] || fail "--version: $(/usr/games/zephra --version)"

start_private_xvfb 1024x768x24
# An ordinary user, who cannot write the program folder.
export HOME=$SCRATCH/home XDG_CONFIG_HOME=$SCRATCH/home/config
mkdir -p "$HOME"
chown nobody "$HOME"
chmod 755 "$SCRATCH"
cd "$HOME"
setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/games/zephra >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
TOY=$!
panel=$(wait_for_window Kivo) || fail "no panel popup from the installed toy"
wait_for_window Tarsel >/dev/null || fail "no car popup from the installed toy"
sleep 1
xdotool key --window "$panel" Escape
wait_for_exit "$TOY" 10 || fail "Esc did not end the installed toy"
[ "$EXIT_CODE" = 0 ] || fail "the installed toy ended with $EXIT_CODE"
[ -f "$XDG_CONFIG_HOME/Zephra/KIVO.xml" ] || fail "no settings in the configuration folder"
[ ! -e /usr/lib/games/zephra/KIVO.xml ] || fail "settings written into the program folder"

dpkg -r zephra >/dev/null
dpkg -P zephra >/dev/null
while read -r f; do [ ! -e "$f" ] || fail "left after the removal: $f"; done <"$SCRATCH/files"
[ ! -e /usr/lib/games/zephra ] || fail "the program folder stayed"
[ -f "$XDG_CONFIG_HOME/Zephra/KIVO.xml" ] || fail "the removal took the user's settings"
echo "package install: ok"
