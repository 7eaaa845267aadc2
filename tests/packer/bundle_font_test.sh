#!/usr/bin/env bash
# The demo game's font bundle rebuilt with a new font atlas, as docs/bundles.md
# says to: export, replace the image, pack. The shipped program's rebuild must
# equal the native tool's byte for byte, with the same backup and record. The
# atlas exported as a PNG picture and applied gives its DDS file back.
# Usage: bundle_font_test.sh DEMOGAME EXPORT NATIVE_OSTRAK BUNDLE_ARGUMENT OSTRAK [RUNNER...]
#   BUNDLE_ARGUMENT: the bundle as the program under test is given it
#   ('External\Fonts.assetbundle' for Windows); OSTRAK and what runs it.
set -u
DEMOGAME=$1 EXPORT=$2 NATIVE=$3 BUNDLE_ARG=$4
shift 4
OSTRAK=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

BUNDLE=External/Fonts.assetbundle
ATLAS=$BUNDLE"_unpak/1_BrinefallSans_atlas.dds"
prepare() {  # folder
  "$DEMOGAME" "$work/$1" > /dev/null || exit 2
  (cd "$work/$1" && "$EXPORT" "$BUNDLE" > /dev/null) || exit 2
  # The new font's atlas: every pixel byte after the DDS header changed.
  python3 - "$work/$1/$ATLAS" <<'PY' || exit 2
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
for i in range(128, len(data)):
    data[i] = (data[i] * 7 + 13) & 0xFF
open(path, 'wb').write(bytes(data))
PY
}
prepare native
prepare tested
original=$(sha256sum < "$work/native/$BUNDLE")

(cd "$work/native" && "$NATIVE" -in "$BUNDLE" > /dev/null) || fail "the native pack failed"
(cd "$work/tested" && "${OSTRAK[@]}" -in "$BUNDLE_ARG" > /dev/null) || fail "the pack under test failed"
for file in "$BUNDLE" "${BUNDLE}_bak"; do
  if cmp -s "$work/native/$file" "$work/tested/$file"; then ok "$file as the native tool writes it"
  else fail "$file differs from the native tool's"; fi
done
# The records name the same content; each file's stamp (its number and time
# on its own disk), and so the record's own checksum, differ.
content_named() { sed -e 's/; as file .*//' -e '/^checksum of the lines above/d' "$1"; }
if [ "$(content_named "$work/native/${BUNDLE}_packed")" = "$(content_named "$work/tested/${BUNDLE}_packed")" ]; then
  ok "${BUNDLE}_packed names what the native tool's names"
else fail "${BUNDLE}_packed names other files than the native tool's"; fi
[ "$(sha256sum < "$work/tested/${BUNDLE}_bak")" = "$original" ] && ok "the backup is the original" ||
  fail "the backup is not the original"
[ "$(sha256sum < "$work/tested/$BUNDLE")" != "$original" ] && ok "the bundle was rebuilt" ||
  fail "the bundle is unchanged"
# The rebuilt atlas is the new one.
(cd "$work/tested" && "$EXPORT" --overwrite "$BUNDLE" "$work/again" > /dev/null) || fail "the rebuild does not export"
cmp -s "$work/again/1_BrinefallSans_atlas.dds" "$work/tested/$ATLAS" && ok "the rebuilt bundle holds the new atlas" ||
  fail "the rebuilt bundle does not hold the new atlas"
leftovers=$(cd "$work/tested/External" && ls -A | grep -v -x -e Fonts.assetbundle -e Fonts.assetbundle_bak \
  -e Fonts.assetbundle_packed -e Fonts.assetbundle_unpak -e Langs.enc)
[ -z "$leftovers" ] && ok "no scratch file left" || fail "left beside the bundle: $leftovers"

# The atlas as a picture, out of the bundle's serialized file and back in.
"$DEMOGAME" "$work/picture" > /dev/null || exit 2
(cd "$work/picture" && "$EXPORT" "$BUNDLE" "$work/picture-dds" > /dev/null &&
  "$EXPORT" --images png "$BUNDLE" > /dev/null && "$EXPORT" --apply-images "$BUNDLE" > /dev/null) ||
  fail "the atlas's picture was not exported and applied"
cmp -s "$work/picture-dds/1_BrinefallSans_atlas.dds" "$work/picture/$ATLAS" &&
  ok "the atlas's PNG applied gives its DDS file back" || fail "the atlas's PNG applied gives another DDS file"
exit $((failures > 0))
