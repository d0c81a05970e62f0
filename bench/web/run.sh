#!/usr/bin/env bash
# The browser build's figures: builds build-web/ and measures it in headless Chromium (about
# two minutes; --quick for a try).
#   bench/web/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
emcmake cmake -S . -B build-web -G Ninja -DVOSTREL_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$(nproc)"
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
node bench/web/measure.mjs build-web/web "$@"
