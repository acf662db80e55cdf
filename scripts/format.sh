#!/usr/bin/env bash
# Formats the project's C++ files by .clang-format, in place.
#   scripts/format.sh            every tracked .cpp and .h file
#   scripts/format.sh FILE...    only these
#   scripts/format.sh --check    changes nothing; lists the files that would
#                                change and exits 1 when there are any
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing (apt-get install clang-format)" >&2; exit 2; }

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

if [ $check -eq 1 ]; then
    changed=0
    for f in "${files[@]}"; do
        if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then echo "$f"; changed=1; fi
    done
    exit $changed
fi
clang-format -i "${files[@]}"
