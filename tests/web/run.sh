#!/usr/bin/env bash
# Builds the browser version into build-web/ and plays it in headless Chromium: with mouse and
# keyboard, its stored table (reloads right after saves, two tabs saving at once), then as a web
# app (from disk, installed, offline, in a small window, by touch), then its recordings, which
# the desktop's vostrel-sim (built in build/ when it is not there) must play alike; last, in
# Firefox ESR, playing, recording and replaying, and a reload after a stored save.
#   tests/web/run.sh [SCREENSHOT.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
tests/web/build.sh
node tests/web/play_test.mjs build-web/web "$@"
node tests/web/large_table_test.mjs build-web/web
node tests/web/storage_test.mjs build-web/web reloads
node tests/web/storage_test.mjs build-web/web tabs
node tests/web/app_test.mjs build-web/web
if [[ ! -x build/vostrel-sim ]]; then
    [[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "${JOBS:-$(nproc)}" --target vostrel-sim
fi
node tests/web/recording_test.mjs build-web/web build/vostrel-sim
node tests/web/firefox_test.mjs build-web/web build/vostrel-sim
