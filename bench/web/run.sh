#!/usr/bin/env bash
# The browser build's figures, each beside a bare page's in the same run: builds build-web/ and
# measures it in headless Chromium (about three minutes; --quick for a try), printing a table
# (and with --json, the raw figures).
#   bench/web/run.sh [--quick] [--json OUT.json]
set -euo pipefail
cd "$(dirname "$0")/../.."
tests/web/build.sh
node bench/web/measure.mjs build-web/web "$@"
