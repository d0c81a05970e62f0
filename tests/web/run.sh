#!/usr/bin/env bash
# Builds the browser version into build-web/ and plays it in headless Chromium.
#   tests/web/run.sh [SCREENSHOT.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
tests/web/build.sh
node tests/web/play_test.mjs build-web/web "$@"
node tests/web/large_table_test.mjs build-web/web
