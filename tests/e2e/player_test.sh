#!/usr/bin/env bash
# A player at the real window with a real keyboard, one case a run, each in its own X server:
#   player_test.sh GAME WORK name        a game started from the keyboard and lost, a name
#                                        typed into the high-score entry and kept in the file,
#                                        Quit, and the name shown after a restart
#   player_test.sh GAME WORK resize      the window resized
#   player_test.sh GAME WORK menu_keys   the menus from the keyboard (F10, Down, Escape, F10 or
#                                        Alt again) and the pointer moving along the bar
# The game screen's top-left corner lies at window (width div 2 - 400, height div 2 - 259).
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"

open_table "$2/Vostrel.qwe"

case_name() {
start_game "$1"

# Alt+G opens Game with New highlighted; Enter starts a game: the button bar goes.
xdotool key alt+g
sleep 0.4
shot game_menu
expect_pixel game_menu 12 30 0,0,128 "Alt+G highlights New"
xdotool key Return
sleep 0.5
shot started
expect_pixel started 391 659 0,0,0 "Alt+G, Enter starts a game"

# The ships are steered under the rising mines with the arrow keys until the game is lost
# and the name entry opens over the water (half a minute, or a little more).
expect "the name entry opens at game over" python3 "$(dirname "$0")/hunt.py" "$WID" "$WORK" 75 lose
# xdotool types a character that the keymap lacks on a spare key bound for that one press; a
# loaded game may read the press after the key is unbound again and miss the character. So ë
# and € get keys of their own first, as on a keyboard whose layout has them.
mapfile -t spare < <(xmodmap -pke | awk 'NF == 3 {print $2}' | tail -2)
xmodmap -e "keycode ${spare[0]} = ediaeresis" -e "keycode ${spare[1]} = EuroSign"
sleep 0.5
xdotool type --delay 60 "Zoë €uro"
sleep 0.5
shot typed
xdotool key Return
sleep 1
hex=$(od -An -tx1 -v "$WORK/Vostrel.qwe" | tr -d ' \n')
expect "the file holds the name in Windows-1252 (5A 6F EB 20 80 75 72 6F)" \
    grep -q '5a6feb20807572' <<<"$hex"
expect "the name ends its line" grep -q '5a6feb208075726f0d0a' <<<"$hex"

# Quit ends the process at once.
xdotool key alt+g
sleep 0.3
start_ns=$(date +%s%N)
xdotool key q
wait "$GAME_PID" || true
quit_ms=$((($(date +%s%N) - start_ns) / 1000000))
echo "Quit ended the process after $quit_ms ms"
expect "Quit ends the process within 0.3 s" test "$quit_ms" -lt 300
GAME_PID=

# After a restart the high-score panel shows the name.
start_game "$1"
xdotool mousemove 471 659 click 1
sleep 0.7
shot highscores
expect_pixel highscores 380 480 192,192,192 "the high-score panel is open"
mkdir -p "$WORK/keep" && cp "$WORK/highscores.png" "$WORK/keep/high-score-name.png"
}

case_resize() {
start_game "$1"

# Every size change moves the game screen: its left edge at width div 2 - 400.
shot at1024
for size in 900x650 700x500; do
    w=${size%x*}
    h=${size#*x}
    xdotool windowsize "$WID" "$w" "$h"
    sleep 1
    shot "at$size"
    # The labels and the score panel, game x 60..380, y 30..40, in the same place on the
    # game screen as at 1024 x 768.
    expect "at $size the game screen starts at x = $((w / 2 - 400))" same_region \
        at1024 $((512 - 400 + 60)) $((384 - 259 + 30)) \
        "at$size" $((w / 2 - 400 + 60)) $((h / 2 - 259 + 30)) 320 10
done
expect_pixel at900x650 49 $((325 - 259 + 325)) 0,0,0 "at 900x650 black left of the game screen"
expect_pixel at900x650 50 $((325 - 259 + 325)) 0,0,128 "at 900x650 the water starts at x = 50"
}

case_menu_keys() {
start_game "$1"
shot first

# F10 selects the bar without opening it; Down opens Game, Enter starts a game.
xdotool key F10
sleep 0.3
shot bar
expect_pixel bar 12 30 0,0,0 "F10 opens no menu"
xdotool key Down
sleep 0.3
shot bar_down
expect_pixel bar_down 12 30 0,0,128 "Down opens Game with New highlighted"
xdotool key Return
sleep 0.5
shot started2
expect_pixel started2 391 659 0,0,0 "F10, Down, Enter starts a game"

# Escape steps back one level at a time: the menu, then the bar.
xdotool key alt+g
sleep 0.3
xdotool key Escape
sleep 0.3
shot escape1
expect_pixel escape1 12 30 0,0,0 "the first Escape closes the menu"
xdotool key Escape
sleep 0.3
shot escape2
expect "the second Escape leaves the menu bar as it was" same_region first 0 0 escape2 0 0 200 20

# F10 or a lone Alt again leaves the menus, from the selected bar or an open menu.
xdotool key F10
sleep 0.3
xdotool key alt
sleep 0.3
shot f10_alt
expect "F10, then a lone Alt leaves the menus" same_region first 0 0 f10_alt 0 0 200 20
xdotool key alt+g
sleep 0.3
xdotool key F10
sleep 0.3
shot altg_f10
expect "Alt+G, then F10 leaves the menus" same_region first 0 0 altg_f10 0 0 400 120

# With a menu open the pointer over the other title opens that one: Game clicked open, the
# pointer moved over "?"; then Game pressed and dragged over "?" and released there. The "?"
# menu lies at x 45..142 down to y 68, Game's at x 2..100 down to y 111.
xdotool mousemove 20 10 click 1
sleep 0.3
xdotool mousemove 55 10
sleep 0.3
shot moved
expect_pixel moved 130 30 192,192,192 "a move over ? opens its menu"
expect_pixel moved 20 90 0,0,0 "and closes Game's"
xdotool key Escape Escape
sleep 0.3
xdotool mousemove 20 10 mousedown 1
sleep 0.3
xdotool mousemove 40 10 mousemove 55 10
sleep 0.3
xdotool mouseup 1
sleep 0.3
shot dragged
expect_pixel dragged 130 30 192,192,192 "Game pressed and dragged over ?: its menu stays open"
expect_pixel dragged 20 90 0,0,0 "and Game's is closed"
xdotool key alt
sleep 0.3
shot left_by_alt
expect "a lone Alt leaves it" same_region first 0 0 left_by_alt 0 0 400 120
}

case ${3:-} in
  name | resize | menu_keys) "case_$3" "$1" ;;
  *) echo "usage: player_test.sh GAME WORK name|resize|menu_keys" >&2; exit 2 ;;
esac

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "end-to-end player checks passed"
