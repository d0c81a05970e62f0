#!/usr/bin/env bash
# Builds the high-score loader's fuzz target with clang and runs it for a bounded time on a copy
# of its seed corpus; fails when it finds a crash.  tests/fuzz/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build-fuzz}
SECONDS_TOTAL=${2:-20}
if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVOSTREL_FUZZ=ON -DVOSTREL_TESTS=OFF -DVOSTREL_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target fuzz_highscores
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/highscores/* "$work"/
"$BUILD"/fuzz/fuzz_highscores -max_total_time="$SECONDS_TOTAL" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" "$work"
