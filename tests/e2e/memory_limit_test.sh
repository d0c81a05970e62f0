#!/usr/bin/env bash
# The real window with a table it cannot hold: a sparse file of 4 GB (one line of NUL bytes,
# nothing on the disk) under a 1 GB limit on the game's address space gives the error box
# with "Out of memory.", and the game plays on. Screen 1024x768 as in window_test.sh.
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"

truncate -s 4G "$2/Vostrel.qwe"
bin=$(realpath "$1")
(cd "$WORK" && ulimit -v 1048576 && SDL_AUDIODRIVER=dummy exec "$bin" >"$WORK/game.log" 2>&1) &
GAME_PID=$!
wait_for_window
shot box
expect_pixel box 437 379 255,0,0 "the error box's icon"
expect_pixel box 600 400 192,192,192 "the error box's face"
# The box is the one the scripted game shows under the same limit, whose text its own tests
# read ("Out of memory."); both draw the same pixels.
sim=$(dirname "$bin")/vostrel-sim
(cd "$WORK" && ulimit -v 1048576 && printf 'shot sim.bmp\n' | "$sim") && convert "$WORK/sim.bmp" "$WORK/sim.png"
if same_region box 412 326 sim 412 326 200 115; then echo "ok   the box says what the scripted game's does"; else
    echo "FAIL the box differs from the scripted game's"; FAILS=$((FAILS + 1)); fi
if kill -0 "$GAME_PID" 2>/dev/null; then echo "ok   the game still runs"; else
    echo "FAIL the game ended"; cat "$WORK/game.log"; FAILS=$((FAILS + 1)); fi
xdotool key Return   # OK
sleep 0.5
shot closed
expect_pixel closed 600 400 0,0,128 "OK closes the box: the water shows again"
rm -f "$2/Vostrel.qwe"

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "memory limit checks passed"
