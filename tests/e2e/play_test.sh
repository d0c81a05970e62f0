#!/usr/bin/env bash
# A whole game by real input: New Game, then hunt a submarine until the score changes.
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"
start_game "$1"
xdotool mousemove 391 659 click 1
sleep 0.5
python3 "$(dirname "$0")/hunt.py" "$WID" "$WORK" 150
