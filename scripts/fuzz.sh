#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer with its corpus and dictionary.
#
#   scripts/fuzz.sh TARGET [SECONDS]      e.g. scripts/fuzz.sh time_text 600
#   scripts/fuzz.sh --list
#
# Builds the clang fuzz build (build/fuzz) when needed, then fuzzes for SECONDS (60 by default).
# Inputs that find new coverage are kept in build/fuzz/work/TARGET/corpus, run after run; with
# RYX_FUZZ_MERGE=1 the fewest that cover the new edges are merged into fuzz/corpus/TARGET as well.
# A crash is minimised and filed as fuzz/corpus/TARGET/crash-<hash>: CTest replays it (test
# fuzz.TARGET) from then on, so it stays a failing test until the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--list" ]; then
  ls fuzz/corpus
  exit 0
fi
if [ $# -lt 1 ] || [ ! -d "fuzz/corpus/$1" ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS]   (targets: $(ls fuzz/corpus | tr '\n' ' '))" >&2
  exit 2
fi
target=$1
seconds=${2:-60}
jobs=${RYX_JOBS:-2}

bash scripts/deps.sh
if ! command -v clang++ >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends clang
fi

# absolute paths: some targets change the current folder when they start
build=$PWD/build/fuzz
seeds=$PWD/fuzz/corpus/$target
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRYX_FUZZ=ON -DRYX_TESTS=OFF -DRYX_BENCH=OFF
fi
cmake --build "$build" --target "fuzz_$target" -j "$jobs"

work=$build/work/$target
mkdir -p "$work/corpus"
case $target in
  script_lexer | interpreter) dict=$PWD/fuzz/dict/script.dict ;;
  *) dict=$PWD/fuzz/dict/$target.dict ;;
esac
# A feature counts as rare until it has been seen 32 times, not the fuzzer's 255: every run looks
# each feature it hit up in the list of rare ones, and the scene targets (some 60,000 features)
# spent about three quarters of their first thousands of runs there. Coverage in equal time held.
options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
         -entropic_feature_frequency_threshold=32 -artifact_prefix="$work/")
[ -f "$dict" ] && options+=(-dict="$dict")

# The first folder receives the new inputs; the seed corpus is read only.
rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*
status=0
"$build/fuzz/fuzz_$target" "${options[@]}" "$work/corpus" "$seeds" 2>&1 | tee "$work/log" ||
  status=$?

if [ "${RYX_FUZZ_MERGE:-0}" = 1 ]; then
  # The fewest inputs that cover the new edges (hit counts ignored), as CI replays each one. The
  # control file stays in the work folder: some targets point TMPDIR into their own sandbox.
  rm -f "$work/merge.control"
  "$build/fuzz/fuzz_$target" -set_cover_merge=1 -use_counters=0 -merge_control_file="$work/merge.control" \
    -rss_limit_mb=2048 "$seeds" "$work/corpus" 2>"$work/merge.log"
  grep -E "^MERGE-OUTER: [0-9]+ new files" "$work/merge.log" || true
fi

for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
  [ -e "$found" ] || continue
  # with the run's time limit, so that a slow input is minimised as a timeout rather than rerun whole
  "$build/fuzz/fuzz_$target" -minimize_crash=1 -runs=20000 -rss_limit_mb=2048 -timeout=10 \
    -exact_artifact_path="$work/minimised" "$found" >/dev/null 2>&1 || true
  [ -s "$work/minimised" ] || cp "$found" "$work/minimised"
  entry=$seeds/crash-$(sha1sum "$work/minimised" | cut -c1-12)
  cp "$work/minimised" "$entry"
  echo "filed $found, minimised, as $entry: add a regression test where the fault lives and fix it"
done

grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done [0-9]+ runs" "$work/log" || true
grep -E "#[0-9]+.*cov:" "$work/log" | tail -1 || true
exit "$status"
