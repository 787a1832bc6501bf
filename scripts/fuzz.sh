#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (AddressSanitizer and
# UBSan) into build/fuzz and runs each for SECONDS (default 60).
#   scripts/fuzz.sh                  every harness, 60 s each
#   scripts/fuzz.sh 10 link sjis     two harnesses, 10 s each
# Each harness starts from its checked-in seeds (fuzz/corpus/NAME/) and the
# inputs it found before (build/fuzz/corpus/NAME/, kept between runs); what
# makes it fail is written to build/fuzz/artifacts/NAME/ and the script ends
# with status 1 after running the rest. FUZZ_JOBS sets the build's parallelism
# (default: all cores); extra libFuzzer flags go in FUZZ_FLAGS.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
bash scripts/setup.sh
command -v clang++ >/dev/null 2>&1 || { echo "fuzz.sh: clang++ is needed (scripts/setup.sh installs it)" >&2; exit 2; }

dir=build/fuzz
if [ ! -f "$dir/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMETER_FUZZ=ON \
    -DMETER_BUILD_TESTS=OFF -DMETER_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
else
  cmake "$dir" >/dev/null
fi

# The harnesses and their libFuzzer flags, one "NAME FLAGS..." line each.
declare -A flags=()
all=()
while read -r name rest; do
  [ -n "$name" ] || continue
  all+=("$name")
  flags[$name]=$rest
done < "$dir/fuzz/targets.txt"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
build=()
for t in "${targets[@]}"; do
  [ -n "${flags[$t]+set}" ] || { echo "fuzz.sh: no harness '$t' (have: ${all[*]})" >&2; exit 2; }
  build+=(--target "fuzz_$t")
done
cmake --build "$dir" -j "${FUZZ_JOBS:-$(nproc)}" "${build[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  artifacts="$dir/artifacts/$t"
  mkdir -p "$corpus" "$artifacts" "fuzz/corpus/$t"
  args=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="fuzz/dict/$t.dict")
  # shellcheck disable=SC2206  # the flags are words
  args+=(${flags[$t]} ${FUZZ_FLAGS:-})
  echo "fuzz.sh: $t for ${seconds} s"
  log="$dir/artifacts/$t.log"
  if "$dir/fuzz/fuzz_$t" "${args[@]}" "$corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz.sh: $t passed ($runs runs, $(ls "$corpus" | wc -l) inputs kept)"
  else
    tail -n 60 "$log"
    echo "fuzz.sh: $t FAILED; the input is in $artifacts/, the whole log in $log" >&2
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: all ${#targets[@]} harnesses passed"
