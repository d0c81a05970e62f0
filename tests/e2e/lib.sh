# shellcheck shell=bash
# Helpers for the end-to-end tests: a private X server, the game in it, screenshots, pixels.
set -euo pipefail
# Ended by a signal (a time-out, Ctrl+C), a script still runs its EXIT trap, which ends what it
# started.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

start_x() {  # start_x WORKDIR [WIDTHxHEIGHT]   (1024x768 unless given)
    WORK=$1
    mkdir -p "$WORK"
    rm -f "$WORK"/*.png "$WORK/display"
    # Xvfb picks a free display itself and writes its number when it is ready.
    # -noreset: a game that quits leaves the server up for the next one at once.
    # XVFB_ARGS: more arguments, such as "-extension MIT-SHM" for a server that shares no memory.
    # shellcheck disable=SC2086  # the arguments are words
    Xvfb -displayfd 3 -screen 0 "${2:-1024x768}x24" -nolisten tcp -noreset ${XVFB_ARGS:-} \
        3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s $WORK/display ]] && break; sleep 0.1; done
    [[ -s $WORK/display ]] || { echo "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
    DISPLAY=":$(head -1 "$WORK/display")"
    export DISPLAY
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "Xvfb does not answer"; cat "$WORK/xvfb.log"; exit 1
}

start_game() {  # start_game BINARY [ARG...]   (runs in WORK, so the high-score file lands there)
    local bin; bin=$(realpath "$1")   # GAME_AUDIO: SDL's audio driver (dummy unless set)
    shift
    (cd "$WORK" && SDL_AUDIODRIVER=${GAME_AUDIO:-dummy} exec "$bin" "$@" >"$WORK/game.log" 2>&1) &
    GAME_PID=$!
    wait_for_window
}

wait_for_window() {  # the game's window as WID, a second after it shows
    for _ in $(seq 100); do
        WID=$(xdotool search --name '^Vostrel' 2>/dev/null | head -1 || true)
        [[ -n ${WID:-} ]] && break
        sleep 0.1
    done
    [[ -n ${WID:-} ]] || { echo "no game window"; cat "$WORK/game.log"; exit 1; }
    sleep 1
    xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

start_wm() {  # start_wm MANAGER [ARG...]: WM_PID, its own process group; false when it does not come up
    local cmd
    case $1 in
      openbox | icewm) cmd=("$@") ;;
      xfwm4) cmd=(xfwm4 "${@:2}") ;;
      mutter) cmd=(mutter --x11 --replace --sm-disable "${@:2}") ;;
      kwin) cmd=(kwin_x11 --replace "${@:2}") ;;
      *) echo "start_wm: no manager $1"; return 1 ;;
    esac
    command -v "${cmd[0]}" >/dev/null || { echo "${cmd[0]} is not installed"; return 1; }
    # A desktop's session bus: xfwm4 keeps its settings there, mutter and kwin their services.
    setsid dbus-run-session -- "${cmd[@]}" >"$WORK/wm.log" 2>&1 &
    WM_PID=$!
    # Up once it announces itself on the root window (a loaded machine may take a while).
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { sleep 1; return 0; }
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "$1 did not come up:"; tail -5 "$WORK/wm.log"
    return 1
}

stop_all() {  # ends the game and the X server this script started; either may be started again
    [[ -n ${GAME_PID:-} ]] && kill "$GAME_PID" 2>/dev/null || true
    [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    GAME_PID='' XVFB_PID=''
}

shot() {  # shot NAME  -> $WORK/NAME.png
    import -window root "$WORK/$1.png"
}

pixel() {  # pixel NAME X Y  -> "R,G,B"
    convert "$WORK/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

same_region() {  # same_region SHOT_A XA YA SHOT_B XB YB W H: the two crops match exactly
    convert "$WORK/$1.png" -crop "$7x$8+$2+$3" +repage "$WORK/crop_a.png"
    convert "$WORK/$4.png" -crop "$7x$8+$5+$6" +repage "$WORK/crop_b.png"
    [[ $(compare -metric AE "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1) == 0 ]]
}

wait_pixel() {  # wait_pixel X Y R,G,B SECONDS: until the window shows that colour there
    local until=$((SECONDS + $4))
    while ((SECONDS < until)); do
        shot poll
        [[ $(pixel poll "$1" "$2") == "$3" ]] && return 0
        sleep 1
    done
    return 1
}

open_table() {  # open_table FILE: a high-score table that any score enters (its tenth value is
    # the lowest there is)
    printf '%s\r\n' 9000 8000 7000 6000 5000 4000 3000 2000 1000 -2147483648 \
        'Ada' 'Bo' 'Cy' 'Di' 'Ed' 'Flo' 'Gus' 'Hal' 'Ivy' 'Jo' >"$1"
}

# expect_frame_memory WHAT SCALE: an enlarged frame lies in memory shared with a local server,
# unless that is switched off or the server has none; at scale 1 the pixels travel inside the
# requests. (SDL's own surface may use such memory too.)
expect_frame_memory() {
    [[ ${VOSTREL_SDL_SURFACE:-} == 1 ]] && return 0
    local shared server
    # A System V segment, or the memory handed to the server as a file.
    shared=$(grep -cE 'SYSV|memfd:vostrel-frame' "/proc/$GAME_PID/maps" || true)
    server=$(xdpyinfo -queryExtensions | grep -c MIT-SHM || true)
    if (($2 > 1)) && [[ ${VOSTREL_X_SHM:-} != 0 && $server != 0 ]]; then
        expect "$1 frames through memory shared with the server" test "$shared" -eq 1
    else
        expect "$1 frames inside the requests, no shared memory" test "$shared" -eq 0
    fi
}

FAILS=0
expect() {  # expect WHAT COMMAND...
    if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; FAILS=$((FAILS + 1)); fi
}
expect_pixel_at() {  # expect_pixel_at NAME "X Y" R,G,B WHAT: the point as one word
    local x y
    read -r x y <<<"$2"
    expect_pixel "$1" "$x" "$y" "$3" "$4"
}
expect_pixel() {  # expect_pixel NAME X Y R,G,B WHAT
    local got
    got=$(pixel "$1" "$2" "$3")
    if [[ $got != "$4" ]]; then
        echo "FAIL $5: pixel ($2,$3) of $1 is $got, expected $4"
        FAILS=$((FAILS + 1))
    else
        echo "ok   $5"
    fi
}
