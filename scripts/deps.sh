#!/usr/bin/env bash
# Installs the Debian packages a command needs (only the missing ones):
#   scripts/deps.sh play   building and playing the game
#   scripts/deps.sh [test] also vostrel-sim, the tests, the benchmarks, fuzzing and packaging
set -euo pipefail

PLAY=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev libx11-xcb-dev libxcb-shm0-dev
  libxext-dev libxrandr-dev zlib1g-dev
  nlohmann-json3-dev fonts-liberation2
)
TEST=(
  git shellcheck libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xdotool imagemagick x11-utils xauth python3 time strace
  x11-xserver-utils wmctrl openbox xfwm4 icewm mutter xwayland kwin-x11 dbus-daemon valgrind
  dpkg-dev dpkg-repack debhelper devscripts binutils fakeroot file lintian appstream desktop-file-utils man-db
  emscripten node-acorn nodejs chromium firefox-esr woff2 fonttools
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
((${#missing[@]})) || exit 0
echo "deps.sh: installing ${missing[*]}"
SUDO=()
[[ $(id -u) -ne 0 ]] && SUDO=(sudo)
# Another package manager at work (an unattended upgrade, a software centre) holds the lock:
# wait for it, for a bounded time, rather than fail.
WAIT=${DEPS_LOCK_WAIT:-600}
holder=$(lslocks -n -o PID,COMMAND,PATH 2>/dev/null |
         awk '$3 ~ "^/var/lib/(dpkg/lock|apt/lists/lock)" {print $2 " (process " $1 ")"; exit}' || true)
[[ -z $holder ]] ||
  echo "deps.sh: $holder holds the package lock; waiting for it, $WAIT s at most"
APT=(env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$WAIT")
"${SUDO[@]}" "${APT[@]}" update -qq
"${SUDO[@]}" "${APT[@]}" install -y -qq "${missing[@]}"
echo "deps.sh: installed ${missing[*]}"
