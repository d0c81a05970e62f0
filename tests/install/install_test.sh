#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR PREFIX
set -euo pipefail
CMAKE=$1 BUILD=$2 PREFIX=$3
rm -rf "$PREFIX"
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
[[ -x $PREFIX/bin/vostrel ]] || fail "no executable bin/vostrel"
desktop=$PREFIX/share/applications/vostrel.desktop
[[ -f $desktop ]] || fail "no desktop entry"
grep -qx 'Type=Application' "$desktop" || fail "desktop entry without Type=Application"
grep -qx 'Exec=vostrel' "$desktop" || fail "desktop entry does not run vostrel"
grep -qx 'Icon=vostrel' "$desktop" || fail "desktop entry names another icon"
grep -q '^Categories=.*Game;' "$desktop" || fail "desktop entry is not in the Games menu"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
for size in 32 64 128; do
  png=$PREFIX/share/icons/hicolor/${size}x${size}/apps/vostrel.png
  [[ -f $png ]] || fail "no ${size}x${size} icon"
  # PNG signature, then the IHDR width and height.
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is no PNG"
  w=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [[ $w == "$size" && $h == "$size" ]] || fail "$png is ${w}x${h}, not ${size}x${size}"
done
echo "install test passed"
