#!/usr/bin/env bash
# Every performance figure in one run: builds Release in build-bench/, runs the Google
# Benchmarks, then the real game under Xvfb without a window manager and under openbox and
# mutter, each figure beside its yardstick in the same run (memcpy of the same bytes, a bare SDL
# window, a bare sleeping thread, the fair and the lean shell: the game's window, sound device
# and presents without the game; the floor, a bare program waking as often, for information), and
# the browser build beside a bare page where its bench gives figures; prints figure, yardstick,
# ratio and goal, a ratio each, and writes bench/results.md. Takes about 15 minutes. Exits
# with 3 when the first frame under openbox is more than 1.3 times the bare window's there.
#   bench/run.sh [--quick]   (--quick: fewer and shorter runs, for trying the script out)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-bench
QUICK=0
[[ ${1:-} == --quick ]] && QUICK=1

for tool in Xvfb xdotool xdpyinfo wmctrl import python3; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (scripts/deps.sh)"; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "bench/run.sh needs /usr/bin/time (package time)"; exit 1; }

echo "== build (Release, $BUILD)"
# Warnings stay errors in the test build; at -O3 this compiler finds false ones of its own.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOSTREL_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target vostrel vostrel-sim sim_bench sound_bench \
    audio_latency sleep_baseline bare_window wake_floor shell

OUT=$(mktemp -d /tmp/vostrel-bench-run-XXXXXX)
trap 'rm -rf "$OUT"' EXIT
if ((QUICK)); then
    GB=(--benchmark_min_time=0.05 --benchmark_repetitions=3)
    LATENCY=(1 50)  # runs, plays a run
    WIN=(--first-frames 3 --windows 2 --window 5 --sim-minutes 5 --sim-runs 2)
    WEB=(--quick)
else
    GB=(--benchmark_min_time=0.2 --benchmark_repetitions=5)
    LATENCY=(3 200)
    WIN=(--first-frames 9 --windows 3 --window 15 --sim-minutes 30 --sim-runs 5)
    WEB=()
fi
GB+=(--benchmark_format=console)
# The instructions to the first present, beside the wall clock: steadier on a shared machine.
command -v valgrind >/dev/null && WIN+=(--first-frame-instructions --sim-instructions)

echo "== Google Benchmarks"
"$BUILD/bench/sim/sim_bench" "${GB[@]}" --benchmark_out="$OUT/sim.json" --benchmark_out_format=json
"$BUILD/bench/sound/sound_bench" "${GB[@]}" --benchmark_out="$OUT/sound.json" \
    --benchmark_out_format=json
# Beside sound.json, read by report.py: Play to the callback that carries it, with a bare device.
for ((i = 1; i <= LATENCY[0]; i++)); do
    SDL_AUDIODRIVER=dummy "$BUILD/bench/sound/audio_latency" "${LATENCY[1]}" | tee "$OUT/latency-$i.json"
done

echo "== the real game under Xvfb, without a window manager and under openbox and mutter"
python3 bench/window/measure.py --game "$BUILD/vostrel" --sim "$BUILD/vostrel-sim" \
    --baseline "$BUILD/bench/window/sleep_baseline" --bare-window "$BUILD/bench/window/bare_window" \
    --floor "$BUILD/bench/window/wake_floor" --shell "$BUILD/bench/window/shell" --out "$OUT/window.json" "${WIN[@]}"

# The browser build's rows: first frame and processor time of the page against a bare page.
echo "== the browser build in headless Chromium"
bench/web/run.sh "${WEB[@]}" --json "$OUT/web.json" || echo "the browser bench failed: its rows stay open"

echo "== results"
# A quick run is only a try: it leaves the recorded figures alone.
RESULTS=bench/results.md
((QUICK)) && RESULTS=$OUT/results.md
python3 bench/report.py "$OUT/sim.json" "$OUT/sound.json" "$OUT/window.json" "$RESULTS" "$OUT/web.json"
