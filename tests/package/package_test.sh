#!/usr/bin/env bash
# The Debian package as a packager and a player meet it: built and checked by
# scripts/package.sh, built again from another path into the same bytes, then installed,
# started, checked for its hardening where it lies, and removed without a trace. A game that
# was installed before is kept aside (dpkg-repack) and put back as it was at the end.
#   tests/package/package_test.sh [OUT]   (build-deb)
# Run as root (or with sudo): it installs the package and removes it again.
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=$(realpath -m "${1:-build-deb}")
SUDO=()
[[ $(id -u) -ne 0 ]] && SUDO=(sudo)
fail() { echo "FAIL: $*"; exit 1; }
status() { dpkg-query -W -f='${db:Status-Abbrev}' vostrel 2>/dev/null || true; }
APT=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
saved=
if [[ $(status) == ii* ]]; then
  saved=$OUT/installed-before
  rm -rf "$saved" && mkdir -p "$saved"
  (cd "$saved" && "${SUDO[@]}" dpkg-repack vostrel >/dev/null) || fail "could not keep the installed vostrel aside"
  auto=$(apt-mark showauto vostrel)
  echo "== vostrel $(dpkg-query -W -f='${Version}' vostrel) is installed: kept aside in $saved, put back at the end"
fi
put_back() {  # the game that was installed before, as it was
  [[ -n $saved ]] || return 0
  "${SUDO[@]}" "${APT[@]}" install -y -qq --reinstall "$saved"/vostrel_*.deb >/dev/null
  if [[ -n $auto ]]; then "${SUDO[@]}" apt-mark auto vostrel >/dev/null; fi
}

scripts/package.sh "$OUT"
# Built again with nocheck: the tests at build time change nothing in the package.
echo "== the same package from another path, without the build's tests"
DEB_BUILD_OPTIONS=nocheck scripts/package.sh --no-checks "$OUT/again" "$OUT/again/another/path/to/the/source"
for deb in "$OUT"/vostrel*.deb; do
  again=$OUT/again/$(basename "$deb")
  [[ -f $again ]] || fail "the second build made no $(basename "$deb")"
  read -r sum _ < <(sha256sum "$deb")
  read -r sum_again _ < <(sha256sum "$again")
  [[ $sum == "$sum_again" ]] || fail "$(basename "$deb") differs between the two builds ($sum, $sum_again)"
  echo "$sum  $(basename "$deb") (both builds)"
done

echo "== install, start, remove"
deb=$(ls "$OUT"/vostrel_*.deb)
remove() { "${SUDO[@]}" "${APT[@]}" remove -y -qq vostrel >/dev/null; }
trap 'remove || true; put_back' EXIT
"${SUDO[@]}" "${APT[@]}" install -y -qq --reinstall "$deb" >/dev/null
[[ $(status) == ii* ]] || fail "the package did not install"
files=$(dpkg-query -L vostrel)
version=$(PATH=/usr/games:$PATH vostrel --version | head -1)
[[ $version == "vostrel $(dpkg-deb --field "$deb" Version)" ]] || fail "vostrel --version says '$version'"
echo "$version"
scripts/hardening-check.sh /usr/games/vostrel
# What --help and the man page name is there: vostrel-sim plays a recording of the game.
grep -qx /usr/games/vostrel-sim <<<"$files" || fail "dpkg -L vostrel lists no /usr/games/vostrel-sim"
(
  source tests/e2e/lib.sh
  trap stop_all EXIT
  start_x "$OUT/recorded"
  rm -f "$WORK/recording.txt"
  start_game /usr/games/vostrel --record "$WORK/recording.txt"
  xdotool key alt+g Return  # New Game from the menu
  sleep 2
  kill -TERM "$GAME_PID"
  wait "$GAME_PID" || true
  GAME_PID=
  mkdir -p "$WORK/sim" && cd "$WORK/sim" && rm -f ./*.qwe
  last=$(/usr/games/vostrel-sim "$WORK/recording.txt" | tail -1) || fail "vostrel-sim failed on the recording"
  [[ $last == '{"t":'* ]] || fail "vostrel-sim printed no last dump: '$last'"
  echo "vostrel-sim played the installed game's recording: $(grep -c . "$WORK/recording.txt") lines"
)
remove
trap put_back EXIT
[[ -z $(status) || $(status) == un* ]] || fail "dpkg still knows the package: $(status)"
left=()
while read -r path; do
  # The folders the package shares with others stay; its own go.
  [[ -d $path && $path != */vostrel ]] && continue
  [[ -e $path || -L $path ]] && left+=("$path")
done <<<"$files"
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
echo "removed: none of its $(wc -l <<<"$files") paths is left"
put_back
trap - EXIT
[[ -z $saved || $(status) == ii* ]] || fail "the game installed before is not back: $(status)"
echo "package test passed"
