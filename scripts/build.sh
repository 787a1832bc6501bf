#!/usr/bin/env bash
# Configures and builds into build/<type> (Release-like by default, or "sanitize").
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-default}"
case "$kind" in
  default)  dir=build/default;  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DMETER_SANITIZE=ON -DMETER_BUILD_BENCH=OFF) ;;
  *) echo "usage: build.sh [default|sanitize]" >&2; exit 2 ;;
esac
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${gen[@]}" "${flags[@]}"
fi
cmake --build "$dir" -j "$(nproc)"
