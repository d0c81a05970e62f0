#!/usr/bin/env bash
# The enlarged window's frames lie in memory shared with the server: however the game is
# killed, that memory goes with it. 50 times: the game started on a 3840 x 2160 screen (scale
# 3), its window resized as fast as the server takes it, and killed with SIGKILL at some moment
# of that; then no segment the game made may be left.
# shared_memory_kill_test.sh BINARY WORKDIR
source "$(dirname "$0")/lib.sh"
RESIZER=
cleanup() {
  [[ -n $RESIZER ]] && kill "$RESIZER" 2>/dev/null
  stop_all
}
trap cleanup EXIT
BIN=$(realpath "$1")
start_x "$2" 3840x2160
if [[ $(xdpyinfo -queryExtensions) != *MIT-SHM* ]]; then
  echo "SKIP the server shares no memory"
  exit 0
fi

# The segments made by the given process that are still there (the creator's pid is column 3).
segments_of() { ipcs -m -p | awk -v pid="$1" '$3 == pid { print $1 }'; }

KILLS=50 leaked=0
for i in $(seq "$KILLS"); do
  (cd "$WORK" && SDL_AUDIODRIVER=dummy exec "$BIN" >"$WORK/game.log" 2>&1) &
  GAME_PID=$!
  WID=
  for _ in $(seq 200); do
    WID=$(xdotool search --pid "$GAME_PID" --name '^Vostrel' 2>/dev/null | head -1 || true)
    [[ -n $WID ]] && break
    sleep 0.05
  done
  [[ -n $WID ]] || { echo "no game window"; cat "$WORK/game.log"; exit 1; }
  # Each new size is a new frame, and so a new segment.
  (
    for w in 3000 3840 2700 3600 2400 3300; do
      xdotool windowsize "$WID" "$w" $((w * 9 / 16)) 2>/dev/null || exit 0
    done
    while :; do
      for w in 2500 3100 3700 2800; do xdotool windowsize "$WID" "$w" 2000 2>/dev/null || exit 0; done
    done
  ) &
  RESIZER=$!
  sleep "0.$((RANDOM % 6 + 1))$((RANDOM % 10))"
  kill -9 "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  kill "$RESIZER" 2>/dev/null || true
  wait "$RESIZER" 2>/dev/null || true
  RESIZER=
  # The server lets go of a killed client's segments once it has seen the connection close.
  left=
  for _ in $(seq 40); do
    left=$(segments_of "$GAME_PID")
    [[ -z $left ]] && break
    sleep 0.05
  done
  if [[ -n $left ]]; then
    leaked=$((leaked + 1))
    echo "kill $i left segment(s) $left"
    ipcs -m -i "$left" 2>/dev/null | head -12 || true
    for id in $left; do ipcrm -m "$id" 2>/dev/null || true; done
  fi
done
GAME_PID=
expect "no segment left after $KILLS kills during resizes (leaked by $leaked)" test "$leaked" -eq 0
if ((FAILS)); then exit 1; fi
echo "shared memory checks passed"
