#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh              the normal build
#   scripts/test.sh --sanitize   the AddressSanitizer + UBSan build
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
kind=default
[ "${1:-}" = "--sanitize" ] && kind=sanitize
bash scripts/build.sh "$kind"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "build/$kind" --output-on-failure -j "$(nproc)" --timeout 300
