#!/usr/bin/env bash
# Runs the threads sweep (SDK managers on several threads at once, every importer and exporter row)
# under ThreadSanitizer: builds the plug-in's test program with -DRYX_TSAN=ON (build/tsan; it cannot
# share a build with AddressSanitizer), then runs the sweep whole, in the test's own process so
# that every race is reported. Fails on any race the sanitizer reports and on any cell that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
jobs=${RYX_JOBS:-$(nproc)}  # RYX_JOBS caps parallel jobs on a shared machine
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "RYX_JOBS must be a number of jobs (1 or more), not \"$jobs\"" >&2; exit 2; }

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYX_TSAN=ON -DRYX_TESTS=ON -DRYX_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target plugin_tests

# halt_on_error=0: every race of the run is reported, each once, and the exit status says whether
# there was one.
cd build/tsan/plugin
TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  RYX_SWEEP_NO_FORK=1 RYX_SWEEP_FULL=1 RYX_SWEEP_TABLES=1 ./plugin_tests --gtest_filter='ThreadsSweep.*'
