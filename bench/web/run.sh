#!/usr/bin/env bash
# The browser build's figures: builds build-web/ and measures it in headless Chromium (about
# two minutes; --quick for a try).
#   bench/web/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
tests/web/build.sh
node bench/web/measure.mjs build-web/web "$@"
