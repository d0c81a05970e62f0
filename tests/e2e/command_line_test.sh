#!/usr/bin/env bash
# The game's few options, wrong arguments, a start without a display to show on, and one
# without a sound device.
# command_line_test.sh BINARY VERSION WORKDIR
source "$(dirname "$0")/lib.sh"
set +e
trap stop_all EXIT
BIN=$(realpath "$1") VERSION=$2
check() {  # check WHAT STATUS WANTED_STATUS TEXT PART
    if [[ $2 != "$3" || $4 != *"$5"* ]]; then
        echo "FAIL $1: status $2 (wanted $3), output: $4"
        FAILS=$((FAILS + 1))
    else
        echo "ok   $1"
    fi
}
# Every line the program writes to standard error names it as a command does.
prefixed() {  # prefixed WHAT TEXT
    if grep -qv '^vostrel: ' <<<"$2"; then
        echo "FAIL $1: a line without 'vostrel: ': $2"
        FAILS=$((FAILS + 1))
    fi
}

# arguments | exit status | a line that standard output or error must hold
CASES=(
  "--help|0|Usage: vostrel [OPTION]..."
  "--help|0|Sink the submarines with depth charges"
  "--help|0|  --scale N    enlarge the picture N times"
  "--help|0|read as"$'\n'"Vostrel.qwe (in any letter case), and a first save writes vostrel.qwe."
  "--help|0|vostrel-launcher"
  "--help|0|SDL_AUDIODRIVER=dummy plays it silently"
  "--version|0|vostrel $VERSION"$'\n'"Copyright (C) 2026 The Vostrel II authors"$'\n'"License MIT"
  "--scale 2 --help|0|Usage: vostrel"
  "-- --help|2|vostrel: unexpected argument '--help'"
  "--scale 2 -- extra|2|vostrel: unexpected argument 'extra'"
  "-- -- |2|vostrel: unexpected argument '--'"
  "--bogus|2|vostrel: unknown argument '--bogus'"
  "-h|2|vostrel: unknown argument '-h'"
  "--scale|2|vostrel: --scale needs a number from 1 to 8"
  "--scale 0|2|not '0'"
  "--scale 9|2|not '9'"
  "--scale=2x|2|not '2x'"
  "--scale 2 extra|2|vostrel: unknown argument 'extra'"
  "--record|2|vostrel: --record needs a file"
  "--replay=|2|vostrel: --replay needs a file"
  "--replay=/nonexistent/r.txt|2|vostrel: '/nonexistent/r.txt': No such file or directory"
)
for case in "${CASES[@]}"; do
  IFS='|' read -r -d '' args status text <<<"$case"
  text=${text%$'\n'}
  # shellcheck disable=SC2086  # the arguments are words
  out=$(timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" $args 2>&1)
  check "vostrel $args" $? "$status" "$out" "$text"
  if [[ $status == 2 ]]; then
    [[ $(wc -l <<<"$out") == 1 ]] || { echo "FAIL vostrel $args: the error takes more than one line"; FAILS=$((FAILS + 1)); }
    prefixed "vostrel $args" "$out"
  fi
done

# A failed write of the help or the version is an error, told on standard error.
for option in --help --version; do
  err=$("$BIN" $option 2>&1 >/dev/full)
  check "vostrel $option >/dev/full" $? 1 "$err" "vostrel: write error: No space left on device"
done

# No display: one message with the reason and status 1, not a game running unseen, and no
# library's own complaint (XDG_RUNTIME_DIR unset, the Wayland library would have one). In the
# sanitizer build the leak checker would add its own report of a buffer that the D-Bus
# library SDL starts keeps to the end.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
out=$(timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=dummy "$BIN" 2>&1)
check "no display set" $? 1 "$out" \
  "vostrel: Cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set"
[[ $(wc -l <<<"$out") == 1 ]] || { echo "FAIL no display set: more than one line: $out"; FAILS=$((FAILS + 1)); }
out=$(timeout 10 env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:5999 SDL_AUDIODRIVER=dummy "$BIN" 2>&1)
check "a display nobody serves" $? 1 "$out" \
  "vostrel: Cannot open the display: no X server answers at DISPLAY=:5999"
[[ $(wc -l <<<"$out") == 1 ]] || { echo "FAIL a display nobody serves: more than one line: $out"; FAILS=$((FAILS + 1)); }

# No sound device (ALSA asked for a device that does not exist): the game's own message and
# one line on how to play silently, both from the program; none of ALSA's own lines.
start_x "$3"
(cd "$WORK" && AUDIODEV=vostrel-no-such-device SDL_AUDIODRIVER=alsa exec "$BIN" >"$WORK/game.log" 2>&1) &
GAME_PID=$!
for _ in $(seq 100); do grep -q DirectSound "$WORK/game.log" && break; sleep 0.1; done
kill "$GAME_PID"  # it waits for its box to be closed
wait "$GAME_PID"
stop_all
out=$(cat "$WORK/game.log")
check "no sound device: the game's message" 0 0 "$out" "vostrel: Failed to Create DirectSound"
check "no sound device: the way to play silently" 0 0 "$out" \
  "); SDL_AUDIODRIVER=dummy plays the game silently"
check "no sound device: what failed" 0 0 "$out" "vostrel: no sound device (ALSA: "
[[ $(wc -l <"$WORK/game.log") == 2 ]] || { echo "FAIL no sound device: not two lines: $out"; FAILS=$((FAILS + 1)); }
prefixed "no sound device" "$out"

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "command line checks passed"
