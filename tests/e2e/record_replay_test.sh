#!/usr/bin/env bash
# Sessions recorded in the real window (--record) are the sessions vostrel-sim and --replay
# play from the recordings: the same last state, the same high-score file, however the window
# was held up (SIGSTOP for several periods of the timers) and however the session ended. A
# replay stands still on its last picture, a quit one too, until the player's first key.
# (The fine cases are the journal's round trip in tests/app; a stall inside a save is
# record_save_stall_test.sh.) One case a run, each in an X server of its own:
#   refused       what --replay and --record refuse before the window opens
#   startup       held as soon as the window shows, ended by Alt+F4 without a window manager
#   attract       held in the attract mode, ended by SIGTERM; replayed pixel for pixel, and
#                 again with CRLF line ends
#   game          held in a game, ended by Game > Quit; the player takes over from the replay
#   quit_button   held in the attract mode, ended by the QUIT button
#   full          on a full disk the recording stops at its last whole line and says so once
#   huge          a recorded window size beyond the screen is held to it
# Usage: record_replay_test.sh GAME WORK SIM CASE
# shellcheck disable=SC2046  # at X Y gives the two words of a point
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
GAME=$(realpath "$1") SIM=$(realpath "$3")

# Game screen point X Y in window points (the window is 1024 x 768).
at() { echo $((512 - 400 + $1)) $((384 - 259 + $2)); }
held() {  # held SECONDS: the game is stopped that long, several periods of every timer
    kill -STOP "$GAME_PID"
    sleep "$1"
    kill -CONT "$GAME_PID"
}
moves() {  # moves N: steering, drops by key and by click, shots into the sky
    local i
    for ((i = 0; i < $1; i++)); do
        case $((i % 5)) in
            0) xdotool keydown Left; sleep 0.2; xdotool keyup Left ;;
            1) xdotool key space ;;
            2) xdotool mousemove $(at $((100 + i * 37 % 600)) 300) click 1 ;;
            3) xdotool mousemove $(at $((100 + i * 53 % 600)) 60) click 1 ;;
            4) xdotool keydown Right; sleep 0.1; xdotool keyup Right ;;
        esac
        sleep 0.15
    done
}
ended() {  # ended: the game ended itself (or is ended now by SIGTERM)
    for _ in $(seq 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
    kill -TERM "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" || true
    GAME_PID=
}
# session NAME: a folder with a table that any score enters, and the game recording there.
session() {
    S=$WORK/s_$1
    mkdir -p "$S/start"
    open_table "$S/start/Vostrel.qwe"
    cp -r "$S/start" "$S/window"
    WORK_SAVED=$WORK
    WORK=$S/window start_game "$GAME" --record ../recording.txt
    WORK=$WORK_SAVED
}
# checked NAME [ignored]: vostrel-sim in a copy of the starting folder ends on the window's
# state and file; so does --replay (recorded again while it plays), standing still at its end.
# With "ignored", Alt+G is pressed while the replay plays (a recording of some seconds): the
# player's input does not reach the game then.
checked() {
    local S=$WORK/s_$1 end
    end=$(sed -n 's/^# end: //p' "$S/recording.txt")
    expect "$1: the recording ends with the window's state" test -n "$end"
    cp -r "$S/start" "$S/sim"
    (cd "$S/sim" && "$SIM" ../recording.txt >out.txt)
    expect "$1: vostrel-sim plays it to its end" test $? -eq 0
    expect "$1: the sim's last dump is the window's own" test "$(tail -1 "$S/sim/out.txt")" == "$end"
    expect "$1: the sim leaves the window's table" cmp "$S/window/Vostrel.qwe" "$S/sim/Vostrel.qwe"
    cp -r "$S/start" "$S/replay"
    local total_ms
    total_ms=$(awk '$1 == "wait" { t += $2 } END { print t + 0 }' "$S/recording.txt")
    WORK_SAVED=$WORK
    WORK=$S/replay start_game "$GAME" --replay=../recording.txt --record ../replayed.txt
    WORK=$WORK_SAVED
    [[ ${2:-} == ignored ]] && xdotool key alt+g
    sleep "$(awk -v ms="$total_ms" 'BEGIN { print ms / 1000 }')"
    sleep 1
    expect "$1: the replay stands still at its end" kill -0 "$GAME_PID"
    shot "$1_end"
}
replay_ended() {  # replay_ended NAME: the replay, ended by SIGTERM, has the window's state
    local S=$WORK/s_$1
    ended
    expect "$1: --replay ends on the window's state" \
        test "$(sed -n 's/^# end: //p' "$S/replayed.txt")" == "$(sed -n 's/^# end: //p' "$S/recording.txt")"
    expect "$1: --replay leaves the window's table" cmp "$S/window/Vostrel.qwe" "$S/replay/Vostrel.qwe"
}

case_refused() {
# Refused before the window opens (no display is needed to tell): what is not a recording,
# exit 2 with the line named; a place the recording cannot be written, exit 1.
mkdir -p "$WORK/bad"
printf 'hello\n' >"$WORK/bad/text"
printf '# vostrel recording 1\nwait 5\nwait soon\n' >"$WORK/bad/line"
printf '# vostrel recording 1\nwait 5\nclick 1 2\n' >"$WORK/bad/command"
head -c 4096 "$GAME" >"$WORK/bad/binary"
for bad in missing . binary text line command; do
    msg=$(cd "$WORK/bad" && DISPLAY='' "$GAME" --replay $bad 2>&1 >/dev/null) && status=0 || status=$?
    expect "--replay $bad: exit 2 and one line ($msg)" \
        test "$status" -eq 2 -a "$(wc -l <<<"$msg")" -eq 1 -a -n "$msg"
done
expect "--replay names the malformed line" grep -q "line 3" <<<"$(DISPLAY='' "$GAME" --replay "$WORK/bad/line" 2>&1)"
for place in /proc "$WORK/bad/text"; do
    msg=$(DISPLAY='' "$GAME" --record="$place/recording.txt" 2>&1) && status=0 || status=$?
    expect "--record=FILE into $place: exit 1, says so ($msg)" \
        test "$status" -eq 1 -a "${msg#*cannot record}" != "$msg"
done
}

case_startup() {
# Held at start-up, as soon as the window shows (its timers count from its first frame, so
# the hold may fall just before they start), then ended by Alt+F4 with no window manager to
# take it.
S=$WORK/s_startup
mkdir -p "$S/start"
open_table "$S/start/Vostrel.qwe"
cp -r "$S/start" "$S/window"
(cd "$S/window" && SDL_AUDIODRIVER=dummy exec "$GAME" --record ../recording.txt >game.log 2>&1) &
GAME_PID=$!
for _ in $(seq 500); do
    WID=$(xdotool search --onlyvisible --name '^Vostrel' 2>/dev/null | head -1 || true)
    [[ -n $WID ]] && break
    sleep 0.01
done
held 0.4
sleep 1
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool key alt+F4
ended
checked startup
replay_ended startup
}

case_attract() {
# Held in the attract mode, ended by SIGTERM.
session attract
held 0.4
sleep 0.5
kill -TERM "$GAME_PID"
ended
checked attract
# The replay stands on the sim's picture of its end, pixel for pixel.
cp -r "$S/start" "$S/shot"
{ cat "$S/recording.txt"; echo "shot end.bmp"; } >"$S/shot/script.txt"
(cd "$S/shot" && "$SIM" script.txt >/dev/null && convert end.bmp "$WORK/attract_sim_end.png")
expect "attract: the replay stands on the sim's picture of its end" \
    same_region attract_end 0 0 attract_sim_end 0 0 1024 768
replay_ended attract


# A recording that CRLF line ends (a copy edited elsewhere) replays as it is.
S=$WORK/s_attract
sed 's/$/\r/' "$S/recording.txt" >"$S/crlf.txt"
rm -rf "$S/crlf" && cp -r "$S/start" "$S/crlf"
WORK_SAVED=$WORK
WORK=$S/crlf start_game "$GAME" --replay ../crlf.txt --record ../crlf_replayed.txt
WORK=$WORK_SAVED
sleep "$(awk '$1 == "wait" { t += $2 } END { print t / 1000 + 1 }' "$S/recording.txt")"
ended
expect "a CRLF recording replays to the same state" \
    test "$(sed -n 's/^# end: //p' "$S/crlf_replayed.txt")" == "$(sed -n 's/^# end: //p' "$S/recording.txt")"
}

case_game() {
# Held in a game, ended by Game > Quit (Alt+G, then Quit's access key Q).
session game
xdotool key alt+g
sleep 0.3
xdotool key Return
moves 6
held 0.4
moves 3
xdotool key alt+g
sleep 0.5
xdotool key q
ended
expect "game: the window skipped ticks" grep -q '^skip ' "$S/recording.txt"
for what in "keydown 18 alt 0" "keydown 71 alt 103" "keydown 81 113" "mousedown [0-9]* [0-9]* left"; do
    expect "game: the recording holds '$what'" grep -q "^$what" "$S/recording.txt"
done
checked game ignored
# The quit replayed stands still there, its menu closed by the choice.
expect "game: the replay's end shows the menu closed" test "$(pixel game_end 12 30)" != 0,0,128
sleep 1
shot game_held
expect "game: the end stands still" same_region game_end 0 0 game_held 0 0 1024 768
# Then the player's input reaches the game again: Alt+G opens the Game menu.
xdotool key alt+g
sleep 0.5
shot game_taken_over
expect_pixel game_taken_over 12 30 0,0,128 "game: the player takes over from the quit: Alt+G opens the Game menu"
ended
n=$(($(sed -n '/^dump$/=' "$S/recording.txt") - 1))
expect "game: the replay gave the game the recording's inputs at their times" \
    test "$(head -n "$n" "$S/recording.txt")" == "$(head -n "$n" "$S/replayed.txt")"
}

case_quit_button() {
# Held in the attract mode, ended by the QUIT button.
session quit_button
held 0.4
xdotool mousemove $(at 485 527) click 1
ended
checked quit_button
replay_ended quit_button
}

case_full() {
# On a full disk (a file-size limit of 1 KiB) the recording stops at its last whole line,
# says so once, and the game plays on.
S=$WORK/s_full
mkdir -p "$S/start"
open_table "$S/start/Vostrel.qwe"
cp -r "$S/start" "$S/window"
cp -r "$S/start" "$S/sim"
WORK_SAVED=$WORK
# shellcheck disable=SC2016  # the inner shell expands them
WORK=$S/window start_game /bin/bash -c 'ulimit -f 1; exec "$0" "$@"' "$GAME" --record ../recording.txt
WORK=$WORK_SAVED
xdotool key alt+g
sleep 0.3
xdotool key Return
xdotool key --delay 30 Left Right Left Right Left Right Left Right Left Right Left Right Left \
    Right Left Right Left Right Left Right Left Right Left Right Left Right Left Right Left Right
moves 3
expect "full: the game plays on" kill -0 "$GAME_PID"
ended
expect "full: said once" test "$(grep -c 'vostrel: the recording stopped: File too large' "$S/window/game.log")" -eq 1
expect "full: the recording ends with a whole line" test "$(tail -c 1 "$S/recording.txt" | od -An -c | tr -d ' ')" == '\n'
expect "full: no more than the limit" test "$(stat -c %s "$S/recording.txt")" -le 1024
(cd "$S/sim" && "$SIM" ../recording.txt >out.txt 2>err.txt)
expect "full: what was written plays in the sim ($(cat "$S/sim/err.txt"))" test $? -eq 0
}

case_huge() {
# A recorded size beyond any the screen could give is held to it: on 3840 x 2160 the window
# stays on the screen, at its scale of 3.
printf '%s\n' '# vostrel recording 1' '#! args: --screen 1280x720' 'wait 300' \
    'resize 100000 100000' 'wait 700' 'resize 3000 2000' 'wait 700' >"$WORK/huge.txt"
start_game "$GAME" --replay huge.txt
sleep 1.5
size=$(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
expect "a huge recorded size leaves the window on the screen ($size)" test "$size" == 3840x2160
expect "the game plays on" kill -0 "$GAME_PID"
ended
}

case ${4:-} in
    refused) WORK=$2 && mkdir -p "$WORK" ;;
    huge) start_x "$2" 3840x2160 ;;
    startup | attract | game | quit_button | full) start_x "$2" ;;
    *) echo "usage: record_replay_test.sh GAME WORK SIM refused|startup|attract|game|quit_button|full|huge" >&2
       exit 2 ;;
esac
rm -rf "${WORK:?}"/s_* "$WORK"/*.png
"case_$4"
exit $((FAILS > 0))
