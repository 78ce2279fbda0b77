# scripts/package makes a package that lintian, appstreamcli and desktop-file-validate find
# clean, with the program folder, its launcher, the entry, the icons and the documents.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
make_scratch
deb=$("$ZEPHRA_SOURCE_DIR/scripts/package" --no-build --stage "$ZEPHRA_STAGE_DIR" --out "$SCRATCH")
[ "$(basename "$deb")" = "zephra_${EXPECTED_VERSION}-1_$(dpkg --print-architecture).deb" ] || fail "named $deb"
lintian --fail-on error,warning "$deb" >"$SCRATCH/lintian" 2>&1 || fail "lintian: $(cat "$SCRATCH/lintian")"
grep -q '^[EW]:' "$SCRATCH/lintian" && fail "lintian: $(cat "$SCRATCH/lintian")"
mkdir "$SCRATCH/root"
dpkg-deb -x "$deb" "$SCRATCH/root"
r=$SCRATCH/root
appstreamcli validate --pedantic --no-net "$r/usr/share/metainfo/example.pomly.zephra.metainfo.xml" \
  >"$SCRATCH/appstream" 2>&1 || fail "appstreamcli: $(cat "$SCRATCH/appstream")"
grep -q '^[EW]:' "$SCRATCH/appstream" && fail "appstreamcli: $(cat "$SCRATCH/appstream")"
desktop-file-validate "$r/usr/share/applications/zephra.desktop" || fail "the menu entry is not valid"
for f in usr/games/zephra usr/lib/games/zephra/zephra usr/lib/games/zephra/zephra_6.X usr/lib/games/zephra/icons/zephra-16.png \
  usr/share/icons/hicolor/256x256/apps/zephra.png usr/share/icons/hicolor/scalable/apps/zephra.svg \
  usr/share/man/man6/zephra.6.gz usr/share/doc/zephra/copyright usr/share/doc/zephra/changelog.Debian.gz; do
  [ -f "$r/$f" ] || fail "the package lacks /$f"
done
[ ! -e "$r/usr/lib/games/zephra/zephra-uninstall" ] || fail "the package carries the uninstaller"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section)"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "no library dependencies: $(dpkg-deb -f "$deb" Depends)"
[ -z "$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')" ] || fail "files not owned by root"
echo "package: ok"
