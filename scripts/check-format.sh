#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format-14 would write it under the committed
# .clang-format. Lists the files; `clang-format-14 -i <file>` fixes one, `--dry-run <file>` shows why.
# Every tracked .cpp and .h is the project's own: there is no generated or third-party source to skip.
set -euo pipefail
cd "$(dirname "$0")/.."

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format-14 --dry-run --Werror 2>"$log"; then
    echo "format: every tracked C++ file is formatted"
    exit 0
fi
files="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' "$log" | cut -d: -f1 | sort -u || true)"
if [[ -z "$files" ]]; then
    cat "$log" >&2 # clang-format itself failed
else
    echo "not formatted:" >&2
    sed 's/^/  /' <<<"$files" >&2
fi
exit 1
