#!/usr/bin/env bash
# Picture and font benchmarks of ostrak-export, timed with their peak memory:
# - a 2048x2048 DXT5 texture with its mips made from a PNG (--apply-images),
#   natively and by ostrak-export.exe under Wine, whose DDS file must be the
#   native one byte for byte;
# - a 2,500-character subset of Debian's Chinese font (fonts-wqy-microhei)
#   for a dynamic Font object (--apply-fonts --subset), both builds, the same
#   .font file from both; its glyph and byte counts before and after;
# - the PNG export of every texture of a file of real size (BENCH_TEXTURES
#   textures of 1024x1024 with mips, a third each DXT1, DXT5 and RGBA32)
#   against the DDS export of the same file;
# - the error of DXT1, DXT5 and BC4 (PSNR) on ImageMagick's built-in pictures
#   (a photograph, a stone texture, two drawings).
# Prints the medians of BENCH_RUNS runs (3) and the peak memory of each.
# Settings (environment): BENCH_RUNS, BENCH_TEXTURES (60), BENCH_DIR,
# OSTRAK_BIN (folder of the native programs; build/native/bin, built here),
# BENCH_WINE=0 leaves the Windows build out.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS="${BENCH_RUNS:-3}"
TEXTURES="${BENCH_TEXTURES:-60}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
source "$(dirname "$0")/lib.sh"
native_programs ostrak-export ostrak-bench-images
EXE="$PWD/build/win32/bin/ostrak-export.exe"
if [ "${BENCH_WINE:-1}" != 0 ] && [ ! -f "$EXE" ]; then
  echo "no $EXE: scripts/build.sh builds it (or BENCH_WINE=0)" >&2
  exit 1
fi

need_space "$PARENT" 1024
work=$(mktemp -d "$PARENT/ostrak-bench-images.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Median seconds and largest peak memory in MiB of RUNS runs of a command,
# after a first untimed one.
bench_command() {
  local times=() rss=() run
  "$@" >/dev/null 2>&1
  for _ in $(seq "$RUNS"); do
    run=$(timed_run_rss "$@")
    times+=("${run% *}")
    rss+=("${run#* }")
  done
  echo "$(fmt_s "$(median "${times[@]}")") s, peak $(awk -v k="$(max "${rss[@]}")" 'BEGIN { printf "%.1f", k / 1024 }') MiB"
}

# The same once under Wine: seconds, and whether the file made is the native one.
wine_once() {  # made-file native-copy command...
  local made=$1 native=$2 run
  shift 2
  [ "${BENCH_WINE:-1}" != 0 ] || { echo "left out"; return; }
  rm -f "$made"
  run=$(timed_run_rss scripts/wine-run.sh "$@")
  if cmp -s "$made" "$native"; then same="the same file as the native build's"; else same="A FILE UNLIKE THE NATIVE BUILD'S"; fi
  echo "$(fmt_s "${run% *}") s (Wine's start included), $same"
}

echo "== a 2048x2048 DXT5 texture with mips from a PNG; load average $(load_average)"
mkdir "$work/dxt5"
"$OSTRAK_BIN/ostrak-bench-images" textures "$work/dxt5/game.assets" 2048 1 12
"$OSTRAK_BIN/ostrak-export" --images png "$work/dxt5/game.assets" >/dev/null
echo "native: $(bench_command "$OSTRAK_BIN/ostrak-export" --apply-images --overwrite "$work/dxt5/game.assets")"
cp "$work/dxt5/game.assets_unpak/0_texture0.dds" "$work/native.dds"
echo "Windows: $(wine_once "$work/dxt5/game.assets_unpak/0_texture0.dds" "$work/native.dds" \
  "$EXE" --apply-images --overwrite "$work/dxt5/game.assets")"

echo "== a 2,500-character subset of $(basename "$FONT") ($(stat -c %s "$FONT") bytes)"
mkdir -p "$work/font/game.assets_unpak"
"$OSTRAK_BIN/ostrak-bench-images" font "$work/font/game.assets"
"$OSTRAK_BIN/ostrak-bench-images" po "$work/font/zh.po" "$FONT" 2500
cp "$FONT" "$work/font/game.assets_unpak/0_Dialogue.ttf"
"$OSTRAK_BIN/ostrak-export" --apply-fonts --overwrite --subset "$work/font/zh.po" "$work/font/game.assets" | head -n 1
echo "native: $(bench_command "$OSTRAK_BIN/ostrak-export" --apply-fonts --overwrite --subset "$work/font/zh.po" "$work/font/game.assets")"
cp "$work/font/game.assets_unpak/0_Dialogue.font" "$work/native.font"
echo "Windows: $(wine_once "$work/font/game.assets_unpak/0_Dialogue.font" "$work/native.font" \
  "$EXE" --apply-fonts --overwrite --subset "$work/font/zh.po" "$work/font/game.assets")"

echo "== every texture of a file of $TEXTURES textures of 1024x1024 with mips, as PNG and as DDS"
mkdir "$work/many"
"$OSTRAK_BIN/ostrak-bench-images" textures "$work/many/game.assets" 1024 "$TEXTURES"
echo "file: $(stat -c %s "$work/many/game.assets") bytes"
echo "PNG: $(bench_command "$OSTRAK_BIN/ostrak-export" --images png --overwrite "$work/many/game.assets" "$work/many/png")"
echo "DDS: $(bench_command "$OSTRAK_BIN/ostrak-export" --overwrite "$work/many/game.assets" "$work/many/dds")"
echo "PNG files: $(du -sb "$work/many/png" | cut -f 1) bytes; DDS files: $(du -sb "$work/many/dds" | cut -f 1) bytes"

echo "== PSNR through the block formats and back, on ImageMagick's built-in pictures"
for picture in rose granite wizard logo; do
  convert "$picture:" -alpha set "$work/$picture.png"
  (cd "$work" && "$OSTRAK_BIN/ostrak-bench-images" psnr "$picture.png")
done
