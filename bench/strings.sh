#!/usr/bin/env bash
# Strings export benchmark: `ostrak-export --strings` of the rebuild
# benchmark's asset file (512 MiB, 100,000 objects of mixed classes), against
# `cat` of the same file to /dev/null, interleaved. The export's median may
# take at most 2 times cat's, and its peak memory may be at most 64 MiB.
# Then, for reference, a smaller file (64 MiB, objects as large) with short
# texts in the objects of the classes without a rule of their own
# (`ostrak-bench-assets ... strings`, one text in about every 24 bytes), where
# the export writes a PO entry for each: about a million of them. Last, the
# benchmark's file in format 22 (engine 2021.3, no type trees), judged by the
# same goals.
# Prints the median times, their ratio and the peak memory, each goal with
# "met" or "MISSED".
#
# Settings (environment): BENCH_SIZE_MIB (512), BENCH_OBJECTS (100000),
# BENCH_RUNS (9), BENCH_STRINGS_MIB (64; 0 leaves the file with texts out), BENCH_FORMAT22 (1; 0 leaves
# the format-22 file out), BENCH_DIR (where the files go; $TMPDIR or /tmp), OSTRAK_BIN
# (folder of ostrak-export and ostrak-bench-assets; build/native/bin, built here).
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE_MIB="${BENCH_SIZE_MIB:-512}"
OBJECTS="${BENCH_OBJECTS:-100000}"
RUNS="${BENCH_RUNS:-9}"
STRINGS_MIB="${BENCH_STRINGS_MIB:-64}"
FORMAT22="${BENCH_FORMAT22:-1}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
RATIO_GOAL=2.00
MEMORY_GOAL_MIB=64
source "$(dirname "$0")/lib.sh"
native_programs ostrak-export ostrak-bench-assets

need_space "$PARENT" $((SIZE_MIB + 64))
work=$(mktemp -d "$PARENT/ostrak-bench-strings.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One file: generated with the layout, then cat and the export interleaved.
# $1 is "judged" for the benchmark's own file, "format22" for it in format 22,
# judged as well, or "strings" for the same file with texts in its objects,
# whose figures are for reference.
bench_file() {  # judged|format22|strings size_mib objects
  local assets="$work/resources.assets" layout=() size run size_mib=$2 objects=$3
  [ "$1" != strings ] || layout=(strings)
  [ "$1" != format22 ] || layout=(format22)
  rm -f "$assets"
  "$OSTRAK_BIN/ostrak-bench-assets" "$assets" "$objects" "$size_mib" "${layout[@]}" >/dev/null
  size=$(stat -c %s "$assets")
  # A first run of each, untimed, brings the file into the page cache for both.
  cat "$assets" >/dev/null
  "$OSTRAK_BIN/ostrak-export" --strings --overwrite "$assets" "$work/out.po" >/dev/null
  local cat_times=() export_times=() export_rss=()
  for _ in $(seq "$RUNS"); do
    run=$(timed_run_rss sh -c 'cat "$1" > /dev/null' sh "$assets")
    cat_times+=("${run% *}")
    run=$(timed_run_rss "$OSTRAK_BIN/ostrak-export" --strings --overwrite "$assets" "$work/out.po")
    export_times+=("${run% *}")
    export_rss+=("${run#* }")
  done
  local entries po_bytes cat_median export_median ratio peak_mib
  entries=$(grep -c '^msgctxt' "$work/out.po" || true)
  po_bytes=$(stat -c %s "$work/out.po")
  cat_median=$(median "${cat_times[@]}")
  export_median=$(median "${export_times[@]}")
  ratio=$(awk -v a="$export_median" -v b="$cat_median" 'BEGIN { printf "%.2f", a / b }')
  peak_mib=$(awk -v k="$(max "${export_rss[@]}")" 'BEGIN { printf "%.1f", k / 1024 }')
  local kind=""
  [ "$1" != strings ] || kind=", texts in its objects"
  [ "$1" != format22 ] || kind=", format 22"
  echo "== file: $size bytes ($size_mib MiB), $objects objects$kind; $RUNS timed runs each; load average $(load_average)"
  echo "cat > /dev/null          median $(fmt_s "$cat_median") s   runs: $(fmt_list "${cat_times[@]}")"
  echo "ostrak-export --strings  median $(fmt_s "$export_median") s   runs: $(fmt_list "${export_times[@]}")"
  echo "PO file: $entries entries, $po_bytes bytes"
  if [ "$1" != strings ]; then
    echo "ratio export/cat: $ratio (goal <= $RATIO_GOAL: $(verdict "$ratio <= $RATIO_GOAL"))"
    echo "peak memory: $peak_mib MiB (goal <= $MEMORY_GOAL_MIB MiB: $(verdict "$peak_mib <= $MEMORY_GOAL_MIB"))"
  else
    echo "ratio export/cat: $ratio, peak memory: $peak_mib MiB (for reference: the goals are judged on the benchmark's own file)"
  fi
}

bench_file judged "$SIZE_MIB" "$OBJECTS"
[ "$STRINGS_MIB" = 0 ] || bench_file strings "$STRINGS_MIB" $((OBJECTS * STRINGS_MIB / SIZE_MIB))
[ "$FORMAT22" = 0 ] || bench_file format22 "$SIZE_MIB" "$OBJECTS"
