#!/usr/bin/env bash
# Plays one recorded script from a fresh directory and compares every dump with the recorded
# output, byte for byte: a change that alters what the game does shows up here.
#   check.sh SIM SCRIPT EXPECTED            compares
#   check.sh --record SIM SCRIPT EXPECTED   writes the output as the new record
set -euo pipefail
record=false
if [[ ${1:-} == --record ]]; then record=true; shift; fi
sim=$(realpath "$1") script=$(realpath "$2") expected=$(realpath -m "$3")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$sim" "$script" >out.json
if $record; then
  cp out.json "$expected"
  echo "recorded $expected"
elif ! cmp -s out.json "$expected"; then
  echo "dumps differ from $expected:"
  diff <(tr ',' '\n' <"$expected") <(tr ',' '\n' <out.json) | head -40
  exit 1
fi
