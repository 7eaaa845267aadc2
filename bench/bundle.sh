#!/usr/bin/env bash
# Bundle rebuild benchmark: a compressed bundle around one large serialized
# file, rebuilt by `ostrak -in` with no replacement files (the body decoded to
# a scratch file, the serialized file rebuilt, the body compressed again),
# against `xz --format=lzma` compressing the same uncompressed body at the
# same preset and dictionary (the floor: the rebuild compresses it too).
# Prints the median times, their ratio, and the peak memory of each; the
# rebuild's peak may be at most 64 MiB plus the stream's dictionary (8 MiB,
# as the bundle is written at preset 6).
#
# Settings (environment): BENCH_BUNDLE_MIB (64), BENCH_BUNDLE_OBJECTS (20000),
# BENCH_RUNS (3), BENCH_DIR ($TMPDIR or /tmp), OSTRAK_BIN (build/native/bin,
# built here).
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE_MIB="${BENCH_BUNDLE_MIB:-64}"
OBJECTS="${BENCH_BUNDLE_OBJECTS:-20000}"
RUNS="${BENCH_RUNS:-3}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
MEMORY_GOAL_MIB=64
DICTIONARY_MIB=8
source "$(dirname "$0")/lib.sh"
native_programs ostrak ostrak-bench-assets ostrak-bench-bundle

need_space "$PARENT" $((SIZE_MIB * 4 + 64))
work=$(mktemp -d "$PARENT/ostrak-bench-bundle.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$OSTRAK_BIN/ostrak-bench-assets" "$work/inner.assets" "$OBJECTS" "$SIZE_MIB" >/dev/null
"$OSTRAK_BIN/ostrak-bench-bundle" "$work/inner.assets" "$work/Game.unity3d" "$work/raw.unity3d"
tail -c +61 "$work/raw.unity3d" > "$work/body"  # the plain bundle's 60-byte header cut off
rm -f "$work/raw.unity3d" "$work/inner.assets"
echo "bundle: $(stat -c %s "$work/Game.unity3d") bytes, body $(stat -c %s "$work/body") bytes"

ostrak_times=() ostrak_rss=() xz_times=() xz_rss=()
for _ in $(seq "$RUNS"); do
  sync
  run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$work/Game.unity3d")
  ostrak_times+=("${run% *}"); ostrak_rss+=("${run#* }")
  sync
  run=$(timed_run_rss sh -c 'xz --format=lzma --lzma1=preset=6,mf=hc4 --memlimit-compress=0 -T1 -c "$1" > "$2"' sh "$work/body" "$work/body.lzma")
  xz_times+=("${run% *}"); xz_rss+=("${run#* }")
done
o=$(median "${ostrak_times[@]}") x=$(median "${xz_times[@]}")
orss=$(max "${ostrak_rss[@]}") xrss=$(max "${xz_rss[@]}")
echo "load average: $(load_average)"
echo "ostrak -in: $(fmt_list "${ostrak_times[@]}") s, median $(fmt_s "$o") s, peak $((orss / 1024)) MiB"
echo "xz --format=lzma --lzma1=preset=6,mf=hc4: $(fmt_list "${xz_times[@]}") s, median $(fmt_s "$x") s, peak $((xrss / 1024)) MiB"
echo "ratio ostrak / xz: $(awk -v a="$o" -v b="$x" 'BEGIN { printf "%.2f", a / b }')"
echo "memory: ostrak peak $((orss / 1024)) MiB within $MEMORY_GOAL_MIB MiB plus the dictionary's $DICTIONARY_MIB MiB:" \
  "$(verdict "$orss <= ($MEMORY_GOAL_MIB + $DICTIONARY_MIB) * 1024")"
