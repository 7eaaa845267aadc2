#!/usr/bin/env bash
# The shipped 32-bit Ostrak.exe under Wine rebuilds the demo game's font
# bundle with a new atlas, byte for byte as the native tool does.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/wine-env.sh
require_win32_programs "$OSTRAK_WINE_BIN/Ostrak.exe" || exit "$OSTRAK_SKIP_EXIT"
bash tests/packer/bundle_font_test.sh "$PWD/build/native/bin/ostrak-demogame" "$PWD/build/native/bin/ostrak-export" \
  "$PWD/build/native/bin/ostrak" 'External\Fonts.assetbundle' "$PWD/scripts/wine-run.sh" "$OSTRAK_WINE_BIN/Ostrak.exe"
