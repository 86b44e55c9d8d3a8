#!/usr/bin/env bash
# Instruction counts of two cases of a benchmark program (callgrind, which counts the same whatever
# the machine's load) and their ratio, after the program's own start-up (a run that matches no
# case) is taken off both. Run by hand on a Release build, one case at a time:
#   bench/callgrind-ratio.sh build/release/bench/bench_yuniquenameobjectlist \
#       BM_AddSameName/10000 BM_AddSameName/100000
# Cases are full names as --benchmark_list_tests prints them. A case runs its fixed iterations, or
# one. Add FUNCTION as a fourth argument to count only the instructions inside that function (its
# name as callgrind_annotate prints it); the start-up is then not taken off.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 PROGRAM SMALL_CASE LARGE_CASE [FUNCTION]" >&2
  exit 2
fi
program=$1
small=$2
large=$3
function=${4:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The Ir total of one run of the program with that filter.
count() {
  local filter=$1 file=$out/run.$RANDOM
  local toggle=()
  [ -n "$function" ] && toggle=(--collect-atstart=no "--toggle-collect=$function")
  valgrind --tool=callgrind "${toggle[@]}" --callgrind-out-file="$file" "$program" \
    --benchmark_filter="$filter" --benchmark_min_time=0.000001 >"$file.log" 2>&1 || {
    tail -5 "$file.log" >&2
    return 1
  }
  if grep -q "Failed to match" "$file.log" && [ "$filter" != '^$' ]; then
    echo "no case matches $filter" >&2
    return 1
  fi
  grep -E '^(summary|totals):' "$file" | head -1 | awk '{print $2}'
}

# A case name as an exact filter: its regular-expression characters escaped.
exact() {
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')"
}

base=0
[ -z "$function" ] && base=$(count '^$')
a=$(count "$(exact "$small")")
b=$(count "$(exact "$large")")
echo "start-up   $base"
echo "$small   $a"
echo "$large   $b"
awk -v a="$a" -v b="$b" -v s="$base" 'BEGIN { printf "ratio      %.2f\n", (b - s) / (a - s) }'
