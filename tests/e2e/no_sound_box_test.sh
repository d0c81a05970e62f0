#!/usr/bin/env bash
# Without a sound device the game shows its error in its own error box (the error icon, the
# title "Vostrel" in the box's title bar, OK) in a small window titled "Vostrel", and ends when
# the box is closed: by Enter or Escape on a bare X server, where no window manager gives the
# box the keyboard, by a click on OK, by SIGTERM, and under a window manager by its close. A
# kill -9 of the game leaves no process of it and no box.
source "$(dirname "$0")/lib.sh"
stop_case() {
    [[ -n ${WM_PID:-} ]] && kill -- "-$WM_PID" 2>/dev/null
    stop_all
}
trap stop_case EXIT
start_x "$2"

find_box() {  # BOX: the box's window, once it shows (a loaded machine may take a while)
    BOX=
    for _ in $(seq 300); do
        BOX=$(xdotool search --onlyvisible --name '^Vostrel$' 2>/dev/null | head -1 || true)
        [[ -n $BOX ]] && return 0
        sleep 0.1
    done
    return 1
}

# How the box is closed; the status the game ends with then.
for how in Return Escape click TERM KILL manager; do
    if [[ $how == manager ]]; then
        start_wm openbox || { echo "FAIL manager: openbox does not come up"; exit 1; }
    fi
    xdotool mousemove 0 0  # nowhere near the box
    (cd "$WORK" && SDL_AUDIODRIVER=no-such-device exec "$(realpath "$1")" >"$WORK/game.log" 2>&1) &
    GAME_PID=$!
    if ! find_box; then
        echo "FAIL $how: the box shows; the game said:"; cat "$WORK/game.log"
        [[ $how == manager ]] && { echo "the manager said:"; tail -5 "$WORK/wm.log"; }
        exit 1
    fi
    echo "ok   $how: the box shows"
    sleep 0.5
    expect "$how: the box's window is titled Vostrel" \
        grep -q '^_NET_WM_NAME(UTF8_STRING) = "Vostrel"$' <(xprop -id "$BOX" _NET_WM_NAME)
    eval "$(xdotool getwindowgeometry --shell "$BOX")"
    BX=$X BY=$Y
    import -window root "$WORK/box_$how.png"
    # The game's own box: its navy title bar, the red error icon, OK in the middle below.
    expect_pixel "box_$how" $((BX + WIDTH - 10)) $((BY + 10)) 0,0,128 "$how: the box's title bar"
    expect_pixel "box_$how" $((BX + 42)) $((BY + 52)) 255,0,0 "$how: the box's error icon"
    convert "$WORK/box_$how.png" -crop 48x12+$((BX + 4))+$((BY + 5)) +repage "$WORK/title_$how.png"
    expect "$how: the title Vostrel in the box's title bar, in white" test \
        "$(convert "$WORK/title_$how.png" -fill black +opaque white -format '%[fx:mean>0.05]' info:)" = 1
    children=$(pgrep -P "$GAME_PID" || true)
    status=0
    case $how in
      Return | Escape) xdotool key "$how" ;;
      click) xdotool mousemove $((BX + WIDTH / 2)) $((BY + HEIGHT - 20)) click 1 ;;
      TERM | KILL) kill "-$how" "$GAME_PID" ;;
      manager) wmctrl -i -c "$BOX" ;;
    esac
    for _ in $(seq 40); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        echo "FAIL $how does not close the box"
        FAILS=$((FAILS + 1))
        kill "$GAME_PID"
        wait "$GAME_PID" || true
    else
        wait "$GAME_PID" 2>/dev/null || status=$?
        case $how in
          TERM) want=1 ;;  # the box closes and the game ends as it does for any closing
          KILL) want=137 ;;
          *) want=1 ;;
        esac
        expect "$how: the game ends with status $want ($status)" test "$status" -eq "$want"
    fi
    GAME_PID=
    expect "$how: nothing of the game is left" \
        test -z "$(for c in $children; do kill -0 "$c" 2>/dev/null && echo "$c"; done)"
    sleep 0.3
    expect "$how: the box is gone" \
        test -z "$(xdotool search --onlyvisible --name '^Vostrel$' 2>/dev/null || true)"
    [[ $how == KILL ]] || expect "$how: the reason is on standard error too" \
        grep -q "^vostrel: Failed to Create DirectSound" "$WORK/game.log"
done

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "end-to-end no-sound-device checks passed"
