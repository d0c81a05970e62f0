#!/usr/bin/env bash
# The desktop menu's launcher: it makes the data folder, moves a table left in the home folder
# there once, and starts the game in it, where the game reads the table.
# launcher_test.sh CMAKE BUILD_DIR WORKDIR
source "$(dirname "$0")/../e2e/lib.sh"
trap stop_all EXIT
CMAKE=$1 BUILD=$2 ROOT=$3
rm -rf "$ROOT"
mkdir -p "$ROOT"
"$CMAKE" --install "$BUILD" --prefix "$ROOT/prefix" >/dev/null
LAUNCHER=$ROOT/prefix/bin/vostrel-launcher

# The launcher's moves with a stand-in game that reports where it runs.
mkdir -p "$ROOT/fake"
cp "$LAUNCHER" "$ROOT/fake/"
printf '#!/bin/sh\necho "ran in $(pwd) with $*"\n' >"$ROOT/fake/vostrel"
chmod +x "$ROOT/fake/vostrel"
ok() { echo "ok   $1"; }
no() { echo "FAIL $1"; FAILS=$((FAILS + 1)); }

# home files before | XDG_DATA_HOME | files in the data folder after | files left at home
CASES=(
  "Vostrel.qwe||Vostrel.qwe|"
  "vostrel.qwe||vostrel.qwe|"
  "Vostrel.qwe vostrel.qwe||Vostrel.qwe|vostrel.qwe"
  "Vostrel.qwe|xdg|Vostrel.qwe|"
  "Vostrel.qwe|reldata|Vostrel.qwe|"
  "||"
)
n=0
for case in "${CASES[@]}"; do
  IFS='|' read -r before xdg after left <<<"$case"
  n=$((n + 1))
  home=$ROOT/home$n
  mkdir -p "$home"
  for f in $before; do echo "$f" >"$home/$f"; done
  data=$home/.local/share/vostrel
  env_xdg=()
  # A relative XDG_DATA_HOME is ignored: the game runs in the default folder, not below the
  # directory the launcher was started from.
  if [[ $xdg == reldata ]]; then env_xdg=(XDG_DATA_HOME=reldata); elif [[ -n $xdg ]]; then
    data=$home/$xdg/vostrel
    env_xdg=(XDG_DATA_HOME="$home/$xdg")
  fi
  out=$(cd "$home" && env -u XDG_DATA_HOME HOME="$home" "${env_xdg[@]}" "$ROOT/fake/vostrel-launcher" --scale 2)
  what="home [$before] xdg [$xdg]"
  [[ $out == "ran in $data with --scale 2" ]] && ok "$what: runs in $data" || no "$what: $out"
  got=$(cd "$data" && ls -A | tr '\n' ' ' | sed 's/ $//')
  [[ $got == "$after" ]] && ok "$what: data folder holds [$after]" || no "$what: data folder holds [$got]"
  got=$(cd "$home" && ls | tr '\n' ' ' | sed 's/ $//')
  [[ $got == "$left" || ($got == "$xdg" && -z $left && $xdg != reldata) ]] && ok "$what: home keeps [$left]" ||
    no "$what: home keeps [$got]"
done
# Once only: a table made at home later stays there beside the one in the data folder.
home=$ROOT/home1
echo later >"$home/vostrel.qwe"
(cd / && env -u XDG_DATA_HOME HOME="$home" "$ROOT/fake/vostrel-launcher" >/dev/null)
[[ -f $home/vostrel.qwe && $(cat "$home/.local/share/vostrel/Vostrel.qwe") == Vostrel.qwe ]] &&
  ok "a second start moves nothing" || no "a second start moved the later table"

# The real game through the installed launcher reads the moved table: its high-score list
# differs from the one a fresh home shows (the built-in entries).
table() {
  python3 -c '
vals = [90000 - i * 1000 for i in range(10)]
lines = ["%d   WWWWWWWWWWWWWWWWW" % v for v in vals]
open("'"$1"'", "wb").write(("\r\n".join(map(str, vals + lines)) + "\r\n").encode())'
}
list_shot() {  # list_shot HOME NAME: the high-score list as the game launched from HOME shows it
  start_x "$ROOT/x-$2"
  local bin_dir=$ROOT/prefix/bin
  (cd / && HOME=$1 SDL_AUDIODRIVER=dummy exec env -u XDG_DATA_HOME "$bin_dir/vostrel-launcher" \
    >"$WORK/game.log" 2>&1) &
  GAME_PID=$!
  wait_for_window
  [[ $(readlink "/proc/$GAME_PID/cwd") == "$1/.local/share/vostrel" ]] &&
    ok "$2: the game runs in the data folder" || no "$2: the game runs in $(readlink "/proc/$GAME_PID/cwd")"
  xdotool mousemove 471 659 click 1  # HighScore
  sleep 0.7
  shot list
  convert "$WORK/list.png" -crop 200x128+396+288 +repage "$ROOT/$2.png"
  stop_all
}
mkdir -p "$ROOT/player" "$ROOT/fresh"
table "$ROOT/player/Vostrel.qwe"
list_shot "$ROOT/player" player
list_shot "$ROOT/fresh" fresh
[[ -f $ROOT/player/.local/share/vostrel/Vostrel.qwe && ! -e $ROOT/player/Vostrel.qwe ]] &&
  ok "the player's table moved into the data folder" || no "the player's table did not move"
diff=$(compare -metric AE "$ROOT/player.png" "$ROOT/fresh.png" null: 2>&1 || true)
((diff > 1000)) && ok "the game shows the moved table ($diff pixels differ from the built-in one)" ||
  no "the list looks like the built-in one ($diff pixels differ)"

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "launcher checks passed"
