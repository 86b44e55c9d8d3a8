#!/usr/bin/env bash
# Runs every fault sweep whole: builds the test programs without sanitizers (Release, build/sweep),
# then runs each program's sweep suites (GoogleTest suites whose names end in "Sweep") with
# RYX_SWEEP_FULL=1 and RYX_SWEEP_TABLES=1, which print their tables. Cases under a memory limit,
# skipped under AddressSanitizer, run here. Fails when any cell of any table fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
jobs=${RYX_JOBS:-$(nproc)}  # RYX_JOBS caps parallel jobs on a shared machine
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "RYX_JOBS must be a number of jobs (1 or more), not \"$jobs\"" >&2; exit 2; }

cmake -S . -B build/sweep -G Ninja -DCMAKE_BUILD_TYPE=Release -DRYX_TESTS=ON -DRYX_BENCH=OFF
cmake --build build/sweep -j "$jobs"

status=0
found=0
# The bug-report tool's tests are a Qt program: without a display it runs on the offscreen platform.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
while IFS= read -r program; do
  # Only the programs that hold a sweep; each runs in its own build folder, as CTest runs it.
  listing=$("$program" --gtest_list_tests --gtest_filter='*Sweep.*' 2>/dev/null) || continue
  grep -q '^ ' <<<"$listing" || continue
  found=$((found + 1))
  echo "## $(basename "$program")"
  (cd "$(dirname "$program")" &&
    RYX_SWEEP_FULL=1 RYX_SWEEP_TABLES=1 "$program" --gtest_filter='*Sweep.*' --gtest_brief=1) || status=1
done < <(find "$PWD/build/sweep" -type f -name '*_tests' -perm -u+x | sort)
echo "sweeps run in $found test programs"
exit "$status"
