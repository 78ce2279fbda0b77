# A "KIVO.xml" the toy could not read in full (larger than any of ours) or that is
# read-only stays byte for byte as it was after a run, and standard error says why.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
prepare_toy
export XDG_CONFIG_HOME=$SCRATCH/config
KIVO=$PROGRAM_FOLDER/KIVO.xml

run_and_quit() {
  : >"$SCRATCH/stderr"
  start_toy
  panel=$(wait_for_window Kivo) || fail "no panel popup"
  sleep 1
  xdotool key --window "$panel" Escape
  wait_for_exit "$TOY" 10 || fail "Esc did not end the toy"
}

printf '<?TZ_xml KIVO USER DATA version="0.5"?>\r\n<SCORE>7</SCORE>\r\n<CURRENT_CAR_TEXTURE>0</CURRENT_CAR_TEXTURE>\r\n<VOLUME_CONTROL>30</VOLUME_CONTROL>\r\n' >"$SCRATCH/user.xml"
chmod 444 "$SCRATCH/user.xml"
cp -p "$SCRATCH/user.xml" "$KIVO"
run_and_quit
cmp -s "$SCRATCH/user.xml" "$KIVO" || fail "the read-only file was written over"
[ "$(stat -c %a "$KIVO")" = 444 ] || fail "the read-only file's mode changed"
[ "$(grep -c 'KIVO.xml was not saved' "$SCRATCH/stderr")" = 1 ] || fail "no word of the read-only file"

rm -f "$KIVO"
cp "$SCRATCH/user.xml" "$KIVO"
chmod 644 "$KIVO"
truncate -s 17M "$KIVO"
sum=$(md5sum <"$KIVO")
run_and_quit
[ "$(md5sum <"$KIVO")" = "$sum" ] || fail "the oversized file was written over"
[ "$(grep -c 'KIVO.xml was not saved' "$SCRATCH/stderr")" = 1 ] || fail "no word of the oversized file"
[ ! -e "$XDG_CONFIG_HOME/Zephra/KIVO.xml" ] || fail "a copy went to the settings folder instead"
echo "user data kept: ok"
