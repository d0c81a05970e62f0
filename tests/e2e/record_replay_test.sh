#!/usr/bin/env bash
# A session recorded in the real window (--record) is the session vostrel-sim plays from the
# recording: the same last state, the same high-score file. A seeded random player steers,
# drops by key and by click, shoots into the sky, opens the Game menu by mouse and by Alt+G
# (left open a second while the game runs), resizes the window, loses the game and types a
# name. Then the recording plays back in the window (--replay) and ends on the sim's picture.
# Usage: record_replay_test.sh GAME WORK SIM [SEED] [PLAY_SECONDS]
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
GAME=$(realpath "$1") SIM=$(realpath "$3") SEED=${4:-23} PLAY=${5:-180}

# Refused before the window opens (no display is needed to tell): what is not a recording,
# exit 2 with the line named; a place the recording cannot be written, exit 1.
mkdir -p "$2/bad"
printf 'hello\n' >"$2/bad/text"
printf '# vostrel recording 1\nwait 5\nwait soon\n' >"$2/bad/line"
head -c 4096 "$GAME" >"$2/bad/binary"
for bad in missing . binary text line; do
    msg=$(cd "$2/bad" && DISPLAY= "$GAME" --replay $bad 2>&1 >/dev/null) && status=0 || status=$?
    expect "--replay $bad: exit 2 and one line ($msg)" \
        test "$status" -eq 2 -a "$(wc -l <<<"$msg")" -eq 1 -a -n "$msg"
done
expect "--replay names the malformed line" grep -q "line 3" <<<"$(DISPLAY= "$GAME" --replay "$2/bad/line" 2>&1)"
for place in /proc "$2/bad/text"; do
    msg=$(DISPLAY= "$GAME" --record "$place/recording.txt" 2>&1) && status=0 || status=$?
    expect "--record into $place: exit 1, says so ($msg)" \
        test "$status" -eq 1 -a "${msg#*cannot record}" != "$msg"
done

start_x "$2"
rm -rf "$WORK"/start "$WORK"/sim "$WORK"/cut "$WORK"/replay "$WORK"/shot "$WORK"/*.qwe "$WORK"/*.txt
mkdir -p "$WORK/start"
open_table "$WORK/start/Vostrel.qwe"
cp "$WORK/start/Vostrel.qwe" "$WORK/"

RANDOM=$SEED
pause() { sleep "0.$((RANDOM % 9 + 1))"; }  # a tenth to nine tenths of a second
# Game screen point X Y in window points, for the window's size now ($W x $H).
W=1024 H=768
at() { echo $((W / 2 - 400 + $1)) $((H / 2 - 259 + $2)); }

random_move() {
    case $((RANDOM % 6)) in
        0 | 1) local side=Left; ((RANDOM % 2)) && side=Right
               xdotool keydown $side; pause; xdotool keyup $side ;;
        2) xdotool key space ;;
        3) xdotool mousemove $(at $((RANDOM % 700 + 50)) $((RANDOM % 200 + 220))) click 1 ;;
        4) xdotool mousemove $(at $((RANDOM % 700 + 50)) $((RANDOM % 80 + 20))) click 1 ;;
        5) xdotool mousemove $(at $((RANDOM % 700 + 50)) $((RANDOM % 80 + 20))) click 3 ;;
    esac
    pause
}

start_game "$GAME" --record "$WORK/recording.txt"
# The Game menu by mouse, left open a second, closed with Escape; then Alt+G and New.
xdotool mousemove 12 10 click 1
sleep 1
xdotool key Escape Escape
pause
xdotool key alt+g
sleep 1
xdotool key Return
# The name entry at game over, at its place for the window's size now.
entry_open() { shot poll; [[ $(pixel poll $(at 268 355)) == 192,192,192 ]]; }
started_play=$SECONDS
end=$((SECONDS + PLAY))
resized= lost= moves=0
while ((SECONDS < end)); do
    if [[ -z $lost ]]; then
        random_move
        # A game lost while the player still steers: the name is typed below, not by chance.
        ((++moves % 4 == 0)) && entry_open && lost=yes
    else
        sleep 1
    fi
    if [[ -z $resized ]] && ((SECONDS > started_play + 15)); then
        W=900 H=700
        xdotool windowsize "$WID" $W $H
        sleep 1
        if [[ -z $lost ]]; then
            xdotool key alt+g
            sleep 1
            xdotool key Escape Escape
        fi
        resized=yes
    fi
done
W=1024 H=768
xdotool windowsize "$WID" $W $H
# Nobody steers now: the ships are lost and the name entry opens.
expect "the game is lost and the name entry opens" wait_pixel 380 480 192,192,192 400
xdotool type --delay 80 "Rec Ord"
xdotool key Return
sleep 2
kill -TERM "$GAME_PID"
wait "$GAME_PID" || true
GAME_PID=
cp "$WORK/Vostrel.qwe" "$WORK/after.qwe"
echo "recorded $(grep -c . "$WORK/recording.txt") lines, $(tail -3 "$WORK/recording.txt" | head -1)"

# The sim in a copy of the starting folder ends on the window's own state and file.
cp -r "$WORK/start" "$WORK/sim"
(cd "$WORK/sim" && "$SIM" ../recording.txt >out.txt)
expect "vostrel-sim plays the recording to its end" test $? -eq 0
expect "its last dump is the window's own" \
    test "$(tail -1 "$WORK/sim/out.txt")" == "$(sed -n 's/^# end: //p' "$WORK/recording.txt")"
expect "the high-score file has the same bytes" cmp "$WORK/after.qwe" "$WORK/sim/Vostrel.qwe"
expect "the file holds the name" grep -q "Rec Ord" "$WORK/sim/Vostrel.qwe"
for what in "keydown 18 alt" "mousedown 12 10 left" "resize 900 700" "type R" "mousedown [0-9]* [0-9]* right"; do
    expect "the recording holds '$what'" grep -q "$what" "$WORK/recording.txt"
done

# A recording cut by SIGTERM, and one cut short as a crash would, replay without error.
cp -r "$WORK/start" "$WORK/cut" && cp "$WORK/start/Vostrel.qwe" "$WORK/Vostrel.qwe"
for signal in TERM KILL; do
    start_game "$GAME" --record "$WORK/cut/$signal.txt"
    xdotool key alt+g Return
    for _ in $(seq 12); do random_move; done
    kill -$signal "$GAME_PID"
    wait "$GAME_PID" || true
    GAME_PID=
    (cd "$WORK/cut" && "$SIM" $signal.txt >$signal.out)
    expect "a recording cut by SIG$signal replays in the sim" test $? -eq 0
done
expect "the SIGTERM-cut recording ends on the window's state" \
    test "$(tail -1 "$WORK/cut/TERM.out")" == "$(sed -n 's/^# end: //p' "$WORK/cut/TERM.txt")"

# The recording played back in the window ends on the sim's picture of its end.
cp -r "$WORK/start" "$WORK/replay"
cp -r "$WORK/start" "$WORK/shot"
{ cat "$WORK/recording.txt"; echo "shot end.bmp"; } >"$WORK/shot/script.txt"
(cd "$WORK/shot" && "$SIM" script.txt >/dev/null && convert end.bmp ../sim_end.png)
total_ms=$(awk '$1 == "wait" { t += $2 } END { print t }' "$WORK/recording.txt")
WORK_SAVED=$WORK
WORK=$WORK/replay start_game "$GAME" --replay ../recording.txt --record ../replayed.txt
WORK=$WORK_SAVED
started=$(date +%s%N)
# The player's input is ignored while it plays (Alt+G would open the Game menu).
xdotool key alt+g
# The end stands still until the player takes over.
while (((($(date +%s%N) - started) / 1000000) < total_ms + 500)); do sleep 0.1; done
shot replay_end
expect "the replay ends on the sim's picture of its end, pixel for pixel" \
    same_region replay_end 0 0 sim_end 0 0 1024 768
expect "the replay leaves the table file the session left" \
    cmp "$WORK/after.qwe" "$WORK/replay/Vostrel.qwe"
sleep 1
shot replay_held
expect "the end stands still" same_region replay_end 0 0 replay_held 0 0 1024 768
# Then the player's input reaches the game again: Alt+G opens the Game menu.
xdotool key alt+g
sleep 0.5
shot taken_over
expect_pixel taken_over 12 30 0,0,128 "the player takes over: Alt+G opens the Game menu"
kill -TERM "$GAME_PID"
wait "$GAME_PID" || true
GAME_PID=
# Recorded again while it played: the same inputs at the same times, then the player's own.
inputs() { sed -n '/^dump$/q;p' "$1" | head -n "$2"; }
n=$(($(sed -n '/^dump$/=' "$WORK/recording.txt") - 2))
expect "the replay gave the game the recording's inputs at their times" \
    test "$(inputs "$WORK/recording.txt" $n)" == "$(inputs "$WORK/replayed.txt" $n)"
exit $((FAILS > 0))
