#!/usr/bin/env bash
# The real window while a save waits for another game's save, held by a game that was stopped
# in the middle of it: the window is still painted, and SIGTERM ends the game at once, giving
# the waiting save up and leaving the old table whole. And a hang-up (the terminal closed)
# ends the game as SIGTERM does. Screen 1024x768 as in window_test.sh.
source "$(dirname "$0")/lib.sh"
HOLDER=
trap 'if [[ -n $HOLDER ]]; then kill -KILL "$HOLDER" 2>/dev/null || true; fi; stop_all' EXIT
start_x "$2"

ended_within() {  # ended_within SIGNAL MS: the signal ends the game, status 0, within MS
    local start_ns status=0
    start_ns=$(date +%s%N)
    kill -"$1" "$GAME_PID"
    wait "$GAME_PID" || status=$?
    local ms=$((($(date +%s%N) - start_ns) / 1000000))
    GAME_PID=
    echo "     SIG$1 ended the game after $ms ms with status $status"
    ((status == 0 && ms < $2))
}

# A hang-up in a running game.
start_game "$1"
expect "SIGHUP ends the game as SIGTERM does (status 0)" ended_within HUP 300

# The tenth value is the lowest there is, so any score enters the table.
printf '%s\r\n' 9000 8000 7000 6000 5000 4000 3000 2000 1000 -2147483648 \
    'Ada' 'Bo' 'Cy' 'Di' 'Ed' 'Flo' 'Gus' 'Hal' 'Ivy' 'Jo' >"$2/Vostrel.qwe"
cp "$2/Vostrel.qwe" "$2/old.qwe"

start_game "$1"
xdotool mousemove 391 659 click 1   # New Game
# The ships are steered under the rising mines with the arrow keys until the game is lost
# and the name entry opens (half a minute, or a little more).
expect "the name entry opens at game over" python3 "$(dirname "$0")/hunt.py" "$WID" "$WORK" 75 lose

# Another game's save holds the table's lock, and that game is stopped.
python3 -c 'import fcntl, signal, sys
f = open(sys.argv[1], "r"); fcntl.flock(f, fcntl.LOCK_EX); open(sys.argv[2], "w").close()
signal.pause()' "$2/Vostrel.qwe" "$2/held" &
HOLDER=$!
for _ in $(seq 50); do [[ -e $2/held ]] && break; sleep 0.1; done
kill -STOP "$HOLDER"

xdotool type --delay 60 "Ann"
xdotool key Return   # the save now waits for the stopped one
sleep 0.5
xdotool windowunmap --sync "$WID"
xdotool windowmap --sync "$WID"
sleep 0.5
shot waiting
expect_pixel waiting 380 480 192,192,192 "the window is painted again while the save waits"
expect_pixel waiting 600 10 192,192,192 "and its menu bar"
expect "SIGTERM during the wait ends the game within 0.3 s" ended_within TERM 300
expect "the old table is whole" cmp -s "$2/Vostrel.qwe" "$2/old.qwe"

kill -KILL "$HOLDER"
wait "$HOLDER" 2>/dev/null || true
HOLDER=
expect "and no temporary is left" test -z "$(find "$2" -maxdepth 1 -name 'Vostrel.$$$*')"
rm -f "$2/held" "$2/Vostrel.qwe" "$2/old.qwe"

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "save wait checks passed"
