#!/usr/bin/env bash
# Runs the growth table: builds the growth benchmark (Release, build/release, with the benchmarks),
# then runs it, which writes and reads scenes made large in each dimension through every row of the
# exporter and importer and through the plug-in, at n and 4n objects, and prints one line per road
# and dimension with the ratio of the two times (4 is linear). Fails when a ratio is above 6 or an
# operation failed. Arguments go to the benchmark (Google Benchmark's own, such as
# --benchmark_filter=write); RYX_GROWTH_DIMENSION=takes runs only the dimensions whose name holds
# the text. Times are process CPU seconds, the least of a few runs: a busy machine changes them
# less than wall time, but the caches it shares still may; run it on a quiet one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${RYX_JOBS:-$(nproc)}  # RYX_JOBS caps parallel jobs on a shared machine
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "RYX_JOBS must be a number of jobs (1 or more), not \"$jobs\"" >&2; exit 2; }

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRYX_TESTS=OFF -DRYX_BENCH=ON
cmake --build build/release -j "$jobs" --target bench_growth
build/release/bench/bench_growth "$@"
