#!/usr/bin/env bash
# Builds the Debian package and the tarball from a game-only build (build-deb/, the game in
# /usr/games as Debian keeps games), lists the package and checks it as a distribution would:
# desktop-file-validate, appstreamcli validate, man and lintian (no errors).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-deb}
for tool in dpkg-deb desktop-file-validate appstreamcli man lintian; do
  command -v "$tool" >/dev/null || { echo "scripts/package.sh needs $tool (scripts/deps.sh test)"; exit 1; }
done

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_BINDIR=games \
  -DVOSTREL_SIM=OFF -DVOSTREL_TESTS=OFF -DVOSTREL_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
rm -f "$BUILD"/vostrel_*.deb "$BUILD"/vostrel_*.tar.gz
(cd "$BUILD" && cpack -G "DEB;TGZ" >/dev/null)
deb=$(ls "$BUILD"/vostrel_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Section Depends
dpkg-deb --contents "$deb" | awk '{print $6, $7, $8}'

fail() { echo "FAIL: $*"; exit 1; }
unpacked=$BUILD/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
usr=$unpacked/usr
for path in games/vostrel games/vostrel-launcher share/applications/vostrel.desktop \
  share/metainfo/io.github.vostrel.VostrelII.metainfo.xml share/man/man6/vostrel.6.gz \
  share/man/man6/vostrel-launcher.6.gz share/doc/vostrel/LICENSE share/doc/vostrel/README.md \
  share/doc/vostrel/copyright share/icons/hicolor/{32x32,48x48,64x64,128x128}/apps/vostrel.png; do
  [[ -e $usr/$path || -L $usr/$path ]] || fail "the package has no /usr/$path"
done
depends=", $(dpkg-deb --field "$deb" Depends),"
for dep in fonts-liberation2 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1; do
  [[ $depends =~ [,\ ]$dep[,\ ] ]] || fail "the package does not depend on $dep"
done
[[ $(tar -tzf "$BUILD"/vostrel_*.tar.gz) == *"/usr/games/vostrel"* ]] || fail "the tarball has no game"

echo "== desktop-file-validate"
desktop-file-validate "$usr/share/applications/vostrel.desktop"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$usr/share/metainfo/io.github.vostrel.VostrelII.metainfo.xml"
echo "== man"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$usr/share/man/man6/vostrel.6.gz" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man page warnings: $warnings"
echo "clean"
echo "== lintian"
lintian --fail-on error "$deb"
echo "package checks passed"
