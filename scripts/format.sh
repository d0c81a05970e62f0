#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format:
#   scripts/format.sh           rewrites every file that drifts
#   scripts/format.sh --check   changes nothing, names each file that drifts and fails; also
#                               checks the shell scripts with shellcheck (warnings and errors)
#                               and the page's JavaScript with node's syntax check
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  "") mode=(-i) ;;
  --check) mode=(--dry-run -Werror) ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
# The files git tracks or would take (new ones too), or in a tree without git every such file
# below the top but the builds'.
sources() {  # sources PATTERN...
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- "$@"
  else
    local names=() p
    for p in "$@"; do names+=(-o -name "${p##*/}"); done
    find . \( -path './build*' -o -path '*/node_modules' -o -path './obj-*' \) -prune -o \
      -type f \( "${names[@]:1}" \) -print0
  fi
}
mapfile -d '' files < <(sources '*.cpp' '*.h')
clang-format "${mode[@]}" "${files[@]}"
[[ ${1:-} == --check ]] || exit 0

failed=0
# The scripts: every *.sh, and the few without the suffix.
mapfile -d '' scripts < <(sources '*.sh')
scripts+=(.ci/run assets/desktop/vostrel-launcher)
checked=()
for s in "${scripts[@]}"; do
  s=${s#./}
  [[ -f $s ]] && checked+=("$s")
done
shellcheck -S warning -x "${checked[@]}" || failed=1

# The page's scripts, the service worker's template (with stand-ins for what the build fills
# in), the inline scripts of the pages and the browser tests' modules.
js=$(mktemp -d)
trap 'rm -rf "$js"' EXIT
mapfile -d '' pages < <(sources '*.js' '*.mjs' '*.js.in' '*.html')
for f in "${pages[@]}"; do
  f=${f#./}
  case $f in
    *.js.in) out=$js/${f//\//_}.js
             sed -e 's/@VERSION@/0/' -e 's/@FILES@/[]/' "$f" >"$out" ;;
    *.html)  out=$js/${f//\//_}.js
             # Each inline <script> ... </script> block, the lines kept in place.
             awk '/<script>/ {on = 1; print ""; next} /<\/script>/ {on = 0} {print on ? $0 : ""}' \
               "$f" >"$out" ;;
    *) out=$f ;;
  esac
  node --check "$out" 2>&1 | sed "s|$out|$f|" || { echo "JavaScript check failed: $f"; failed=1; }
done
exit "$failed"
