#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-30}
status=0
for target in "$BUILD"/tests/fuzz/targets/fuzz_*; do
  [[ -x $target ]] || continue
  name=$(basename "$target")
  corpus=tests/fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [[ -d $corpus ]] && cp -r "$corpus"/. "$work"/
  dict=()
  [[ -f tests/fuzz/${name#fuzz_}.dict ]] && dict=(-dict="tests/fuzz/${name#fuzz_}.dict")
  echo "-- $name for ${SECONDS_EACH}s"
  if ! "$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
       -artifact_prefix="$work/" "$work" >"$work/log" 2>&1; then
    echo "$name found a crash:"; tail -40 "$work/log"; ls "$work"/crash-* 2>/dev/null || true
    status=1
  fi
  rm -rf "$work"
done
exit $status
