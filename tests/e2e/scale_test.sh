#!/usr/bin/env bash
# The whole form enlarged by a whole factor on big screens: crisp pixels, the picture where
# the factor puts it, and a click on "New Game" at its enlarged place starts a game.
# scale_test.sh BINARY WORKDIR
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
BIN=$1 ROOT=$2

# screen, arguments, the factor expected
CASES=(
  "3840x2160 - 3"
  "2560x1440 - 2"
  "1920x1080 - 1"
  "2560x1440 --scale=1 1"
)

for case in "${CASES[@]}"; do
  read -r screen arg s <<<"$case"
  name=$screen
  [[ $arg == - ]] || name+=" $arg"
  start_x "$ROOT/${name//[ =-]/}" "$screen"
  if [[ $arg == - ]]; then start_game "$BIN"; else start_game "$BIN" "$arg"; fi
  W=${screen%x*} H=${screen#*x}
  FW=$((W / s)) FH=$((H / s))
  # The game screen's top-left corner in the form: centred on the outer size, below the
  # 20-pixel menu bar.
  GX=$((FW / 2 - 400)) GY=$((FH / 2 - 279 + 20))
  at() { echo $((($1) * s + s / 2)) $((($2) * s + s / 2)); }
  echo "-- $name: scale $s, form ${FW}x${FH}"

  shot first
  expect_frame_memory "$name" "$s"
  expect_pixel_at first "$(at $((GX - 72)) $((GY + 275)))" 0,0,0 "$name black around the game screen"
  expect_pixel_at first "$(at $((FW - 100)) 10)" 192,192,192 "$name menu bar"
  expect_pixel_at first "$(at $((GX + 88)) $((GY + 325)))" 0,0,128 "$name navy water"
  expect_pixel_at first "$(at $((GX + 88)) $((GY + 207)))" 0,0,255 "$name blue water line"
  expect_pixel_at first "$(at $((GX + 88)) $((GY + 41)))" 2,2,202 "$name top of the sky gradient"
  expect_pixel_at first "$(at $((GX + 245)) $((GY + 543)))" 192,192,192 "$name New Game button face"
  # Every form pixel is an s x s square: the menu's caption sampled down and up again is
  # the very same picture (a smoothed enlargement would not be).
  convert "$WORK/first.png" -crop $((60 * s))x$((20 * s))+0+0 +repage "$WORK/menu.png"
  convert "$WORK/menu.png" -sample 60x20! -sample $((60 * s))x$((20 * s))! "$WORK/menu-resampled.png"
  diff=$(compare -metric AE "$WORK/menu.png" "$WORK/menu-resampled.png" null: 2>&1 || true)
  colours=$(convert "$WORK/menu.png" -unique-colors -format '%w' info:)
  if [[ $diff == 0 && $colours -gt 2 ]]; then
    echo "ok   $name crisp menu caption"
  else
    echo "FAIL $name menu caption: $diff pixels off the grid, $colours colours"
    FAILS=$((FAILS + 1))
  fi

  read -r x y <<<"$(at $((GX + 279)) $((GY + 534)))"
  xdotool mousemove "$x" "$y" click 1
  sleep 0.5
  shot newgame
  expect_pixel newgame "$x" "$y" 0,0,0 "$name New Game clicked at ($x,$y) hides the button bar"
  stop_all
done

# A scale the screen cannot hold (1280 x 1024 holds 800 x 600 pixels only once) is refused
# in one line that names the largest that fits, before any window shows.
start_x "$ROOT/too-large" 1280x1024
status=0 bin=$(realpath "$BIN")
out=$(cd "$WORK" && SDL_AUDIODRIVER=dummy timeout 10 "$bin" --scale 2 2>&1) || status=$?
if [[ $status == 2 && $out == *"the largest scale that fits is 1"* && $(wc -l <<<"$out") == 1 ]]; then
  echo "ok   --scale 2 on 1280x1024 refused: $out"
else
  echo "FAIL --scale 2 on 1280x1024: status $status, output: $out"
  FAILS=$((FAILS + 1))
fi
stop_all

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "scaling checks passed"
