#!/usr/bin/env bash
# Rebuild benchmark: a large asset file with no replacements, rebuilt by
# `ostrak -in`, against `cp` of the same file in the same run. Prints the median
# times, their ratio and the rebuild's peak memory, each with its goal.
#
# Settings (environment): BENCH_SIZE_MIB (512), BENCH_OBJECTS (100000),
# BENCH_RUNS (5), BENCH_DIR (where the files go; $TMPDIR or /tmp),
# OSTRAK_BIN (folder of ostrak and ostrak-bench-assets; build/native/bin, built here).
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE_MIB="${BENCH_SIZE_MIB:-512}"
OBJECTS="${BENCH_OBJECTS:-100000}"
RUNS="${BENCH_RUNS:-5}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
if [ -z "${OSTRAK_BIN:-}" ]; then
  OSTRAK_BIN="$PWD/build/native/bin"
  cmake --build build/native --target ostrak ostrak-bench-assets >/dev/null
fi
source "$(dirname "$0")/lib.sh"

# The source, its backup and the copy: three files of the size, plus slack.
need_space "$PARENT" $((SIZE_MIB * 3 + 64))
work=$(mktemp -d "$PARENT/ostrak-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
assets="$work/resources.assets"
copy="$work/copy.assets"

load_start=$(load_average)
"$OSTRAK_BIN/ostrak-bench-assets" "$assets" "$OBJECTS" "$SIZE_MIB" >/dev/null
size=$(stat -c %s "$assets")

# First runs, untimed: the ostrak run turns the file into its backup, and both
# destinations exist from then on, so every timed run truncates and rewrites one.
cp "$assets" "$copy"
"$OSTRAK_BIN/ostrak" -in "$assets" >/dev/null

# Interleaved, so that all see the same state of the page cache and writeback.
# cat copies through user space as the rebuild does; cp copies inside the kernel.
cp_times=() cat_times=() ostrak_times=() ostrak_rss=()
for _ in $(seq "$RUNS"); do
  run=$(timed_run_rss cp "$assets"_bak "$copy")
  cp_times+=("${run% *}")
  run=$(timed_run_rss sh -c 'cat "$1" > "$2"' sh "$assets"_bak "$copy")
  cat_times+=("${run% *}")
  run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$assets")
  ostrak_times+=("${run% *}")
  ostrak_rss+=("${run#* }")
done

identical=no
cmp -s "$assets" "$assets"_bak && identical=yes

cp_median=$(median "${cp_times[@]}")
cat_median=$(median "${cat_times[@]}")
ostrak_median=$(median "${ostrak_times[@]}")
peak_kib=$(max "${ostrak_rss[@]}")
ratio=$(awk -v a="$ostrak_median" -v b="$cp_median" 'BEGIN { printf "%.2f", a / b }')
cat_ratio=$(awk -v a="$ostrak_median" -v b="$cat_median" 'BEGIN { printf "%.2f", a / b }')
peak_mib=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')
limit_mib=$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1048576 + 64 }')

echo "rebuild benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)"
echo "load average at start: $load_start; at end: $(load_average)"
echo "file: $size bytes ($SIZE_MIB MiB), $OBJECTS objects, no replacements; $RUNS timed runs each"
echo "cp            median $(fmt_s "$cp_median") s   runs: $(fmt_list "${cp_times[@]}")"
echo "cat >         median $(fmt_s "$cat_median") s   runs: $(fmt_list "${cat_times[@]}")"
echo "ostrak -in    median $(fmt_s "$ostrak_median") s   runs: $(fmt_list "${ostrak_times[@]}")"
echo "ratio ostrak/cp: $ratio (goal <= 1.25: $(verdict "$ratio <= 1.25"))"
echo "ratio ostrak/cat: $cat_ratio (for reference: a copy through user space)"
echo "ostrak peak resident memory: $peak_mib MiB (goal <= file + 64 MiB = $limit_mib MiB: $(verdict "$peak_mib <= $limit_mib"))"
echo "rebuilt file byte-identical to its backup: $identical"
[ "$identical" = yes ]
