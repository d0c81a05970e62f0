#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private X server of its own, which ends with it. Without
# Xvfb the command runs as it is (the cases that need a display then skip).
set -euo pipefail
if ! command -v Xvfb >/dev/null; then exec "$@"; fi
fdfile=$(mktemp)
# -noreset: between two cases no client is left, and a server that resets then refuses the next.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.05; done
[[ -s $fdfile ]] || { echo "Xvfb did not start"; exit 1; }
DISPLAY=":$(head -1 "$fdfile")" SDL_AUDIODRIVER=dummy "$@"
