#!/usr/bin/env bash
# Builds and runs every benchmark program of a build (the CMake targets named
# bench_*, built with the tests and never run by CTest) under Wine with the
# build's own prefix, one after the other, and prints what they print.
#   scripts/bench.sh [build folder]      (default: build/x86_64)
# The build folder must be configured (./scripts/setup.sh build does it).
# TAGMARO_JOBS sets the compile jobs (4). TAGMARO_BENCH_CPU=<n> runs each
# benchmark, its Wine server and its display on CPU n alone: under a virtual
# machine a Wine server request that wakes another idle CPU can cost 50-100
# us, which a call that takes a named mutex pays twice.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-$root/build/x86_64}
jobs=${TAGMARO_JOBS:-4}

if [ ! -f "$dir/CMakeCache.txt" ]; then
  echo "No configured build in $dir: run ./scripts/setup.sh build first." >&2
  exit 1
fi
if [ ! -x "$dir/wine-run" ]; then
  echo "$dir is not a build whose programs run here (no wine-run; benchmarks run in the x86_64 build)." >&2
  exit 1
fi
# Configure again so that benchmarks added since the last run are listed.
cmake "$dir" >/dev/null
list=$dir/benchmarks.txt
names=()
files=()
while IFS=$'\t' read -r name file; do
  [ -n "$name" ] || continue
  names+=("$name")
  files+=("$file")
done <"$list"
if [ ${#names[@]} -eq 0 ]; then
  echo "No benchmark programs (bench_* targets) in this build yet."
  exit 0
fi

cmake --build "$dir" -j "$jobs" --target "${names[@]}"
failed=()
for i in "${!names[@]}"; do
  echo "== ${names[$i]}"
  # Each on a display and prefix of its own, as the tests run: on the
  # shared prefix Wine waits two seconds for a window manager to withdraw
  # each window it hides (the print-cancel window), which is no cost of ours.
  pin=()
  [ -n "${TAGMARO_BENCH_CPU:-}" ] && pin=(taskset -c "$TAGMARO_BENCH_CPU")
  TAGMARO_ISOLATE="${names[$i]}" "${pin[@]}" "$dir/wine-run" "${files[$i]}" || failed+=("${names[$i]}")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
