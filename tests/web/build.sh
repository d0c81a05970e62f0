#!/usr/bin/env bash
# Builds the browser version into build-web/ and installs the pinned test driver
# (puppeteer-core as the lock file pins it; it drives Debian's chromium, so it downloads none).
set -euo pipefail
cd "$(dirname "$0")/../.."
emcmake cmake -S . -B build-web -G Ninja -DVOSTREL_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "${JOBS:-$(nproc)}"
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
