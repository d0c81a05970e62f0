#!/usr/bin/env bash
# Sets up a fresh Debian machine, checks the sources' format, builds everything and runs every
# test: the unit and scenario tests, the real window under Xvfb, the browser build in headless
# Chromium, the Debian package (built twice, checked, installed and removed), the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
JOBS=$(nproc)

echo "== format"
scripts/format.sh --check

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTREL_TESTS=ON -DVOSTREL_BENCH=ON >/dev/null
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== browser"
JOBS=$JOBS tests/web/run.sh

echo "== package"
JOBS=$JOBS tests/package/package_test.sh

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSTREL_SANITIZE=ON -DVOSTREL_TESTS=ON -DVOSTREL_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE e2e

echo "== fuzzing"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVOSTREL_FUZZ=ON -DVOSTREL_TESTS=OFF -DVOSTREL_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
scripts/fuzz.sh build-fuzz 30
echo "All tests passed."
