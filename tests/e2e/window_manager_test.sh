#!/usr/bin/env bash
# The window on the desktops players run: under each window manager, and with none, the first
# window covers the work area of its monitor (less a panel's strip, one monitor of two) and
# is known as maximized, or, where the manager refuses, covers it by itself; the game screen
# sits in its middle at the whole scale; a restore, a new size, a maximize again and a move
# to a larger monitor each move the game screen to the new middle; minimized and shown again,
# or back from another desktop, the picture comes back whole; New Game takes a click; Alt+F4
# and the manager's close end the game at once. Each case has an X server (and a manager) of
# its own, and the cases run side by side. Every manager has a session bus of its own, as on a
# desktop; GNOME on Wayland is mutter as the compositor of a virtual monitor, the game an X
# client of its XWayland.
# window_manager_test.sh BINARY WORKDIR STRUT_PANEL
source "$(dirname "$0")/lib.sh"
BIN=$(realpath "$1") ROOT=$2 PANEL=$3
mkdir -p "$ROOT"

# case, manager, screen, its monitors side by side (- for one), a panel's height, who makes the
# window cover the work area: the manager by maximizing it, or the game by itself.
CASES=(
  "none none 1920x1080 - 0 game"
  "openbox openbox 1920x1080 - 30 manager"
  "openbox-refusing openbox-refusing 1920x1080 - 0 game"
  "xfwm4 xfwm4 1920x1080 - 0 manager"
  "icewm icewm 2560x1440 - 0 manager"
  "mutter mutter 1920x1080 - 0 manager"
  "kwin kwin 1920x1080 - 0 manager"
  "mutter-wayland mutter-wayland 1920x1080 - 0 manager"
  "two-monitors none 3840x1080 1920x1080,1920x1080 0 game"
  "two-monitors-openbox openbox 4480x1440 1920x1080,2560x1440 0 manager"
)

# An openbox that maximizes nothing, whatever the window asks.
REFUSING_RC=$ROOT/openbox-refusing.xml
cat >"$REFUSING_RC" <<'EOF'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications><application class="*"><maximized>no</maximized></application></applications>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
EOF


start_case_wm() {  # start_case_wm MANAGER: the case's manager, or none
    case $1 in
      none) return 0 ;;
      openbox-refusing) start_wm openbox --config-file "$REFUSING_RC" ;;
      *) start_wm "$1" ;;
    esac
}

# start_wayland WORKDIR WIDTHxHEIGHT: mutter as a Wayland compositor on a virtual monitor, with
# its session bus and XWayland, in place of an X server and a manager; DISPLAY is XWayland's.
start_wayland() {
    WORK=$1
    mkdir -p "$WORK"
    rm -f "$WORK"/*.png "$WORK/x-env"
    command -v mutter >/dev/null || { echo "mutter is not installed"; return 1; }
    command -v Xwayland >/dev/null || { echo "Xwayland is not installed"; return 1; }
    export XDG_RUNTIME_DIR=$WORK/runtime
    install -d -m 700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY
    # XWayland puts its socket in /tmp/.X11-unix and mutter wants that folder writable by all,
    # as a desktop has it. Where it is not, root gives mutter a private one: clients reach
    # XWayland through its abstract socket all the same.
    local private=()
    if [[ -d /tmp/.X11-unix && $(stat -c %a /tmp/.X11-unix) != 1777 ]]; then
        [[ $(id -u) == 0 ]] ||
            { echo "/tmp/.X11-unix is not writable by all, as XWayland needs"; return 1; }
        # shellcheck disable=SC2016  # expanded by the inner shell
        private=(unshare --mount sh -c 'mount -t tmpfs -o mode=1777 x11 /tmp/.X11-unix && exec "$@"' sh)
    fi
    # mutter runs the command once XWayland is up, with DISPLAY and XAUTHORITY set.
    # shellcheck disable=SC2016  # expanded by the inner shell
    setsid "${private[@]}" dbus-run-session -- mutter --wayland --headless --sm-disable \
        --virtual-monitor "$2" --wayland-display wayland-vostrel -- \
        sh -c 'printf "%s\n" "$DISPLAY" "$XAUTHORITY" >"$0.new" && mv "$0.new" "$0" && exec sleep infinity' \
        "$WORK/x-env" >"$WORK/wm.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 300); do
        [[ -s $WORK/x-env ]] && break
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    [[ -s $WORK/x-env ]] || { echo "mutter on Wayland did not come up:"; tail -5 "$WORK/wm.log"; return 1; }
    { read -r DISPLAY; read -r XAUTHORITY; } <"$WORK/x-env"
    export DISPLAY XAUTHORITY
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { sleep 1; return 0; }
        sleep 0.1
    done
    echo "XWayland on $DISPLAY does not answer:"; tail -5 "$WORK/wm.log"
    return 1
}

stop_case() {  # ends what the case started, whatever it reached
    if [[ -n ${PANEL_PID:-} ]]; then kill "$PANEL_PID" 2>/dev/null || true; fi
    if [[ -n ${WM_PID:-} ]]; then kill -- "-$WM_PID" 2>/dev/null || true; fi
    stop_all
    PANEL_PID='' WM_PID=''
}

check() {  # check WHAT COMMAND...
    if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; FAILS=$((FAILS + 1)); fi
}

geometry() {  # geometry WID -> "X Y W H" of the window's inside, on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

work_area() {  # the current desktop's work area on the monitor under the pointer: "X Y W H"
    local px py d area mon
    eval "$(xdotool getmouselocation --shell)"
    px=$X py=$Y
    mon=$(xrandr --listmonitors | awk -v px="$px" -v py="$py" 'NR > 1 {
        split($3, g, /[x+\/]/); w = g[1]; h = g[3]; x = g[5]; y = g[6]
        if (px >= x && px < x + w && py >= y && py < y + h) { print x, y, w, h; exit } }')
    d=$(xprop -root _NET_CURRENT_DESKTOP 2>/dev/null | awk -F' = ' '/=/ {print $2}')
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | awk -F' = ' '/=/ {print $2}' |
        tr -d ',' | awk -v d="${d:-0}" '{print $(4*d+1), $(4*d+2), $(4*d+3), $(4*d+4)}')
    read -r mx my mw mh <<<"$mon"
    [[ -n $area ]] || area="$mx $my $mw $mh"
    read -r ax ay aw ah <<<"$area"
    local x0=$((ax > mx ? ax : mx)) y0=$((ay > my ? ay : my))
    local x1=$((ax + aw < mx + mw ? ax + aw : mx + mw)) y1=$((ay + ah < my + mh ? ay + ah : my + mh))
    echo "$x0 $y0 $((x1 - x0)) $((y1 - y0))"
}

wait_geometry() {  # wait_geometry WID TEST: until TEST (on $GEO) holds, 5 s at most
    local until=$((SECONDS + 5))
    while ((SECONDS <= until)); do
        GEO=$(geometry "$1")
        eval "$2" && return 0
        sleep 0.1
    done
    return 1
}

wshot() { import -window "$WID" "$WORK/$1.png"; }

# The form's layout at a window size: scale S, form FW x FH, the game screen's top-left
# corner GX, GY in form pixels (centred on the outer size, below the 20-pixel menu bar).
layout() {  # layout W H
    S=$(($1 / 800 < $2 / 600 ? $1 / 800 : $2 / 600))
    ((S >= 1)) || S=1
    FW=$(($1 / S)) FH=$(($2 / S))
    GX=$((FW / 2 - 400)) GY=$((FH / 2 - 279 + 20))
}
at() { echo $((($1) * S + S / 2)) $((($2) * S + S / 2)); }

# The labels and the score panel at the top of the game screen, in form pixels, as SHOT shows
# them at its scale: the same in two shots when the game screen is where each layout puts it.
labels() {  # labels SHOT OUT
    convert "$WORK/$1.png" -crop "$((320 * S))x$((10 * S))+$(((GX + 60) * S))+$(((GY + 30) * S))" \
        +repage -sample 320x10! "$WORK/$2.png"
}
same_labels() { [[ $(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1) == 0 ]]; }

painted_whole() {  # painted_whole WHAT: the window as it was first drawn, at the same layout
    sleep 1
    wshot shown
    labels shown shown_labels
    check "$name: $1, the labels painted again" same_labels first_labels shown_labels
    expect_pixel_at shown "$(at "$GX" $((GY + 325)))" 0,0,128 "$name: $1, the water painted again"
    expect_pixel_at shown "$(at $((FW - 20)) 10)" 192,192,192 "$name: $1, the menu bar painted again"
    expect_pixel_at shown "$(at $((GX + 245)) $((GY + 543)))" 192,192,192 \
        "$name: $1, New Game painted again"
}

ends_within() {  # ends_within MS: the game's process ends within MS milliseconds from now
    local start
    start=$(date +%s%N)
    while kill -0 "$GAME_PID" 2>/dev/null; do
        (($(date +%s%N) - start > 3000000000)) && break
        sleep 0.01
    done
    local ms=$((($(date +%s%N) - start) / 1000000))
    kill -0 "$GAME_PID" 2>/dev/null && { echo "     still running after $ms ms"; return 1; }
    wait "$GAME_PID" 2>/dev/null || true
    echo "     ended after $ms ms"
    GAME_PID=
    ((ms < $1))
}

run_case() {  # run_case NAME MANAGER SCREEN MONITORS PANEL BY
    local name=$1 wm=$2 screen=$3 monitors=$4 panel=$5 by=$6
    FAILS=0
    trap stop_case EXIT
    if [[ $wm == mutter-wayland ]]; then
        if ! start_wayland "$ROOT/$name" "$screen"; then
            echo "FAIL $name: GNOME on Wayland cannot run in this environment"
            return 1
        fi
    else
        start_x "$ROOT/$name" "$screen"
    fi
    if [[ $monitors != - ]]; then
        local left=${monitors%,*} right=${monitors#*,}
        xrandr --setmonitor left "${left%x*}/300x${left#*x}/200+0+0" screen >/dev/null
        xrandr --setmonitor right "${right%x*}/300x${right#*x}/200+${left%x*}+0" none >/dev/null
    fi
    # The game opens on the monitor under the pointer: the left one.
    xdotool mousemove 100 100
    if [[ $wm != mutter-wayland ]] && ! start_case_wm "$wm"; then
        echo "FAIL $name: the window manager $wm cannot run in this environment"
        return 1
    fi
    if ((panel)); then
        "$PANEL" "$panel" &
        PANEL_PID=$!
        for _ in $(seq 50); do
            [[ $(work_area) == "0 $panel "* ]] && break
            sleep 0.1
        done
        check "$name: the panel reserves $panel pixels at the top" \
            test "$(work_area | cut -d' ' -f2)" = "$panel"
    fi
    if [[ $wm == mutter-wayland ]]; then
        local outputs
        outputs=$(xrandr --listmonitors)
        check "$name: the game's display is XWayland's ($DISPLAY: $(awk 'NR == 2 {print $NF}' <<<"$outputs"))" \
            grep -q XWAYLAND <<<"$outputs"
    fi
    read -r AX AY AW AH <<<"$(work_area)"
    echo "     work area ${AW}x$AH at $AX,$AY"
    export VOSTREL_TRACE_FIRST_FRAME=1
    start_game "$BIN"
    [[ $wm == none ]] || xdotool windowactivate --sync "$WID" 2>/dev/null || true
    GEO=$(geometry "$WID")
    check "$name: the first window covers the work area ($GEO)" test "$GEO" = "$AX $AY $AW $AH"
    local state
    state=$(xprop -id "$WID" _NET_WM_STATE)
    if [[ $wm == openbox-refusing ]]; then
        check "$name: the manager refused to maximize it" \
            eval '! grep -q MAXIMIZED <<<"$state"'
    else
        check "$name: known as maximized ($state)" \
            eval 'grep -q _NET_WM_STATE_MAXIMIZED_VERT <<<"$state" &&
                  grep -q _NET_WM_STATE_MAXIMIZED_HORZ <<<"$state"'
    fi
    if [[ $by == game ]]; then
        check "$name: the game covered the work area by itself" \
            grep -q 'maximize the window' "$WORK/game.log"
    else
        check "$name: the manager maximized it" eval '! grep -q "maximize the window" "$WORK/game.log"'
    fi
    grep -h 'first frame' "$WORK/game.log" | sed 's/^/     /'

    layout "$AW" "$AH"
    wshot first
    labels first first_labels
    echo "     scale $S, form ${FW}x$FH, game screen at x = $GX"
    expect_pixel_at first "$(at "$GX" $((GY + 325)))" 0,0,128 "$name: the water begins at x = $GX"
    expect_pixel_at first "$(at $((GX - 1)) $((GY + 325)))" 0,0,0 "$name: black left of it"
    expect_pixel_at first "$(at $((FW - 20)) 10)" 192,192,192 "$name: the menu bar reaches the right"

    if [[ $wm == none || $by == game ]]; then
        echo "     (no restore or maximize: no manager here maximizes windows)"
    else
        # Restored (to whatever size the manager keeps for that), then given a new size.
        wmctrl -i -r "$WID" -b remove,maximized_vert,maximized_horz
        check "$name: restored" wait_geometry "$WID" \
            '! xprop -id "$WID" _NET_WM_STATE | grep -q MAXIMIZED'
        xdotool windowsize "$WID" 1000 720
        check "$name: given a new size" wait_geometry "$WID" '[[ $GEO == *" 1000 720" ]]'
        sleep 1
        read -r _ _ RW RH <<<"$GEO"
        layout "$RW" "$RH"
        wshot restored
        labels restored restored_labels
        check "$name: at ${RW}x$RH the game screen re-centred at x = $GX" \
            same_labels first_labels restored_labels
        wmctrl -i -r "$WID" -b add,maximized_vert,maximized_horz
        check "$name: maximized again" wait_geometry "$WID" '[[ $GEO == "$AX $AY $AW $AH" ]]'
        sleep 1
        layout "$AW" "$AH"
        wshot remaximized
        labels remaximized remaximized_labels
        check "$name: maximized again, the game screen back at x = $GX" \
            same_labels first_labels remaximized_labels
        expect_pixel_at remaximized "$(at "$GX" $((GY + 325)))" 0,0,128 "$name: the water at x = $GX again"
    fi

    # Minimized (a manager unmaps a minimized window; with none, the test does it) and shown
    # again: painted whole.
    if [[ $wm == none ]]; then
        xdotool windowunmap --sync "$WID"
        xdotool windowmap --sync "$WID"
    else
        xdotool windowminimize "$WID"
        check "$name: minimized" wait_geometry "$WID" \
            'xprop -id "$WID" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN'
        wmctrl -i -a "$WID"
        check "$name: shown again" wait_geometry "$WID" \
            '! xprop -id "$WID" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN'
    fi
    painted_whole "minimized and shown again"
    # Another desktop and back, where the manager has more than one.
    if [[ $wm != none ]] && (($(xprop -root _NET_NUMBER_OF_DESKTOPS | awk '{print $NF}') > 1)); then
        wmctrl -s 1
        sleep 0.5
        wmctrl -s 0
        painted_whole "after another desktop"
    fi

    # Moved to the other monitor and maximized there: it covers that one, at its own scale.
    if [[ $monitors != - && $by == manager ]]; then
        local lw=${monitors%%x*} right=${monitors#*,}
        wmctrl -i -r "$WID" -b remove,maximized_vert,maximized_horz
        wait_geometry "$WID" '! xprop -id "$WID" _NET_WM_STATE | grep -q MAXIMIZED' || true
        xdotool windowmove "$WID" $((lw + 200)) 200
        check "$name: moved to the right monitor" wait_geometry "$WID" '((${GEO%% *} >= lw))'
        wmctrl -i -r "$WID" -b add,maximized_vert,maximized_horz
        check "$name: maximized over the right monitor" \
            wait_geometry "$WID" '[[ $GEO == "$lw 0 ${right%x*} ${right#*x}" ]]'
        sleep 1
        layout "${right%x*}" "${right#*x}"
        echo "     scale $S, form ${FW}x$FH, game screen at x = $GX"
        wshot other
        labels other other_labels
        check "$name: on the right monitor the game screen centred at x = $GX" \
            same_labels first_labels other_labels
        expect_pixel_at other "$(at "$GX" $((GY + 325)))" 0,0,128 "$name: the water begins at x = $GX"
        expect_pixel_at other "$(at $((GX - 1)) $((GY + 325)))" 0,0,0 "$name: black left of it"
    fi

    read -r WX WY _ _ <<<"$(geometry "$WID")"
    read -r x y <<<"$(at $((GX + 279)) $((GY + 534)))"
    xdotool mousemove $((WX + x)) $((WY + y)) click 1
    sleep 0.7
    wshot newgame
    expect_pixel newgame "$x" "$y" 0,0,0 "$name: a click on New Game starts a game"

    [[ $wm == none ]] || xdotool windowactivate --sync "$WID" 2>/dev/null || true
    xdotool key alt+F4
    check "$name: Alt+F4 ends the game within 0.3 s" ends_within 300
    if [[ $wm == none ]]; then
        echo "     (no manager's close button: no manager)"
    else
        start_game "$BIN"
        wmctrl -i -c "$WID"
        check "$name: the manager's close ends the game within 0.3 s" ends_within 300
    fi
    return $((FAILS > 0))
}

# Stopped early, each case still ends what it started.
PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null || true; wait' EXIT
for c in "${CASES[@]}"; do
    read -r name _ <<<"$c"
    (run_case $c >"$ROOT/$name.log" 2>&1) &
    PIDS+=("$!")
done
failed=()
for i in "${!CASES[@]}"; do
    read -r name wm screen monitors panel by <<<"${CASES[$i]}"
    wait "${PIDS[$i]}" && result=passed || { result=FAILED; failed+=("$name"); }
    printf '== %-21s %-16s %-9s monitors %-19s panel %2s  covered by the %-7s  %s\n' \
        "$name" "$wm" "$screen" "$monitors" "$panel" "$by" "$result"
    sed 's/^/   /' "$ROOT/$name.log"
done
if ((${#failed[@]})); then echo "failed: ${failed[*]}"; exit 1; fi
echo "window manager checks passed"
