#!/usr/bin/env bash
# hardening-check on a binary, every check. Control-flow protection is left out only where the
# C library's start files carry no mark of it (Debian 12): then no program can have it.
#   scripts/hardening-check.sh BINARY
set -euo pipefail
skip=()
start=$(realpath "$(gcc -print-file-name=Scrt1.o)")
if ! readelf -n "$start" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
  echo "(control-flow protection not checked: $start has no IBT and SHSTK mark)"
  skip=(--nocfprotection)
fi
hardening-check "${skip[@]}" "$1"
