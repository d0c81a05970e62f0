#!/usr/bin/env bash
# A replay fits any window: a session recorded at 1024 x 768 without a window manager (ended by
# the display going away under it), replayed
# maximized at 1920 x 1080 under openbox, shows the form laid out at its recorded size, whole in
# the middle of the window, and black around it (nothing left of another picture); once it has
# ended, the player's first key gives the game the window's own size. In a smaller window the
# form is scaled down to fit.
# replay_window_test.sh BINARY WORKDIR
source "$(dirname "$0")/lib.sh"
GAME=$(realpath "$1")
stop_case() {
    if [[ -n ${WM_PID:-} ]]; then kill -- "-$WM_PID" 2>/dev/null || true; fi
    stop_all
}
trap stop_case EXIT

start_x "$2" 1024x768
rm -f "$WORK/recording.txt"
start_game "$GAME" --record "$WORK/recording.txt"
# New Game, a few moves, and after about four seconds the display goes away under the game:
# it ends as SIGTERM ends it, with one line that says so and the recording's end written.
xdotool mousemove $((112 + 279)) $((125 + 534)) click 1
sleep 1
xdotool keydown Right sleep 1 keyup Right key space
sleep 2
kill "$XVFB_PID"
status=0
for _ in $(seq 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
wait "$GAME_PID" 2>/dev/null || status=$?
GAME_PID=
stop_all
expect "the display gone, the game ends (status $status)" test "$status" -eq 1
expect "one line on standard error says so ($(cat "$WORK/game.log"))" \
    test "$(cat "$WORK/game.log")" = "vostrel: the connection to the display $DISPLAY was lost"
expect "the recording's end is written" grep -q '^# end: ' <(tail -1 "$WORK/recording.txt")
expect "recorded at 1024x768" grep -q '^#! args: --screen 1024x768$' "$WORK/recording.txt"

start_x "$2" 1920x1080
setsid openbox >"$WORK/wm.log" 2>&1 &
WM_PID=$!
for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
sleep 0.5
start_game "$GAME" --replay "$WORK/recording.txt"
# The form at 1024 x 768 in the middle of 1920 x 1080: its corner at 448, 156; the game screen
# at 112, 125 in it.
X0=448 Y0=156
expect "the replayed click on New Game hides the button bar" \
    wait_pixel $((X0 + 112 + 245)) $((Y0 + 125 + 543)) 0,0,0 10
shot playing
expect_pixel playing $((X0 + 1004)) $((Y0 + 10)) 192,192,192 "the menu bar reaches the form's right"
expect_pixel playing $((X0 + 112)) $((Y0 + 125 + 325)) 0,0,128 "the water begins at the game screen's left"
nonblack() {  # nonblack SHOT X Y W H: how many pixels of the part are not black
    convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -fill white +opaque black \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
for part in "0 0 1920 $Y0" "0 $((Y0 + 768)) 1920 $((1080 - Y0 - 768))" "0 $Y0 $X0 768" \
            "$((X0 + 1024)) $Y0 $((1920 - X0 - 1024)) 768"; do
    # shellcheck disable=SC2086  # the part's four numbers
    expect "black beside the form at ($part)" test "$(nonblack playing $part)" -eq 0
done

# The recording lasts about four seconds; its end stands still until a key.
sleep 5
shot ended
expect_pixel ended $((X0 + 1004)) $((Y0 + 10)) 192,192,192 "at its end, still the recorded layout"
expect_pixel ended 1900 $((Y0 + 10)) 0,0,0 "and black beside it"
xdotool key shift
sleep 1
shot mine
# The form is the window's now: 1920 x 1080, the game screen at 560, 281.
expect_pixel mine 1900 10 192,192,192 "after the key, the menu bar reaches the window's right"
expect_pixel mine 560 $((281 + 325)) 0,0,128 "the game screen is centred in the window"
expect_pixel mine 559 $((281 + 325)) 0,0,0 "black left of it"

# In a smaller window (800 x 600, no manager) the recorded form is scaled down to fit: by
# 0.78125, its menu bar across the whole window, the game screen's water from x = 88.
stop_case
WM_PID=
start_x "$2" 800x600
start_game "$GAME" --replay "$WORK/recording.txt"
shot smaller
expect_pixel smaller 795 8 192,192,192 "in a smaller window the menu bar reaches its right edge"
expect_pixel smaller 89 352 0,0,128 "the water begins at the scaled game screen's left"
expect_pixel smaller 86 352 0,0,0 "black left of it"

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "replay window checks passed"
