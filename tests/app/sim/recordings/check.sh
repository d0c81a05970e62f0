#!/usr/bin/env bash
# Plays a session recorded in the real window (vostrel --record) from a folder holding the
# table the session started with, and compares the last dump with the window's own state at
# the end (its `# end:` line), byte for byte, and the table file with the one the window left.
set -euo pipefail
sim=$1 recording=$2 table_before=$3 table_after=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$table_before" "$dir/Vostrel.qwe"
cd "$dir"
"$sim" "$recording" >out.json
if [[ $(tail -1 out.json) != "$(sed -n 's/^# end: //p' "$recording")" ]]; then
  echo "the last dump is not the window's own:"
  diff <(sed -n 's/^# end: //p' "$recording" | tr ',' '\n') <(tail -1 out.json | tr ',' '\n') |
    head -40
  exit 1
fi
cmp Vostrel.qwe "$table_after"
