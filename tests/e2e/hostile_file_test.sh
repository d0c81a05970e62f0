#!/usr/bin/env bash
# Hostile high-score files in the real window: a line of 50 MB is drawn clipped to the list
# without a crash and with bounded memory, a value line of 50 MB gives an error box that fits
# the screen, and a FIFO in place of the file does not hang the start: the built-in table
# shows. Screen 1024x768 as in window_test.sh.
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"

# ink NAME X Y W H -> the share of dark pixels in the box (0 when it is all light)
ink() {
    convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 60% -negate \
        -format '%[fx:mean]' info:
}
expect_ink() {  # expect_ink NAME X Y W H WHAT
    local got; got=$(ink "$1" "$2" "$3" "$4" "$5")
    if awk "BEGIN{exit !($got > 0.02)}"; then echo "ok   $6"; else
        echo "FAIL $6: no text in ${4}x$5+$2+$3 of $1 ($got)"; FAILS=$((FAILS + 1)); fi
}

# Entry 1's line is 50 MB of text.
python3 - "$WORK/Vostrel.qwe" <<'PY'
import sys
lines = ["100"] * 10 + ["100 " + "Pellox the long-winded " * 2_200_000] + ["100     line"] * 9
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode())
PY
start_game "$1"
xdotool mousemove 471 659 click 1   # the HighScore button
sleep 1
shot huge_line
expect_ink huge_line 396 288 60 11 "the start of the 50 MB line"
expect_ink huge_line 560 288 38 11 "the 50 MB line reaches the list's right edge"
expect_pixel huge_line 606 292 192,192,192 "the 50 MB line stops at the list's edge"
expect_ink huge_line 396 300 60 11 "the next line below it"
if kill -0 "$GAME_PID" 2>/dev/null; then echo "ok   the game still runs"; else
    echo "FAIL the game ended"; FAILS=$((FAILS + 1)); fi
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")
if ((hwm < 400 * 1024)); then echo "ok   peak memory ${hwm} kB"; else
    echo "FAIL peak memory ${hwm} kB"; FAILS=$((FAILS + 1)); fi
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true

# A value line of 50 MB: its error box fits the screen, the text runs out at the box's edge,
# and OK closes it.
python3 - "$WORK/Vostrel.qwe" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"1" * 50_000_000 + b"\r\n")
PY
start_game "$1"
shot huge_value
expect_pixel huge_value 3 337 0,0,128 "the error box's caption bar starts on the screen"
expect_ink huge_value 900 372 100 12 "the message reaches the box's right edge"
xdotool mousemove 511 419 click 1   # OK
sleep 0.5
shot huge_value_ok
expect_pixel huge_value_ok 511 419 0,0,128 "OK closed the box: the water shows again"
kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true

# A FIFO as the table: the start does not wait on it, and the built-in table shows.
rm -f "$WORK/Vostrel.qwe"; mkfifo "$WORK/Vostrel.qwe"
start_game "$1"
xdotool mousemove 471 659 click 1
sleep 1
shot fifo
expect_ink fifo 396 288 60 11 "the built-in table's first line"
[[ -p $WORK/Vostrel.qwe ]] && echo "ok   nothing written at start-up" ||
    { echo "FAIL the FIFO was replaced at start-up"; FAILS=$((FAILS + 1)); }
rm -f "$WORK/Vostrel.qwe"

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "hostile file checks passed"
