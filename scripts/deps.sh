#!/usr/bin/env bash
# Installs the Debian packages a command needs (only the missing ones):
#   scripts/deps.sh play   building and playing the game
#   scripts/deps.sh [test] also vostrel-sim, the tests, the benchmarks, fuzzing and packaging
set -euo pipefail

PLAY=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev zlib1g-dev nlohmann-json3-dev fonts-liberation2
)
TEST=(
  git libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xdotool imagemagick x11-utils xauth python3 time libx11-dev libxext-dev libxrandr-dev
  x11-xserver-utils wmctrl openbox xfwm4 icewm mutter kwin-x11 dbus-daemon valgrind
  dpkg-dev debhelper devscripts binutils fakeroot file lintian appstream desktop-file-utils man-db
  emscripten node-acorn nodejs chromium woff2 fonttools
)

case ${1:-test} in
  play) PACKAGES=("${PLAY[@]}") ;;
  test) PACKAGES=("${PLAY[@]}" "${TEST[@]}") ;;
  *) echo "usage: scripts/deps.sh play|test" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser test's puppeteer-core comes through npm, which some Node.js builds bring along.
if [[ ${1:-test} == test ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=()
  [[ $(id -u) -ne 0 ]] && SUDO=(sudo)
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
