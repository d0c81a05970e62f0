#!/usr/bin/env bash
# A work area smaller than the game (a panel on a 1024 x 600 netbook screen, icewm's taskbar on
# 800 x 600): the maximized window shows the whole form scaled down to fit, the four buttons of
# the button bar whole; a click on New Game, mapped back, starts a game. Both cases side by
# side, each with an X server and a manager of its own.
# short_work_area_test.sh BINARY WORKDIR STRUT_PANEL
source "$(dirname "$0")/lib.sh"
BIN=$(realpath "$1") ROOT=$2 PANEL=$3
mkdir -p "$ROOT"

# case: manager, screen, a panel's height at the top (0 for none)
CASES=("openbox 1024x600 40" "icewm 800x600 0")

stop_case() {
    if [[ -n ${PANEL_PID:-} ]]; then kill "$PANEL_PID" 2>/dev/null || true; fi
    if [[ -n ${WM_PID:-} ]]; then kill -- "-$WM_PID" 2>/dev/null || true; fi
    stop_all
}

work_area() {  # "X Y W H" of the first desktop
    xprop -root _NET_WORKAREA 2>/dev/null | awk -F' = ' '/=/ {print $2}' | tr -d ',' |
        awk '{print $1, $2, $3, $4}'
}

run_case() {  # run_case MANAGER SCREEN PANEL
    local wm=$1 name=$1-$2 panel=$3
    FAILS=0
    start_x "$ROOT/$name" "$2"
    trap stop_case EXIT
    start_wm "$wm" || { echo "FAIL $name: $wm cannot run here"; return 1; }
    if ((panel)); then
        "$PANEL" "$panel" &
        PANEL_PID=$!
        for _ in $(seq 50); do [[ $(work_area) == "0 $panel "* ]] && break; sleep 0.1; done
    fi
    sleep 1
    read -r AX AY AW AH <<<"$(work_area)"
    echo "     work area ${AW}x$AH at $AX,$AY"
    expect "$name: the work area is shorter than the game" test "$AH" -lt 600
    start_game "$BIN"
    sleep 1
    local geo
    geo=$(xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    expect "$name: the window covers the work area ($geo)" test "$geo" = "$AX $AY $AW $AH"
    # The form: the least form widened to the work area's shape, scaled down by F to fit, in
    # the middle; the game screen's corner GX, GY in form pixels.
    read -r FW FH F OX OY <<<"$(python3 -c "
w, h = $AW, $AH
f = min(w / 800, h / 600)
fw, fh = max(round(w / f), 800), max(round(h / f), 600)
s = min(w / fw, h / fh)
dw, dh = round(fw * s), round(fh * s)
print(fw, fh, dw / fw, (w - dw) // 2, (h - dh) // 2)")"
    GX=$((FW / 2 - 400)) GY=$((FH / 2 - 279 + 20))
    echo "     form ${FW}x$FH shown at $F"
    at() { python3 -c "print(int($OX + ($1 + 0.5) * $F), int($OY + ($2 + 0.5) * $F))"; }
    import -window "$WID" "$WORK/shown.png"
    convert "$WORK/shown.png" "$WORK/shown_view.png"
    # Each button: its face inside, and the black below its bottom edge, are in the window.
    local b=0
    for left in 242 322 402 480; do
        b=$((b + 1))
        expect_pixel_at shown "$(at $((GX + left + 3)) $((GY + 522 + 3)))" 192,192,192 \
            "$name: button $b, its face"
        expect_pixel_at shown "$(at $((GX + left + 37)) $((GY + 522 + 30)))" 0,0,0 \
            "$name: button $b, black below its bottom edge"
    done
    expect_pixel_at shown "$(at $((GX + 20)) $((GY + 325)))" 0,0,128 "$name: the water"
    read -r x y <<<"$(at $((GX + 279)) $((GY + 534)))"
    xdotool mousemove $((AX + x)) $((AY + y)) click 1
    sleep 0.7
    import -window "$WID" "$WORK/newgame.png"
    expect_pixel newgame "$x" "$y" 0,0,0 "$name: a click on New Game starts a game"
    return $((FAILS > 0))
}

for c in "${CASES[@]}"; do
    read -r wm screen panel <<<"$c"
    (run_case "$wm" "$screen" "$panel" >"$ROOT/$wm-$screen.log" 2>&1) &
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
    read -r wm screen _ <<<"${CASES[$i]}"
    wait "${PIDS[$i]}" && result=passed || { result=FAILED; failed+=("$wm-$screen"); }
    printf '== %-8s %-9s %s\n' "$wm" "$screen" "$result"
    sed 's/^/   /' "$ROOT/$wm-$screen.log"
done
if ((${#failed[@]})); then echo "failed: ${failed[*]}"; exit 1; fi
echo "short work area checks passed"
