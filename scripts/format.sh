#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format:
#   scripts/format.sh           rewrites every file that drifts
#   scripts/format.sh --check   changes nothing, names each file that drifts and fails
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  "") mode=(-i) ;;
  --check) mode=(--dry-run -Werror) ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
# The files git tracks or would take (new ones too), or in a tree without git every source below the top but the builds'.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path './build*' -prune -o -path '*/node_modules' -prune -o \
                            -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
clang-format "${mode[@]}" "${files[@]}"
