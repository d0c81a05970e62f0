#!/usr/bin/env bash
# Two games on one folder, both started before either saves, each ending with a name entered:
# the table on disk keeps both names, whichever saves first, and a third game reads both.
# two_players_test.sh SIM WORKDIR
set -euo pipefail
SIM=$(realpath "$1") WORK=$2
FAILS=0
expect() {  # expect WHAT COMMAND...
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; FAILS=$((FAILS + 1)); fi
}
PIDS=()
cleanup() { for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# A table that any two scores enter, one after the other.
table() {
  printf '%s\r\n' 9000 8000 7000 6000 5000 4000 3000 2000 -2147483648 -2147483648 \
    Ada Bo Cy Di Ed Flo Gus Hal Ivy Jo
}

# A game played until the ships are lost (nobody steers), the name entry open.
GAME='menu New1
wait 300000
dump'

# play ORDER: two games fed through FIFOs; both reach their name entry, then they save in
# ORDER (first the one named first).
play() {
  rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK"
  table >Vostrel.qwe
  local -A fds pids
  # Both started before any FIFO is opened for writing, so that neither holds the other's.
  for p in ann kim; do
    mkfifo "in.$p"
    "$SIM" <"in.$p" >"out.$p" 2>"err.$p" &
    pids[$p]=$!
    PIDS+=($!)
  done
  for p in ann kim; do
    exec {fd}>"in.$p"
    fds[$p]=$fd
  done
  for p in ann kim; do echo "$GAME" >&"${fds[$p]}"; done
  # Both have read the old table and lost their game before either saves.
  for p in ann kim; do
    for _ in $(seq 200); do [[ -s out.$p ]] && break; sleep 0.05; done
  done
  for p in "$@"; do
    fd=${fds[$p]}
    printf 'type %s\nkey 13\ndump\n' "${p^}" >&"$fd"
    exec {fd}>&-
    wait "${pids[$p]}" || echo "the game of $p ended with status $?: $(cat "err.$p")"
  done
  PIDS=()
  cd - >/dev/null
}

for order in "ann kim" "kim ann"; do
  # shellcheck disable=SC2086  # the order is two words
  play $order
  read -r first second <<<"${order^}"
  second=${second^}
  lines=$(tr -d '\r' <"$WORK/Vostrel.qwe" | tail -3 | tr '\n' '|')
  expect "saved in the order $order: both names kept, the first saved above ($lines)" \
    test "$lines" == "Hal|0      $first|0      $second|"
  expect "the file keeps its twenty lines" test "$(wc -l <"$WORK/Vostrel.qwe")" == 20
  expect "and nothing else is left" \
    test "$(find "$WORK" -mindepth 1 ! -name 'in.*' ! -name 'out.*' ! -name 'err.*' | wc -l)" == 1
  last=$(cd "$WORK" && printf 'dump\n' | "$SIM")
  expect "a third game reads both" grep -q "\"Hal\",\"0      $first\",\"0      $second\"" <<<"$last"
done

if ((FAILS)); then echo "$FAILS checks failed"; exit 1; fi
echo "two players' checks passed"
