#!/usr/bin/env bash
# Builds the Debian package as Debian builds it, `dpkg-buildpackage -us -uc -b` in a clean copy
# of the tree, and checks it as a distribution would: every hardening feature in the game, the
# debug symbols beside it, desktop-file-validate, appstreamcli validate, man, and lintian
# --pedantic with no errors or warnings.
#   scripts/package.sh [--no-checks] [OUT [SOURCE]]
# OUT (build-deb) receives vostrel_<version>_<arch>.deb, vostrel-dbgsym_... and the .changes;
# SOURCE (OUT/src/vostrel) is where the clean copy is built.
set -euo pipefail
cd "$(dirname "$0")/.."
CHECKS=1
[[ ${1:-} == --no-checks ]] && { CHECKS=0; shift; }
OUT=$(realpath -m "${1:-build-deb}")
SRC=$(realpath -m "${2:-$OUT/src/vostrel}")
for tool in dpkg-buildpackage dh hardening-check desktop-file-validate appstreamcli man lintian; do
  command -v "$tool" >/dev/null || { echo "scripts/package.sh needs $tool (scripts/deps.sh test)"; exit 1; }
done
fail() { echo "FAIL: $*"; exit 1; }

# The clean copy: the files git knows (committed or not, less the ignored), or outside git the
# tree without its build folders.
rm -rf "$SRC" && mkdir -p "$SRC"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$SRC"
else
  tar --exclude='./build*' -cf - . | tar -xf - -C "$SRC"
fi

# The files' times in the package: the date of the last changelog entry, wherever and whenever
# it is built (dpkg-buildpackage would take the same; said here so that it shows).
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
echo "== dpkg-buildpackage -us -uc -b in $SRC (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
parent=$(dirname "$SRC")
rm -f "$parent"/vostrel*.deb "$parent"/vostrel_*.changes "$parent"/vostrel_*.buildinfo
(cd "$SRC" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=${JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b \
  >"$parent/build.log" 2>&1) || { tail -40 "$parent/build.log"; fail "dpkg-buildpackage failed"; }
mkdir -p "$OUT"
rm -f "$OUT"/vostrel*.deb "$OUT"/vostrel_*.changes "$OUT"/vostrel_*.buildinfo
[[ $parent == "$OUT" ]] || mv "$parent"/vostrel*.deb "$parent"/vostrel_*.changes "$parent"/vostrel_*.buildinfo "$OUT"/
deb=$(ls "$OUT"/vostrel_*.deb)
dbgsym=$(ls "$OUT"/vostrel-dbgsym_*.deb 2>/dev/null) || fail "no vostrel-dbgsym package"
changes=$(ls "$OUT"/vostrel_*.changes)
echo "$deb"
echo "$dbgsym"
((CHECKS)) || exit 0

echo "== the package"
dpkg-deb --field "$deb" Package Version Section Depends
dpkg-deb --contents "$deb" | awk '{print $6, $7, $8}'
unpacked=$OUT/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
usr=$unpacked/usr
for path in games/vostrel games/vostrel-launcher games/vostrel-sim share/applications/vostrel.desktop \
  share/metainfo/io.github.vostrel.VostrelII.metainfo.xml share/man/man6/vostrel.6.gz \
  share/man/man6/vostrel-sim.6.gz \
  share/man/man6/vostrel-launcher.6.gz share/doc/vostrel/README.md share/doc/vostrel/docs/recordings.md share/doc/vostrel/copyright \
  share/doc/vostrel/changelog.gz share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/vostrel.png; do
  [[ -e $usr/$path || -L $usr/$path ]] || fail "the package has no /usr/$path"
done
python3 tests/support/md_links.py "$usr/share/doc/vostrel" ||
  fail "the packaged README or docs link to files the package lacks"
depends=", $(dpkg-deb --field "$deb" Depends),"
for dep in fonts-liberation2 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libstdc++6; do
  [[ $depends == *[,\ ]"$dep"[,\ ]* ]] || fail "the package does not depend on $dep"
done
# The debug symbols are those of the packaged game: the same build ID.
build_id=$(readelf -n "$usr/games/vostrel" | awk '/Build ID/ {print $3}')
[[ -n $build_id ]] || fail "the game has no build ID"
[[ $(dpkg-deb --contents "$dbgsym") == *"/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"* ]] ||
  fail "vostrel-dbgsym has no symbols for build ID $build_id"

echo "== hardening-check"
scripts/hardening-check.sh "$usr/games/vostrel"
scripts/hardening-check.sh "$usr/games/vostrel-sim"
echo "== desktop-file-validate"
desktop-file-validate "$usr/share/applications/vostrel.desktop"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$usr/share/metainfo/io.github.vostrel.VostrelII.metainfo.xml"
echo "== man"
for page in vostrel vostrel-sim; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$usr/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page's man page warnings: $warnings"
done
echo "clean"
echo "== lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning "$changes" 2>&1 |
  grep -v '^running with root privileges is not recommended!$' || true
lintian --pedantic --fail-on error,warning "$changes" >/dev/null 2>&1 || fail "lintian: errors or warnings"
echo "package checks passed"
