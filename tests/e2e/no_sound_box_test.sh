#!/usr/bin/env bash
# Without a sound device the game shows its error in a box titled "Vostrel" and ends when the
# box is closed by Enter or by Escape, on a bare X server where no window manager gives the
# box the keyboard.
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"

for key in Return Escape; do
    xdotool mousemove 0 0  # nowhere near the box
    (cd "$WORK" && SDL_AUDIODRIVER=no-such-device exec "$(realpath "$1")" >"$WORK/game.log" 2>&1) &
    GAME_PID=$!
    BOX=
    for _ in $(seq 100); do
        # SDL names its box in UTF-8 only, which xdotool's search does not read.
        BOX=$(xwininfo -root -children | awk '$2 == "\"Vostrel\":" { print $1; exit }')
        [[ -n $BOX ]] && break
        sleep 0.1
    done
    expect "the box shows" test -n "$BOX"
    sleep 0.5
    expect "the box is titled Vostrel" \
        grep -q '^_NET_WM_NAME(UTF8_STRING) = "Vostrel"$' <(xprop -id "$BOX" _NET_WM_NAME)
    shot "box_$key"
    xdotool key "$key"
    for _ in $(seq 20); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        echo "FAIL $key does not close the box"
        FAILS=$((FAILS + 1))
        kill "$GAME_PID"
        wait "$GAME_PID" || true
    else
        status=0
        wait "$GAME_PID" || status=$?
        expect "$key closes the box and the game ends with status 1" test "$status" -eq 1
    fi
    GAME_PID=
    expect "the reason is on standard error too" \
        grep -q "Failed to Create DirectSound" "$WORK/game.log"
done

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "end-to-end no-sound-device checks passed"
