#!/usr/bin/env bash
# Restored from maximized, under each window manager and on two screens, the window holds the
# whole game screen and the menu bar at the factor the maximized window had (800 x 600 times
# it), placed by the manager inside the work area: the labels at the top, the water at the left
# and right edges and the button bar at the bottom are where the restored layout puts them.
# Each case has an X server and a manager of its own; they run side by side.
# restore_test.sh BINARY WORKDIR
source "$(dirname "$0")/lib.sh"
BIN=$(realpath "$1") ROOT=$2
mkdir -p "$ROOT"

CASES=()
for wm in openbox xfwm4 icewm mutter kwin; do
    for screen in 1920x1080 2560x1440; do CASES+=("$wm $screen"); done
done


stop_case() {
    if [[ -n ${WM_PID:-} ]]; then kill -- "-$WM_PID" 2>/dev/null || true; fi
    stop_all
}

geometry() {  # geometry WID -> "X Y W H" of the window's inside, on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

work_area() {  # the current desktop's work area (the screen where none is set): "X Y W H"
    local d area
    d=$(xprop -root _NET_CURRENT_DESKTOP 2>/dev/null | awk -F' = ' '/=/ {print $2}')
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | awk -F' = ' '/=/ {print $2}' | tr -d ',' |
        awk -v d="${d:-0}" '{print $(4*d+1), $(4*d+2), $(4*d+3), $(4*d+4)}')
    [[ -n $area ]] || area="0 0 $(xdpyinfo | awk '/dimensions:/ {print $2}' | tr x ' ')"
    echo "$area"
}

wait_geometry() {  # wait_geometry WID TEST: until TEST (on $GEO) holds, 10 s at most
    local until=$((SECONDS + 10))
    while ((SECONDS <= until)); do
        GEO=$(geometry "$1")
        eval "$2" && return 0
        sleep 0.1
    done
    return 1
}

# The form's layout in a window W x H: scale S, form FW x FH, the game screen's top-left corner
# GX, GY in form pixels (centred on the outer size, below the 20-pixel menu bar).
layout() {  # layout W H
    S=$(($1 / 800 < $2 / 600 ? $1 / 800 : $2 / 600))
    ((S >= 1)) || S=1
    FW=$(($1 / S)) FH=$(($2 / S))
    GX=$((FW / 2 - 400)) GY=$((FH / 2 - 279 + 20))
}
at() { echo $((($1) * S + S / 2)) $((($2) * S + S / 2)); }

# A part of the game screen (form pixels X Y W H from its corner) as SHOT shows it, brought
# back to one window pixel a form pixel: the same in two shots when the game screen is whole
# and where each layout puts it.
part() {  # part SHOT OUT X Y W H
    convert "$WORK/$1.png" -crop "$(($5 * S))x$(($6 * S))+$(((GX + $3) * S))+$(((GY + $4) * S))" \
        +repage -sample "$5x$6!" "$WORK/$2.png"
}
same() { [[ $(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1) == 0 ]]; }

# The four edges: the labels and score panel at the top, the button bar at the bottom.
edges() {  # edges SHOT
    part "$1" "$1_top" 0 0 800 41
    part "$1" "$1_bottom" 0 520 800 39
}

run_case() {  # run_case MANAGER SCREEN
    local wm=$1 screen=$2 name=$1-$2
    FAILS=0
    start_x "$ROOT/$name" "$screen"
    trap stop_case EXIT
    xdotool mousemove 100 100
    start_wm "$wm" || { echo "FAIL $name: $wm cannot run here"; return 1; }
    read -r AX AY AW AH <<<"$(work_area)"
    echo "     work area ${AW}x$AH at $AX,$AY"
    start_game "$BIN"
    expect "$name: maximized over the work area" \
        wait_geometry "$WID" '[[ $GEO == "$AX $AY $AW $AH" ]]'
    sleep 1
    layout "$AW" "$AH"
    local maxS=$S
    import -window "$WID" "$WORK/max.png"
    edges max

    wmctrl -i -r "$WID" -b remove,maximized_vert,maximized_horz
    expect "$name: restored" wait_geometry "$WID" \
        '! xprop -id "$WID" _NET_WM_STATE | grep -q MAXIMIZED'
    # A manager that restores to the size it keeps itself takes a moment more.
    wait_geometry "$WID" '[[ ${GEO#* * } != "$AW $AH" ]]' || true
    sleep 1
    GEO=$(geometry "$WID")
    read -r RX RY RW RH <<<"$GEO"
    # The largest factor up to the maximized one at which the work area holds 800 x 600.
    local want=$maxS
    while ((want > 1 && (800 * want > AW || 600 * want > AH))); do want=$((want - 1)); done
    echo "     maximized at factor $maxS; restored $GEO"
    # icewm keeps the work area's size for a window that opened maximized.
    if [[ $wm == icewm ]]; then
        expect "$name: restored to the work area's size, as icewm does (${RW}x$RH)" \
            test "$RW $RH" = "$AW $AH"
    else
        expect "$name: restored to $((800 * want))x$((600 * want)) (${RW}x$RH)" \
            test "$RW $RH" = "$((800 * want)) $((600 * want))"
    fi
    expect "$name: inside the work area" \
        test "$RX" -ge "$AX" -a "$RY" -ge "$AY" -a $((RX + RW)) -le $((AX + AW)) \
        -a $((RY + RH)) -le $((AY + AH))
    layout "$RW" "$RH"
    expect "$name: restored at factor $maxS" test "$S" -eq "$maxS"
    import -window "$WID" "$WORK/restored.png"
    edges restored
    expect "$name: the top of the game screen whole" same max_top restored_top
    expect "$name: the bottom of the game screen whole" same max_bottom restored_bottom
    expect_pixel_at restored "$(at "$GX" $((GY + 325)))" 0,0,128 "$name: the water at the left edge"
    expect_pixel_at restored "$(at $((GX + 799)) $((GY + 325)))" 0,0,128 \
        "$name: the water at the right edge"
    expect_pixel_at restored "$(at $((FW - 20)) 10)" 192,192,192 "$name: the menu bar above it"
    # The game's own activation requests carry a time (xdotool's, not sent here, do not).
    expect "$name: no activation without a time stamp" \
        eval '! grep -q "timestamp of 0" "$WORK/wm.log"'
    return $((FAILS > 0))
}

for c in "${CASES[@]}"; do
    read -r wm screen <<<"$c"
    (run_case "$wm" "$screen" >"$ROOT/$wm-$screen.log" 2>&1) &
    PIDS+=("$!")
done
stop_cases() {  # stopped early, each case still ends what it started
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait
}
trap stop_cases EXIT
failed=()
for i in "${!CASES[@]}"; do
    read -r wm screen <<<"${CASES[$i]}"
    wait "${PIDS[$i]}" && result=passed || { result=FAILED; failed+=("$wm-$screen"); }
    printf '== %-8s %-9s %s\n' "$wm" "$screen" "$result"
    sed 's/^/   /' "$ROOT/$wm-$screen.log"
done
if ((${#failed[@]})); then echo "failed: ${failed[*]}"; exit 1; fi
echo "restore checks passed"
