#!/usr/bin/env bash
# The enlarged window's frames lie in memory shared with the server: however the game is
# killed, that memory goes with it, from the system and from the server. 50 times (KILLS
# overrides): the game started on a 3840 x 2160 screen (scale 3), its window resized as fast as
# the server takes it, and killed with SIGKILL at some moment of that. Then, where strace can
# trace it, the game killed while the making of its memory is held up for seconds: the moment
# a random kill hits once in thousands.
# shared_memory_kill_test.sh BINARY WORKDIR
source "$(dirname "$0")/lib.sh"
RESIZER='' TRACER=''
cleanup() {
  [[ -n $RESIZER ]] && kill "$RESIZER" 2>/dev/null
  [[ -n $TRACER ]] && kill -9 "$TRACER" 2>/dev/null
  stop_all
}
trap cleanup EXIT
BIN=$(realpath "$1")
start_x "$2" 3840x2160
if [[ $(xdpyinfo -queryExtensions) != *MIT-SHM* ]]; then
  echo "SKIP the server shares no memory"
  exit 0
fi

# System V segments made by the given process that are still there (the creator's pid is
# column 3), and the server's mappings of the memory clients shared with it (segments, or the
# game's memory handed over as a file).
segments_of() { ipcs -m -p | awk -v pid="$1" '$3 == pid { print $1 }'; }
server_frames() { grep -cE 'SYSV|memfd:vostrel-frame' "/proc/$XVFB_PID/maps" || true; }
# holds_new_memory PID [SEGMENT...]: the game holds memory it made for a frame and has not handed
# over yet, or a segment other than those given.
holds_new_memory() {
  [[ -n $(find "/proc/$1/fd" -lname '*memfd:vostrel-frame*' 2>/dev/null) ]] && return 0
  local id
  for id in $(segments_of "$1"); do [[ " ${*:2} " == *" $id "* ]] || return 0; done
  return 1
}

game_window() {  # game_window PID: its window as WID
  WID=
  local until=$((SECONDS + 30))
  while ((SECONDS < until)); do
    WID=$(xdotool search --pid "$1" --name '^Vostrel' 2>/dev/null | head -1 || true)
    [[ -n $WID ]] && return 0
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  echo "no game window"; cat "$WORK/game.log"; exit 1
}

leaked=0
# after_kill WHAT PID: the game is gone; what it leaves once the server has seen its connection
# close (a loaded server may take a while) is counted and cleared.
after_kill() {
  local left frames until=$((SECONDS + 10))
  while :; do
    left=$(segments_of "$2") frames=$(server_frames)
    [[ -z $left && $frames == 0 ]] && return 0
    ((SECONDS < until)) || break
    sleep 0.05
  done
  leaked=$((leaked + 1))
  echo "$1 left segment(s) '$left', $frames frame mapping(s) in the server"
  for id in $left; do
    ipcs -m -i "$id" 2>/dev/null | head -12 || true
    ipcrm -m "$id" 2>/dev/null || true
  done
}

KILLS=${KILLS:-50}
for i in $(seq "$KILLS"); do
  (cd "$WORK" && SDL_AUDIODRIVER=dummy exec "$BIN" >"$WORK/game.log" 2>&1) &
  GAME_PID=$!
  game_window "$GAME_PID"
  # Each new size is a new frame, and so new memory.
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
  after_kill "kill $i" "$GAME_PID"
done
GAME_PID=
expect "no memory left after $KILLS kills during resizes (leaked by $leaked)" test "$leaked" -eq 0

# The game's first frame, and the first after a resize, with the call that makes its shared
# memory held up for 20 s as it returns; the game is killed inside that hold.
if strace -f -qq -o /dev/null true 2>/dev/null; then
  leaked=0
  for resize in no yes; do
    [[ $resize == yes ]] && call=2 || call=1
    (cd "$WORK" && SDL_AUDIODRIVER=dummy exec strace -f -qq -o /dev/null -e trace=memfd_create,shmget \
      -e inject=memfd_create,shmget:delay_exit=20000000:when=$call \
      "$BIN" >"$WORK/game.log" 2>&1) &
    TRACER=$!
    GAME_PID=
    until=$((SECONDS + 30))
    while [[ -z $GAME_PID ]] && ((SECONDS < until)); do
      GAME_PID=$(pgrep -P "$TRACER" -x vostrel || true)
      sleep 0.05
    done
    [[ -n $GAME_PID ]] || { echo "the game did not start under strace"; exit 1; }
    game_window "$GAME_PID"
    before=()
    if [[ $resize == yes ]]; then
      until=$((SECONDS + 30))
      while [[ $(server_frames) == 0 ]] && ((SECONDS < until)); do sleep 0.05; done
      read -r -a before <<<"$(segments_of "$GAME_PID" | xargs)"
      xdotool windowsize "$WID" 3000 1800
    fi
    held=no
    until=$((SECONDS + 30))
    while ((SECONDS < until)); do
      holds_new_memory "$GAME_PID" "${before[@]}" && { held=yes; break; }
      sleep 0.05
    done
    kill -9 "$GAME_PID"
    wait "$TRACER" 2>/dev/null || true
    TRACER=
    expect "the game was killed holding new memory (resized: $resize)" test "$held" = yes
    after_kill "a kill while making memory (resized: $resize)" "$GAME_PID"
  done
  GAME_PID=
  expect "no memory left by kills while it is made (leaked by $leaked)" test "$leaked" -eq 0
else
  echo "strace cannot trace here: the kills while memory is made are not tried"
fi
if ((FAILS)); then exit 1; fi
echo "shared memory checks passed"
