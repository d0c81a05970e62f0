# Helpers for the end-to-end tests: a private X server, the game in it, screenshots, pixels.
set -euo pipefail

start_x() {  # start_x WORKDIR
    WORK=$1
    mkdir -p "$WORK"
    rm -f "$WORK"/*.png
    for n in $(seq 90 140); do
        if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then DISPLAY_NUM=$n; break; fi
    done
    Xvfb ":$DISPLAY_NUM" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$DISPLAY_NUM"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1
}

start_game() {  # start_game BINARY   (runs in WORK, so the high-score file lands there)
    local bin; bin=$(realpath "$1")
    (cd "$WORK" && SDL_AUDIODRIVER=dummy exec "$bin" >"$WORK/game.log" 2>&1) &
    GAME_PID=$!
    for _ in $(seq 100); do
        WID=$(xdotool search --name '^Vostrel' 2>/dev/null | head -1 || true)
        [[ -n ${WID:-} ]] && break
        sleep 0.1
    done
    [[ -n ${WID:-} ]] || { echo "no game window"; cat "$WORK/game.log"; exit 1; }
    sleep 1
    xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

stop_all() {
    [[ -n ${GAME_PID:-} ]] && kill "$GAME_PID" 2>/dev/null || true
    [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
}

shot() {  # shot NAME  -> $WORK/NAME.png
    import -window root "$WORK/$1.png"
}

pixel() {  # pixel NAME X Y  -> "R,G,B"
    convert "$WORK/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

FAILS=0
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
