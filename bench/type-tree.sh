#!/usr/bin/env bash
# Type tree benchmark: `ostrak-export --strings` and `ostrak --check` of asset
# files whose type tree reads the one object through arrays of items that
# each hold an array of elements that read no bytes, every count as large as
# the bytes left allow (`ostrak-bench-tree`), at object sizes that double.
# Read element by element the work grows with the square of the size (a
# 64 KiB object took half a minute); read as it is, it grows with the size:
# the goal is that each doubling at most triples the time, and that the
# largest object takes at most a second.
# Settings (environment): BENCH_TREE_KIB ("64 128 256 512"), BENCH_RUNS (5),
# BENCH_DIR (where the files go; $TMPDIR or /tmp), OSTRAK_BIN (folder of
# ostrak, ostrak-export and ostrak-bench-tree; build/native/bin, built here).
set -euo pipefail
cd "$(dirname "$0")/.."

SIZES="${BENCH_TREE_KIB:-64 128 256 512}"
RUNS="${BENCH_RUNS:-5}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
GROWTH_GOAL=3.00
LARGEST_GOAL_S=1.00
source "$(dirname "$0")/lib.sh"
native_programs ostrak ostrak-export ostrak-bench-tree

work=$(mktemp -d "$PARENT/ostrak-bench-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT

previous="" verdicts=()
for kib in $SIZES; do
  assets="$work/$kib/level0"
  mkdir -p "$work/$kib"
  "$OSTRAK_BIN/ostrak-bench-tree" "$assets" "$kib"
  export_times=() check_times=()
  for _ in $(seq "$RUNS"); do
    run=$(timed_run_rss "$OSTRAK_BIN/ostrak-export" --strings --overwrite "$assets" "$work/out.po")
    export_times+=("${run% *}")
    run=$(timed_run_rss "$OSTRAK_BIN/ostrak" --check "$assets")
    check_times+=("${run% *}")
  done
  export_median=$(median "${export_times[@]}")
  check_median=$(median "${check_times[@]}")
  echo "== object of $kib KiB ($(stat -c %s "$assets") bytes of asset file); load average $(load_average)"
  echo "ostrak-export --strings  median $(fmt_s "$export_median") s   runs: $(fmt_list "${export_times[@]}")"
  echo "ostrak --check           median $(fmt_s "$check_median") s   runs: $(fmt_list "${check_times[@]}")"
  slower=$(awk -v a="$export_median" -v b="$check_median" 'BEGIN { print (a > b) ? a : b }')
  if [ -n "$previous" ]; then
    growth=$(awk -v a="$slower" -v b="$previous" 'BEGIN { printf "%.2f", (b > 0.01) ? a / b : 1 }')
    echo "growth over the half size: $growth (goal <= $GROWTH_GOAL: $(verdict "$growth <= $GROWTH_GOAL"))"
  fi
  previous=$slower
done
echo "largest object: $(fmt_s "$previous") s (goal <= $LARGEST_GOAL_S s: $(verdict "$previous <= $LARGEST_GOAL_S"))"
