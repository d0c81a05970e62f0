#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR PREFIX [BINDIR]   (BINDIR: where the programs go, bin unless set)
set -euo pipefail
CMAKE=$1 BUILD=$2 PREFIX=$3 BINDIR=${4:-bin}
rm -rf "$PREFIX"
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
[[ -x $PREFIX/$BINDIR/vostrel ]] || fail "no executable $BINDIR/vostrel"
[[ -x $PREFIX/$BINDIR/vostrel-launcher ]] || fail "no executable $BINDIR/vostrel-launcher"
desktop=$PREFIX/share/applications/vostrel.desktop
[[ -f $desktop ]] || fail "no desktop entry"
grep -qx 'Type=Application' "$desktop" || fail "desktop entry without Type=Application"
grep -qx 'Exec=vostrel-launcher' "$desktop" || fail "desktop entry does not run the launcher"
grep -qx 'Icon=vostrel' "$desktop" || fail "desktop entry names another icon"
grep -q '^Categories=.*Game;' "$desktop" || fail "desktop entry is not in the Games menu"
desktop-file-validate "$desktop"
metainfo=$PREFIX/share/metainfo/io.github.vostrel.VostrelII.metainfo.xml
[[ -f $metainfo ]] || fail "no AppStream metainfo"
grep -q '<launchable type="desktop-id">vostrel.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch the desktop entry"
for size in 32 48 64 128 256; do
  png=$PREFIX/share/icons/hicolor/${size}x${size}/apps/vostrel.png
  [[ -f $png ]] || fail "no ${size}x${size} icon"
  # PNG signature, then the IHDR width and height.
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is no PNG"
  w=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [[ $w == "$size" && $h == "$size" ]] || fail "$png is ${w}x${h}, not ${size}x${size}"
  # Compressed: well under the three bytes a pixel that the raw rows take.
  (($(stat -c %s "$png") * 4 < size * size * 3)) || fail "$png is not compressed"
  # See-through around the ship: a transparent corner, an opaque hull (a third of the way up
  # the middle), and only whole or no cover, as an enlarged pixel picture has.
  alpha() { convert "$png" -format "%[fx:int(255*p{$1,$2}.a)]" info:; }
  [[ $(alpha 0 0) == 0 ]] || fail "$png: the corner is not transparent"
  [[ $(alpha $((size / 2)) $((size * 2 / 3))) == 255 ]] || fail "$png: the ship is not opaque"
  [[ $(convert "$png" -alpha extract -format %k info:) == 2 ]] || fail "$png: partly transparent pixels"
done
# The 48-pixel icon is its own drawing enlarged twice, never the 32-pixel one by one and a half:
# every 2 x 2 block is one colour.
[[ $(convert "$PREFIX/share/icons/hicolor/48x48/apps/vostrel.png" -sample 24x24 -sample 48x48 png:- |
  compare -metric AE - "$PREFIX/share/icons/hicolor/48x48/apps/vostrel.png" null: 2>&1) == 0 ]] ||
  fail "the 48-pixel icon is not whole 2 x 2 pixels"
man=$PREFIX/share/man/man6
[[ -f $man/vostrel.6.gz ]] || fail "no man page"
[[ $(readlink "$man/vostrel-launcher.6.gz") == vostrel.6.gz ]] || fail "no man page for the launcher"
for doc in README.md LICENSE; do
  [[ -f $PREFIX/share/doc/vostrel/$doc ]] || fail "no $doc in share/doc/vostrel"
done
grep -q '^MIT License' "$PREFIX/share/doc/vostrel/LICENSE" || fail "LICENSE is not the MIT licence"
# The README's links (docs/, its pictures, the benchmarks' figures) reach installed files.
python3 "$(dirname "$0")/../support/md_links.py" "$PREFIX/share/doc/vostrel" ||
  fail "the installed manual has links to files it lacks"
echo "install test passed"
