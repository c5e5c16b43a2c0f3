#!/usr/bin/env bash
# Checks that C++ sources match .clang-format.
#   scripts/check-format.sh          every tracked .cpp and .h file
#   scripts/check-format.sh BASE     the .cpp and .h files added or changed since the commit BASE
# Prints the files that differ and exits 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (Debian package clang-format)" >&2
  exit 2
fi

if [ $# -ge 1 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=AMR "$1" -- '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
[ ${#files[@]} -eq 0 ] && exit 0

bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "Not formatted as .clang-format asks (run clang-format -i on them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files checked, all formatted"
