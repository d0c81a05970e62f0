#!/usr/bin/env bash
# A save whose fsync takes 200 ms (SLOW_FSYNC, preloaded into the game) holds the window up
# inside the Enter handler for several periods of the timers: the recording carries the ticks
# the window skipped, so vostrel-sim ends on the window's state and table. The ships are steered
# under the rising mines until they are lost, a name is typed and saved; the window is then
# closed.
# Usage: record_save_stall_test.sh GAME WORK SIM SLOW_FSYNC
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
GAME=$(realpath "$1") SIM=$(realpath "$3") SHIM=$(realpath "$4")

start_x "$2"
rm -rf "${WORK:?}"/start "$WORK"/window "$WORK"/sim "$WORK"/*.txt
mkdir -p "$WORK/start"
open_table "$WORK/start/Vostrel.qwe"
cp -r "$WORK/start" "$WORK/window"
cp -r "$WORK/start" "$WORK/sim"
WORK_SAVED=$WORK
WORK=$WORK/window LD_PRELOAD=$SHIM start_game "$GAME" --record ../recording.txt
WORK=$WORK_SAVED
xdotool key alt+g
sleep 0.3
xdotool key Return
# The name entry at game over.
expect "the game is lost and the name entry opens" \
    python3 "$(dirname "$0")/hunt.py" "$WID" "$WORK" 75 lose
xdotool type --delay 50 "Slow"
xdotool key Return
sleep 1.5
kill -TERM "$GAME_PID"
wait "$GAME_PID" || true
GAME_PID=
grep -q Slow "$WORK/window/Vostrel.qwe" && saved=yes || saved=
expect "the name was saved" test -n "$saved"
# The save's ticks: skipped in the window, said in the recording after the name's Enter.
expect "the window skipped ticks in the save" \
    grep -q '^skip ' <(sed -n '/^keydown 13/,$p' "$WORK/recording.txt")
(cd "$WORK/sim" && "$SIM" ../recording.txt >out.txt)
expect "vostrel-sim plays the recording to its end" test $? -eq 0
expect "its last dump is the window's own" \
    test "$(tail -1 "$WORK/sim/out.txt")" == "$(sed -n 's/^# end: //p' "$WORK/recording.txt")"
expect "the high-score file has the same bytes" cmp "$WORK/window/Vostrel.qwe" "$WORK/sim/Vostrel.qwe"
exit $((FAILS > 0))
