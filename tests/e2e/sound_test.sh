#!/usr/bin/env bash
# Sound through the real window, as SDL's disk driver writes what a loudspeaker would get:
# nothing while nothing plays (the sound thread rests), a new game heard at once and on and
# on, and a game that closes promptly both at rest and while it sounds.
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"
OUT=$WORK/sound.raw
export GAME_AUDIO=disk SDL_DISKAUDIOFILE=$OUT
# shellcheck disable=SC2034  # read in the expressions that expect evaluates
SECOND=176400  # bytes of 44100 Hz 16-bit stereo

size() { stat -c %s "$OUT" 2>/dev/null || echo 0; }
closes_within_5s() {  # closes_within_5s WHAT
    kill -TERM "$GAME_PID"
    for _ in $(seq 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        echo "FAIL the game did not close $1"; FAILS=$((FAILS + 1))
    else
        echo "ok   the game closes $1"
    fi
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
}
expect() {  # expect CONDITION WHAT
    if eval "$1"; then echo "ok   $2"; else echo "FAIL $2 ($1)"; FAILS=$((FAILS + 1)); fi
}

rm -f "$OUT"
start_game "$1"
sleep 3
rest=$(size)
expect "((rest < SECOND / 4))" "nothing plays before a game: $rest bytes of sound in 4 s"
closes_within_5s "while its sound rests"

rm -f "$OUT"
start_game "$1"
sleep 1
before=$(size)
xdotool mousemove 391 659 click 1
sleep 2
xdotool key --window "$WID" space
sleep 2
after=$(size)
expect "((after - before > 3 * SECOND))" "a new game sounds on: $((after - before)) bytes in 4 s"
# Its samples are sound, not silence.
heard=$(python3 -c "
import array, sys
a = array.array('h', open(sys.argv[1], 'rb').read()[int(sys.argv[2]) & ~3:])
print(sum(1 for x in a if x))" "$OUT" "$before")
expect "((heard > SECOND / 4))" "the new game is heard: $heard samples not silent"
shot sounding
closes_within_5s "while it sounds"
exit $((FAILS > 0))
