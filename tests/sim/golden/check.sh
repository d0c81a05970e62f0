#!/usr/bin/env bash
# Plays one recorded script from a fresh directory and compares every dump with the recorded
# output, byte for byte: a change that alters what the game does shows up here.
set -euo pipefail
sim=$1 script=$2 expected=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$sim" "$script" >out.json
if ! cmp -s out.json "$expected"; then
  echo "dumps differ from $expected:"
  diff <(tr ',' '\n' <"$expected") <(tr ',' '\n' <out.json) | head -40
  exit 1
fi
