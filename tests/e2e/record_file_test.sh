#!/usr/bin/env bash
# What `--record FILE` takes and refuses, before any window opens: a file that cannot take the
# recording (a full device or disk, a FIFO nobody reads, a missing folder or permission, the
# game's own high-score table under any name) is refused with exit status 1 and a message
# naming it, and whatever was there is left as it was; a second game recording into a file
# that one records into is refused, and the first one's recording plays in vostrel-sim.
# record_file_test.sh BINARY WORKDIR SIM
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
BIN=$(realpath "$1") ROOT=$2 SIM=$(realpath "$3")
mkdir -p "$ROOT"
ROOT=$(realpath "$ROOT")

# refused WHAT FILE [ENV...]: the game refuses FILE as a recording, in ROOT/case.
refused() {
  local what=$1 file=$2 out status=0
  # shellcheck disable=SC2086  # BIN may carry a command that changes the user first
  out=$(cd "$ROOT/case" && env "${@:3}" SDL_AUDIODRIVER=dummy timeout 10 $BIN --record "$file" 2>&1) ||
    status=$?
  if [[ $status == 1 && $out == "vostrel: cannot record into '$file': "* && $(wc -l <<<"$out") == 1 ]]; then
    echo "ok   $what refused: $out"
  else
    echo "FAIL $what: status $status, output: $out"
    FAILS=$((FAILS + 1))
  fi
}

table() { printf '%s\r\n' 9 8 7 6 5 4 3 2 1 0 a b c d e f g h i j; }

# Without a display: each is refused for itself, before the display is even asked for.
rm -rf "$ROOT/case" && mkdir -p "$ROOT/case"
cd "$ROOT/case" || exit 1
table >Vostrel.qwe
cp Vostrel.qwe table.before
ln -s Vostrel.qwe table-link
ln Vostrel.qwe table-hard-link
mkfifo fifo
mkdir folder
mkdir closed && chmod 555 closed
cd - >/dev/null || exit 1
refused "/dev/full" /dev/full DISPLAY=
refused "a FIFO without a reader" fifo DISPLAY=
refused "the table as Vostrel.qwe" Vostrel.qwe DISPLAY=
refused "the table as vostrel.qwe" vostrel.qwe DISPLAY=
refused "the table as VOSTREL.QWE in another folder" ../elsewhere/VOSTREL.QWE DISPLAY=
refused "the save's temporary name" 'Vostrel.$$$' DISPLAY=
refused "a link to the table" table-link DISPLAY=
refused "a hard link to the table" table-hard-link DISPLAY=
refused "a folder" folder DISPLAY=
refused "a missing folder" missing/rec.txt DISPLAY=
# A folder that may not be written, and a file there that may not be replaced: as root, as the
# user nobody.
if [[ $(id -u) != 0 ]]; then
  refused "a folder without write permission" closed/rec.txt DISPLAY=
  echo mine >"$ROOT/case/closed/mine.txt" 2>/dev/null || true
elif command -v setpriv >/dev/null; then
  chmod 755 "$ROOT" "$ROOT/case"
  echo mine >"$ROOT/case/closed/mine.txt"
  BIN_AS_ROOT=$BIN
  BIN="setpriv --reuid=65534 --regid=65534 --clear-groups $BIN_AS_ROOT"
  refused "a folder without write permission" closed/rec.txt DISPLAY=
  refused "a file there" closed/mine.txt DISPLAY=
  # One that nobody may write, there: taken (no refusal), and still whole after a start
  # without a display.
  echo theirs >"$ROOT/case/closed/theirs.txt"
  chown 65534 "$ROOT/case/closed/theirs.txt"
  out=$(cd "$ROOT/case" && DISPLAY='' $BIN --record closed/theirs.txt 2>&1) || true
  expect "a file that may be written in such a folder is taken ($out)" \
    test "$out" == "vostrel: Cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set"
  expect "and left whole when the start fails" test "$(cat "$ROOT/case/closed/theirs.txt")" == theirs
  BIN=$BIN_AS_ROOT
  expect "the file there is left as it was" test "$(cat "$ROOT/case/closed/mine.txt")" == mine
fi
expect "the table is left as it was" cmp -s "$ROOT/case/Vostrel.qwe" "$ROOT/case/table.before"

# A full disk: a small file system of its own, filled up.
if unshare --mount true 2>/dev/null; then
  # shellcheck disable=SC2016  # expanded by the inner shell
  out=$(unshare --mount bash -c '
    mount -t tmpfs -o size=64k none "$1" && head -c 1M /dev/zero >"$1/fill" 2>/dev/null
    DISPLAY= timeout 10 "$2" --record "$1/new.txt" 2>&1; echo "status $?"
    ls "$1"' _ "$ROOT/case/folder" "$BIN")
  expect "a full disk is refused ($(head -1 <<<"$out"))" \
    grep -q "cannot record into '$ROOT/case/folder/new.txt': No space left on device" <<<"$out"
  expect "with status 1 and nothing left there" grep -qx "status 1" <<<"$out"
  expect "nothing left on the full disk" test "$(tail -n +3 <<<"$out")" == fill
else
  echo "SKIP a full disk: no mount namespace here"
fi

# A start that fails after the file was taken (no display) leaves an existing file whole.
echo keep >"$ROOT/case/keep.txt"
status=0
(cd "$ROOT/case" && DISPLAY=:999 timeout 10 "$BIN" --record keep.txt >/dev/null 2>&1) || status=$?
expect "a start without a display fails (status $status)" test "$status" == 1
expect "and keeps the file it would have recorded into" test "$(cat "$ROOT/case/keep.txt")" == keep
expect "and leaves nothing beside it" test "$(find "$ROOT/case" -name '*keep*' | wc -l)" == 1

# In a window: the old file stays until the window is open, then the recording replaces it
# (with the old file's permission bits); a second game recording into it is refused.
start_x "$ROOT/window"
open_table "$WORK/Vostrel.qwe"
cp "$WORK/Vostrel.qwe" "$WORK/table.before"
echo old >"$WORK/rec.txt"
chmod 640 "$WORK/rec.txt"
start_game "$BIN" --record rec.txt
expect "the recording has replaced the old file" grep -qx '# vostrel recording 1' "$WORK/rec.txt"
expect "with its permission bits" test "$(stat -c %a "$WORK/rec.txt")" == 640
status=0
out=$(cd "$WORK" && SDL_AUDIODRIVER=dummy timeout 10 "$BIN" --record rec.txt 2>&1) || status=$?
expect "a second game recording into it is refused ($out)" \
  test "$status" == 1 -a "$out" == "vostrel: cannot record into 'rec.txt': another game is recording into it"
status=0
out=$(cd "$WORK" && SDL_AUDIODRIVER=dummy timeout 10 "$BIN" --record "$WORK/../window/./rec.txt" 2>&1) ||
  status=$?
expect "also under another path" test "$status" == 1
xdotool mousemove 391 659 click 1
sleep 1
xdotool key --window "$WID" space
sleep 1
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=
expect "the first game's recording ends with its last dump" grep -q '^# end: ' "$WORK/rec.txt"
mkdir -p "$WORK/sim" && cp "$WORK/table.before" "$WORK/sim/Vostrel.qwe"
# That it ends on the very state of its `# end:` line is the record-and-replay test's.
status=0
last=$(cd "$WORK/sim" && "$SIM" "$WORK/rec.txt" | tail -1) || status=$?
expect "and plays in vostrel-sim to its end (status $status)" test "$status" == 0 -a "${last:0:5}" == '{"t":'

expect "nothing is left beside it" test "$(find "$WORK" -name '*rec.txt*' | wc -l)" == 1

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "recording file checks passed"
