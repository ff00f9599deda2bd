#!/usr/bin/env bash
# Formats the C++ tree with .clang-format (clang-format 14, Debian's
# clang-format package).
#   tools/format.sh           formats every *.h and *.cpp in place
#   tools/format.sh --check   changes nothing; lists the files that are not
#                             formatted and exits non-zero when there are any
set -euo pipefail
cd "$(dirname "$0")/.."

FOLDERS=(app bench frontend fuzz mediation platform run saved server sound tests tools)
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}

if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format: $CLANG_FORMAT not found (Debian package clang-format)" >&2
  exit 2
fi

mode=format
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac

existing=()
for f in "${FOLDERS[@]}"; do [ -d "$f" ] && existing+=("$f"); done
mapfile -d '' files < <(find "${existing[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$mode" = format ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 32 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# One clang-format a file, in parallel; each prints the name of a file that
# would change.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -r -n 1 -P "$(nproc)" sh -c '"$0" --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' \
    "$CLANG_FORMAT" | sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "format: ${#bad[@]} of ${#files[@]} files are not formatted (run tools/format.sh):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files formatted"
