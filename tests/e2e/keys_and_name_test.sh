#!/usr/bin/env bash
# The keyboard at the real window where it goes beyond letters, one case a run, each in its
# own X server:
#   keys_and_name_test.sh GAME WORK question_menu   the "?" menu by its access key (Alt+?, and
#                                                   F10 then ?: Shift and the / key on a US
#                                                   keyboard)
#   keys_and_name_test.sh GAME WORK long_name       a name longer than its box typed at game
#                                                   over, the box scrolling so that the caret
#                                                   and the last characters stay in view, Home
#                                                   and End moving the caret, Shift+End selecting
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_x "$2"

open_table "$2/Vostrel.qwe"

start_game "$1"

case_question_menu() {
# The "?" menu opens with Help highlighted, from Alt+? and from F10 then ?.
xdotool key alt+question
sleep 0.4
shot alt_question
expect_pixel alt_question 60 30 0,0,128 "Alt+? opens the ? menu with Help highlighted"
xdotool key Escape Escape
sleep 0.3
shot closed
expect_pixel closed 60 30 0,0,0 "Escape twice leaves the menus"
xdotool key F10
sleep 0.3
xdotool key question
sleep 0.4
shot f10_question
expect_pixel f10_question 60 30 0,0,128 "F10, then ? opens the ? menu"
xdotool key Escape Escape
sleep 0.3
xdotool key alt+slash
sleep 0.4
shot alt_slash
expect_pixel alt_slash 60 30 0,0,0 "Alt+/ opens nothing"
}

# The name box (window 392, 424, 209 x 21 at 1024 x 768): its inside, past its sunken edge.
BOX=(394 426 205 17)
box_columns() {  # box_columns SHOT: per column of the box's inside, B for the caret (a black
    # line 12 pixels or more: no letter's stroke is so long), H for one with the selection's
    # navy, t for one with text, . for none
    convert "$WORK/$1.png" -crop "${BOX[2]}x${BOX[3]}+${BOX[0]}+${BOX[1]}" +repage \
        -depth 8 txt:- | python3 -c '
import re, sys
cols = {}
for line in sys.stdin:
    m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
    if m:
        x, y, r, g, b = map(int, m.groups())
        cols.setdefault(x, {})[y] = (r, g, b)
out = ""
for x in sorted(cols):
    px = [cols[x][y] for y in sorted(cols[x])]
    run = longest = 0
    for p in px:
        run = run + 1 if p == (0, 0, 0) else 0
        longest = max(longest, run)
    out += ("B" if longest >= 12 else "H" if (0, 0, 128) in px
            else "t" if any(max(p) < 128 for p in px) else ".")
print(out)'
}
caret_at() {  # caret_at SHOT FROM TO: the caret is in columns FROM..TO of the box's inside
    local cols
    cols=$(box_columns "$1")
    local at=${cols%%B*}
    [[ $cols == *B* ]] && ((${#at} >= $2 && ${#at} <= $3))
}

case_long_name() {
# The ships are steered under the rising mines with the arrow keys until the game is lost
# and the name entry opens (half a minute, or a little more).
xdotool mousemove 391 659 click 1
expect "the name entry opens at game over" python3 "$(dirname "$0")/hunt.py" "$WID" "$WORK" 75 lose
NAME="Captain Ahab of the good ship Pequod, sailing from Nantucket"
xdotool type --delay 40 "${NAME:0:59}"
sleep 0.3
shot typed59
xdotool type --delay 40 "${NAME:59}"
sleep 0.4
shot typed60
mkdir -p "$WORK/keep"
convert "$WORK/typed60.png" -crop 265x249+368+245 +repage "$WORK/keep/name-box-scrolled.png"
echo "the box after 60 characters: $(box_columns typed60)"
expect "after 60 characters the caret shows at the box's right end" caret_at typed60 196 204
expect "the last characters show beside it" \
    test "$(box_columns typed60 | cut -c186-195 | tr -cd t | wc -c)" -ge 3
expect "the 60th character changed the box's right end" \
    test "$(box_columns typed59 | cut -c170-204)" != "$(box_columns typed60 | cut -c170-204)"
xdotool key Home
sleep 0.3
shot home
expect "Home takes the caret to the start, in view" caret_at home 0 2
xdotool key shift+End
sleep 0.3
shot shift_end
expect "Shift+End selects to the end, the box showing the end" \
    test "$(box_columns shift_end | cut -c10-190 | tr -cd H | wc -c)" -ge 170
xdotool key End
sleep 0.3
shot end
expect "End takes the caret to the end" caret_at end 196 204
xdotool key shift+Home
sleep 0.3
shot shift_home
expect "Shift+Home selects to the start, the box showing the start" \
    test "$(box_columns shift_home | cut -c3-200 | tr -cd H | wc -c)" -ge 180
xdotool key Return
sleep 1
# The table keeps the name of the file it replaced.
expect "the whole name is saved" grep -qa "$NAME"$'\r' "$WORK/Vostrel.qwe"
}

case ${3:-} in
  question_menu | long_name) "case_$3" ;;
  *) echo "usage: keys_and_name_test.sh GAME WORK question_menu|long_name" >&2; exit 2 ;;
esac

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "end-to-end keyboard checks passed"
