#!/usr/bin/env bash
# Sets up a fresh Debian machine, checks the sources' format, builds everything and runs every
# test: the unit and scenario tests, the real window under Xvfb, the browser build in headless
# Chromium, the Debian package (built twice, checked, installed and removed), the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and bounded fuzz runs.
# The phases that need nothing of each other run side by side: the sanitizer and browser
# builds beside the first ctest, the package and the fuzzing after it. Each of those writes
# to build-logs/PHASE.log, shown when it fails; the command fails when any phase does.
set -euo pipefail
set -m  # each phase in the background is a process group of its own, to be ended whole
cd "$(dirname "$0")/.."
scripts/deps.sh test
JOBS=$(nproc)
LOGS=build-logs
rm -rf "$LOGS" && mkdir -p "$LOGS"
START=$SECONDS
declare -A PIDS
FAILED=()

# Stopped or failed early, nothing started here stays behind.
stop_phases() {
  local p
  for p in "${PIDS[@]}"; do kill -- "-$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_phases EXIT

phase() {  # phase NAME FUNCTION: runs the function in the background, its output in the log
  local name=$1
  (
    set +m
    start=$SECONDS
    if "$2" >"$LOGS/$name.log" 2>&1; then rc=0; else rc=$?; fi
    echo "$rc $((SECONDS - start))" >"$LOGS/$name.status"
    exit "$rc"
  ) &
  PIDS[$name]=$!
  echo "== $name: started in the background (log $LOGS/$name.log)"
}

finish() {  # finish NAME: waits for the phase and says how it went
  local name=$1 rc s
  wait "${PIDS[$name]}" || true
  unset "PIDS[$name]"
  read -r rc s <"$LOGS/$name.status" 2>/dev/null || { rc=1 s='?'; }
  if ((rc == 0)); then
    echo "== $name: passed in $s s"
  else
    echo "== $name: FAILED after $s s; the end of $LOGS/$name.log:"
    tail -60 "$LOGS/$name.log" | sed 's/^/   /'
    FAILED+=("$name")
  fi
}

timed() {  # timed NAME COMMAND...: a phase in the foreground
  local start=$SECONDS
  echo "== $1"
  if "${@:2}"; then
    echo "== $1: passed in $((SECONDS - start)) s"
  else
    echo "== $1: FAILED after $((SECONDS - start)) s"
    FAILED+=("$1")
    return 1
  fi
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTREL_TESTS=ON \
    -DVOSTREL_BENCH=ON >/dev/null
  cmake --build build -j "$JOBS"
}
sanitizers() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSTREL_SANITIZE=ON \
    -DVOSTREL_TESTS=ON -DVOSTREL_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$JOBS"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE e2e
}
browser() { JOBS=$JOBS tests/web/run.sh; }
package() { JOBS=$JOBS tests/package/package_test.sh; }
fuzzing() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVOSTREL_FUZZ=ON -DVOSTREL_TESTS=OFF -DVOSTREL_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
  scripts/fuzz.sh build-fuzz 30
}

timed format scripts/format.sh --check || exit 1
timed build build || exit 1
timed "function length" scripts/function_length.sh build || exit 1
phase sanitizers sanitizers
phase browser browser
timed ctest ctest --test-dir build --output-on-failure -j "$JOBS" || true
phase package package
phase fuzzing fuzzing
for name in sanitizers browser package fuzzing; do finish "$name"; done

echo "== all phases: $((SECONDS - START)) s"
if ((${#FAILED[@]})); then
  echo "Failed: ${FAILED[*]}"
  exit 1
fi
echo "All tests passed."
