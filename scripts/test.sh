#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test suite,
# then prints the CPU seconds spent on each, so that a change which makes either much dearer shows up.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${RYX_JOBS:-$(nproc)}  # RYX_JOBS caps the parallel jobs of the build and the test run (default: one per core)
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "RYX_JOBS must be a number of jobs (1 or more), not \"$jobs\"" >&2; exit 2; }
bash scripts/deps.sh --tests

# User plus system seconds of this script's finished child processes, compilers and tests included
# (the fields after the command name in /proc/PID/stat: 14 and 15 are cutime and cstime).
cpu_seconds() {
  sed 's/.*) //' "/proc/$$/stat" | awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }'
}

start=$(cpu_seconds)
# A compiler warning fails the build (RYX_WERROR): here in the sanitized build of everything but the
# benchmarks, tests included, and below in the Release build, where the optimiser's own warnings
# show. The benchmarks are compiled in the Release build only, which links them. The sanitized build
# precompiles the common standard headers (RYX_PCH) and compiles each folder's tests as one unit
# (RYX_TEST_UNITY_BATCH=all): the cheapest way to build them, and a file-scope name that two test
# files of a folder repeat fails here, as ryx_test_names checks it in the other builds. Each
# library's sources are one unit too (RYX_LIB_UNITY_BATCH=all), for the same reason; the Release
# build below compiles them one by one, so a source that leaves out an include still fails there.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYX_SANITIZE=ON -DRYX_TESTS=ON \
  -DRYX_BENCH=OFF -DRYX_PCH=ON -DRYX_TEST_UNITY_BATCH=all -DRYX_LIB_UNITY_BATCH=all -DRYX_WERROR=ON -DCMAKE_AUTOGEN_PARALLEL="$jobs"
cmake --build build/test -j "$jobs"
# The Release build of all but the tests: the demo's programs, the plug-in and the benchmarks.
cmake -S . -B build/warnings -G Ninja -DCMAKE_BUILD_TYPE=Release -DRYX_TESTS=OFF -DRYX_WERROR=ON \
  -DCMAKE_AUTOGEN_PARALLEL="$jobs"
cmake --build build/warnings -j "$jobs"
built=$(cpu_seconds)
status=0
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600 || status=$?
tested=$(cpu_seconds)
# What the tests read of the public files of other writers, one line per test, or that the folder is missing.
log=build/test/Testing/Temporary/LastTest.log
if [[ -f $log ]]; then
  grep -h '^corpus: ' "$log" | sort -u || true
  if grep -q '^corpus: MISSING ' "$log"; then
    echo "WARNING: tests skipped the public files of other writers: no corpus folder (set RYX_CORPUS_DIR)"
  fi
fi
awk -v a="$start" -v b="$built" -v c="$tested" \
  'BEGIN { printf "CPU seconds (user + system): build %.0f, tests %.0f\n", b - a, c - b }'
exit "$status"
