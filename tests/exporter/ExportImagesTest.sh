#!/usr/bin/env bash
# The exported DDS files open in real image tools and show the stored colours,
# and the exported folder packed back with the repacker gives the asset file
# back byte for byte.
# Usage: ExportImagesTest.sh <ostrak-export> <ostrak> <image fixture writer>
set -euo pipefail
exporter=$1 repacker=$2 fixture=$3
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
asset="$work/images.assets"
"$fixture" "$asset" >"$work/expected.txt"
cp "$asset" "$work/original.assets"
"$exporter" "$asset" >"$work/export.log"

# "r g b a" of one pixel, as ImageMagick reads the file.
pixel_convert() {
  convert "$1[0]" txt:- | awk -v at="$2,$3:" '$1 == at { print $2 }' | tr -d '()' |
    awk -F, '{ if (NF == 3) print $1, $2, $3, 255; else print $1, $2, $3, $4 }'
}

# The same with Pillow, which honours the masks of 32-bit files.
pixel_pillow() {
  "$python" -c 'import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGBA")
print(*image.getpixel((int(sys.argv[2]), int(sys.argv[3]))))' "$@"
}

passed=0 failed=0
check() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1: got '$2', want '$3'"
  fi
}

while read -r name x y r g b a tool; do
  got=$("pixel_$tool" "$asset"_unpak/"$name" "$x" "$y" 2>&1) || true
  check "$name ($x,$y) read by $tool" "$got" "$r $g $b $a"
done <"$work/expected.txt"

# The same textures as PNG pictures, read by both tools: the picture is the
# DDS file's upside down (the engine keeps the bottom row first, a PNG the top).
"$exporter" --images png "$asset" "$work/png" >"$work/export-png.log"
while read -r name x y r g b a tool; do
  png="$work/png/${name%.dds}.png"
  height=$(identify -format '%h' "$png" 2>/dev/null) || height=0
  y=$((height - 1 - y))
  for tool in convert pillow; do
    got=$("pixel_$tool" "$png" "$x" "$y" 2>&1) || true
    check "${name%.dds}.png ($x,$y) read by $tool" "$got" "$r $g $b $a"
  done
done <"$work/expected.txt"
check "PNG export: no DDS file beside the pictures" "$(ls "$work/png" | grep -c '\.dds$' || true)" "0"

# The pictures turned back into DDS files: the same bytes for the
# uncompressed formats, the same pixels for DXT, whose encoder may order a
# block's two colours otherwise (the mips are the box filter of the level
# above, not the fixture's own).
mkdir "$work/apply"
cp "$work/original.assets" "$work/apply/images.assets"
mkdir "$work/apply/images.assets_unpak"
cp "$work/png"/*.png "$work/apply/images.assets_unpak/"
"$exporter" --apply-images "$work/apply/images.assets" >"$work/apply.log"
for dds in "$asset"_unpak/*.dds; do
  name=$(basename "$dds")
  [ "$name" = 8_mips.dds ] && continue
  case $name in
    *dxt*) same=$(compare -metric AE "$dds" "$work/apply/images.assets_unpak/$name" null: 2>&1 | sed 's/^0$/same/') ;;
    *) if cmp -s "$dds" "$work/apply/images.assets_unpak/$name"; then same=same; else same=differs; fi ;;
  esac
  check "$name from its PNG" "$same" same
done

# Sizes as the converter reads them, mip levels aside.
check "size of 8_mips.dds" "$(identify -format '%w %h\n' "$asset"_unpak/8_mips.dds | head -n 1)" "4 4"
check "size of 3_rgba32.dds" "$(identify -format '%w %h\n' "$asset"_unpak/3_rgba32.dds | head -n 1)" "2 2"

"$repacker" -in "$asset" >"$work/pack.log"
if cmp -s "$asset" "$work/original.assets"; then check "round trip" same same; else check "round trip" differs same; fi

# The listing for scripts is JSON and calls every object exact.
verdict=$("$exporter" --json "$asset" | "$python" -c 'import json, sys
objects = json.load(sys.stdin)
print(len(objects), all(o["exact"] and o["written"] for o in objects))')
check "JSON listing" "$verdict" "12 True"

echo "export images: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
