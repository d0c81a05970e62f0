#!/usr/bin/env bash
# The first screen of the real window, then a game started with a real click and keys.
# Screen 1024x768: the game screen's top-left corner is at window (112, 125) (centred on the
# outer size, below the 20-pixel menu bar).
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"
start_game "$1"

shot first
expect_frame_memory window 1
expect_pixel first 40 400 0,0,0 "black around the game screen"
expect_pixel first 600 10 192,192,192 "menu bar"
expect_pixel first 200 450 0,0,128 "navy water"
expect_pixel first 200 332 0,0,255 "blue water line"
expect_pixel first 200 166 2,2,202 "top of the sky gradient"
expect_pixel first 812 145 0,0,0 "black top bar"
expect_pixel first 357 668 192,192,192 "New Game button face"

# New Game hides the button bar; the space bar then drops a charge from the ship.
xdotool mousemove 391 659 click 1
sleep 0.5
shot newgame
expect_pixel newgame 391 659 0,0,0 "button bar hidden after New Game"
xdotool key --window "$WID" space
sleep 2
xdotool key --window "$WID" Right
sleep 1
shot running

# Hidden and shown again, the window is painted whole again.
xdotool windowunmap --sync "$WID"
shot hidden
expect_pixel hidden 600 10 0,0,0 "nothing of the window while it is hidden"
xdotool windowmap --sync "$WID"
sleep 0.5
shot shown
expect_pixel shown 600 10 192,192,192 "menu bar painted again once shown"
expect_pixel shown 200 166 2,2,202 "sky painted again once shown"

if ((FAILS)); then echo "$FAILS pixel checks failed"; exit 1; fi
echo "end-to-end checks passed"
