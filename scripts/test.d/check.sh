#!/usr/bin/env bash
# The translator's check on the shipped 32-bit Ostrak.exe under Wine: the same
# command-line test as natively, with the asset file named as on Windows.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/wine-env.sh
require_win32_programs "$OSTRAK_WINE_BIN/Ostrak.exe" || exit "$OSTRAK_SKIP_EXIT"
bash tests/packer/check_test.sh "$PWD/build/native/bin/ostrak-demogame" "$PWD/build/native/bin/ostrak-export" - \
  'Brinefall_Data\resources.assets' "$PWD/scripts/wine-run.sh" "$OSTRAK_WINE_BIN/Ostrak.exe"
