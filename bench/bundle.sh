#!/usr/bin/env bash
# Bundle rebuild benchmarks, one per kind of bundle, each rebuilt by
# `ostrak -in` (the data decoded to a scratch file, the serialized file
# rebuilt, the data compressed again), against the physical work it stands
# for: the web bundle with no replacement files, the UnityFS bundles with
# their first object replaced, so that no block holds what it held. Prints the median times, their ratio, and the
# peak memory of each.
#   web bundle (UnityWeb, one LZMA stream): against `xz --format=lzma`
#     compressing the same uncompressed body at the same preset and
#     dictionary; the rebuild's peak may be at most 64 MiB plus the stream's
#     dictionary (8 MiB, as the bundle is written at preset 6).
#   UnityFS, LZ4HC blocks of 128 KiB (a data.unity3d): against `lz4 -9`
#     compressing the same data plus a durable copy of the bundle (cp, fsync,
#     rename, fsync of the folder); goal 1.5 times, peak at most 128 MiB. The
#     rebuild's LZ4HC runs at level 12 on up to 8 threads (the machine's cores).
#   UnityFS, one LZMA block (an asset bundle): against `xz -d` of such a
#     stream to a file plus `xz --format=lzma` at the same settings (preset 6,
#     the engine's 512 KiB dictionary, binary trees), as the rebuild decodes
#     the block and encodes it again; goal 1.2 times, peak at most 128 MiB.
# Each rebuild case makes its backup in a first, untimed pack, and the
# rebuild and its yardstick take turns at coming first.
#
# Settings (environment): BENCH_BUNDLE_MIB (64), BENCH_BUNDLE_OBJECTS (20000),
# BENCH_UNITYFS_MIB (512, the LZ4HC bundle's data), BENCH_UNITYFS_LZMA_MIB (64)
# (each 0 leaves its case out),
# BENCH_RUNS (3), BENCH_DIR ($TMPDIR or /tmp), OSTRAK_BIN (build/native/bin,
# built here). The UnityFS bundles' data is the "strings" kind of the
# benchmark's asset file, which compresses as game data does.
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE_MIB="${BENCH_BUNDLE_MIB:-64}"
OBJECTS="${BENCH_BUNDLE_OBJECTS:-20000}"
RUNS="${BENCH_RUNS:-3}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
MEMORY_GOAL_MIB=64
DICTIONARY_MIB=8
source "$(dirname "$0")/lib.sh"
UNITYFS_MIB="${BENCH_UNITYFS_MIB:-512}"
UNITYFS_LZMA_MIB="${BENCH_UNITYFS_LZMA_MIB:-64}"
UNITYFS_MEMORY_GOAL_MIB=128
native_programs ostrak ostrak-export ostrak-bench-assets ostrak-bench-bundle ostrak-bench-unityfs

need_space "$PARENT" $(( (SIZE_MIB > UNITYFS_MIB ? SIZE_MIB : UNITYFS_MIB) * 5 + 64 ))
work=$(mktemp -d "$PARENT/ostrak-bench-bundle.XXXXXX")
trap 'rm -rf "$work"' EXIT
# ---- the web bundle ----
web_case() {
  local run o x orss xrss
  "$OSTRAK_BIN/ostrak-bench-assets" "$work/inner.assets" "$OBJECTS" "$SIZE_MIB" >/dev/null
  "$OSTRAK_BIN/ostrak-bench-bundle" "$work/inner.assets" "$work/Game.unity3d" "$work/raw.unity3d"
  tail -c +61 "$work/raw.unity3d" > "$work/body"  # the plain bundle's 60-byte header cut off
  rm -f "$work/raw.unity3d" "$work/inner.assets"
  echo "bundle: $(stat -c %s "$work/Game.unity3d") bytes, body $(stat -c %s "$work/body") bytes"

  # A first pack, untimed, as in the rebuild benchmark: it makes the backup, which
  # the later packs rebuild from; its peak memory counts.
  run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$work/Game.unity3d")
  ostrak_times=() ostrak_rss=("${run#* }") xz_times=() xz_rss=()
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
}

# ---- UnityFS ----
# $1: lz4hc or lzma; $2: the data's size in MiB. Sets fs_times, fs_rss and the
# yardstick's times in yard_times.
unityfs_case() {
  local kind=$1 mib=$2 run
  rm -rf "$work"/fs.* "$work/inner.assets"
  "$OSTRAK_BIN/ostrak-bench-assets" "$work/inner.assets" "$OBJECTS" "$mib" strings >/dev/null
  "$OSTRAK_BIN/ostrak-bench-unityfs" "$work/inner.assets" "$kind" "$work/fs.unity3d"
  echo "UnityFS $kind bundle: $(stat -c %s "$work/fs.unity3d") bytes, data $(stat -c %s "$work/inner.assets") bytes"
  # The first pack, untimed, makes the backup (which the first timed run
  # would otherwise pay for alone); its peak memory counts. Then the two
  # take turns at coming first.
  run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$work/fs.unity3d")
  fs_rss=("${run#* }") yard_times=() yard_rss=() encode_times=()
  # A pack that replaces nothing writes every LZ4 block that holds what it
  # held as it was stored, encoding none: timed once, for reference. The
  # timed packs replace the first object (8 bytes longer), which moves all
  # the data after it, so that every block is encoded anew.
  sync
  run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$work/fs.unity3d")
  identity_time=${run% *}
  fs_times=()
  local first
  first=$("$OSTRAK_BIN/ostrak-export" --list "$work/fs.unity3d" | awk -F '\t' '$1 == "0" && !found { print $5 " " $7; found = 1 }')
  mkdir -p "$work/fs.unity3d_unpak"
  head -c $(( ${first% *} + 8 )) /dev/urandom > "$work/fs.unity3d_unpak/${first#* }"
  # The stream the LZMA yardstick decodes: the same data at the same settings.
  [ "$kind" != lzma ] || xz --format=lzma --lzma1=preset=6,dict=512KiB,mf=bt4 -T1 -c "$work/inner.assets" > "$work/fs.lzma"
  local turn
  for turn in $(seq "$RUNS"); do
    if [ $((turn % 2)) = 1 ]; then
      time_unityfs_rebuild
      time_unityfs_yardstick "$kind"
    else
      time_unityfs_yardstick "$kind"
      time_unityfs_rebuild
    fi
  done
}

time_unityfs_rebuild() {
  sync
  run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$work/fs.unity3d")
  fs_times+=("${run% *}"); fs_rss+=("${run#* }")
}

# The same physical work by the plain tools, on the bundle's uncompressed data.
# The LZMA rebuild decodes the block before it encodes it again, so its
# yardstick is xz decoding such a stream to a file, then encoding the data
# (the encoding alone is kept for reference: before 2027-01-02 it was the
# yardstick, and the rebuild's decode, an eighth of the encode, counted
# against the rebuild alone).
time_unityfs_yardstick() {  # lz4hc|lzma
  sync
  if [ "$1" = lz4hc ]; then
    run=$(timed_run_rss sh -c 'lz4 -9 -q -f "$1" "$2" && cp "$3" "$3.copy.new" && sync "$3.copy.new" &&
                               mv -f "$3.copy.new" "$3.copy" && sync "$(dirname "$3")"' \
          sh "$work/inner.assets" "$work/fs.lz4" "$work/fs.unity3d")
    yard_times+=("${run% *}"); yard_rss+=("${run#* }")
    return
  fi
  local decode
  decode=$(timed_run_rss sh -c 'xz -d --format=lzma -c "$1" > "$2"' sh "$work/fs.lzma" "$work/yard.data")
  run=$(timed_run_rss sh -c 'xz --format=lzma --lzma1=preset=6,dict=512KiB,mf=bt4 -T1 -c "$1" > "$2"' \
        sh "$work/inner.assets" "$work/yard.lzma")
  encode_times+=("${run% *}")
  yard_times+=("$(awk -v a="${decode% *}" -v b="${run% *}" 'BEGIN { printf "%.4f", a + b }')")
  yard_rss+=("${run#* }")
}

report_unityfs() {  # yardstick-name goal
  local o y orss
  o=$(median "${fs_times[@]}") y=$(median "${yard_times[@]}") orss=$(max "${fs_rss[@]}")
  echo "load average: $(load_average)"
  echo "ostrak -in: $(fmt_list "${fs_times[@]}") s, median $(fmt_s "$o") s, peak $((orss / 1024)) MiB"
  echo "$1: $(fmt_list "${yard_times[@]}") s, median $(fmt_s "$y") s"
  local ratio
  ratio=$(awk -v a="$o" -v b="$y" 'BEGIN { printf "%.2f", a / b }')
  echo "ratio ostrak / $1: $ratio (goal <= $2: $(verdict "$ratio <= $2"))"
  if [ "${#encode_times[@]}" != 0 ]; then
    local e
    e=$(median "${encode_times[@]}")
    echo "for reference, the encoding alone: $(fmt_list "${encode_times[@]}") s, median $(fmt_s "$e") s:" \
      "ratio $(awk -v a="$o" -v b="$e" 'BEGIN { printf "%.2f", a / b }')"
  fi
  echo "for reference, a pack that replaces nothing: $(fmt_s "$identity_time") s"
  echo "memory: ostrak peak $((orss / 1024)) MiB within $UNITYFS_MEMORY_GOAL_MIB MiB:" \
    "$(verdict "$orss <= $UNITYFS_MEMORY_GOAL_MIB * 1024")"
}

if [ "$SIZE_MIB" != 0 ]; then
  web_case
  rm -f "$work/Game.unity3d"* "$work/body"*
fi
if [ "$UNITYFS_MIB" != 0 ]; then
  unityfs_case lz4hc "$UNITYFS_MIB"
  report_unityfs "lz4 -9 plus a durable copy" 1.5
fi
if [ "$UNITYFS_LZMA_MIB" != 0 ]; then
  unityfs_case lzma "$UNITYFS_LZMA_MIB"
  report_unityfs "xz -d of such a stream, then xz --format=lzma --lzma1=preset=6,dict=512KiB,mf=bt4" 1.2
fi
