#!/usr/bin/env bash
# The game's few options, wrong arguments, and a start without a display to show on.
# command_line_test.sh BINARY VERSION
set -uo pipefail
BIN=$1 VERSION=$2
FAILS=0
check() {  # check WHAT STATUS WANTED_STATUS TEXT PATTERN
    if [[ $2 != "$3" || $4 != *$5* ]]; then
        echo "FAIL $1: status $2 (wanted $3), output: $4"
        FAILS=$((FAILS + 1))
    else
        echo "ok   $1"
    fi
}

# arguments | exit status | a line that standard output or error must hold
CASES=(
  "--help|0|usage: vostrel [--scale N]"
  "--version|0|vostrel $VERSION"
  "--bogus|2|vostrel: unknown argument '--bogus'"
  "-h|2|vostrel: unknown argument '-h'"
  "--scale|2|vostrel: --scale needs a number from 1 to 8"
  "--scale 0|2|not '0'"
  "--scale 9|2|not '9'"
  "--scale=2x|2|not '2x'"
  "--scale 2 extra|2|vostrel: unknown argument 'extra'"
)
for case in "${CASES[@]}"; do
  IFS='|' read -r args status text <<<"$case"
  # shellcheck disable=SC2086  # the arguments are words
  out=$(timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" $args 2>&1)
  check "vostrel $args" $? "$status" "$out" "$text"
  if [[ $status == 2 && $(wc -l <<<"$out") != 1 ]]; then
    echo "FAIL vostrel $args: the error takes more than one line"
    FAILS=$((FAILS + 1))
  fi
done

# No display: a message with the reason and status 1, not a game running unseen.
out=$(timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$BIN" 2>&1)
check "no display set" $? 1 "$out" \
  "Cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set"
out=$(timeout 10 env -u WAYLAND_DISPLAY DISPLAY=:5999 SDL_AUDIODRIVER=dummy "$BIN" 2>&1)
check "a display nobody serves" $? 1 "$out" \
  "Cannot open the display: no X server answers at DISPLAY=:5999"

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "command line checks passed"
