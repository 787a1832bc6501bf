#!/usr/bin/env bash
# Fails when a C or C++ source is not laid out as .clang-format says.
# Reformat with: git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null 2>&1 || bash scripts/setup.sh
if ! git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run -Werror 2>/tmp/check-format.log; then
  grep "error:" /tmp/check-format.log | cut -d: -f1 | sort -u | sed 's/^/check-format: not formatted: /' >&2
  exit 1
fi
echo "check-format: every source is formatted"
