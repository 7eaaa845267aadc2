#!/usr/bin/env bash
# The repacker's fault tests (tests/faults/faults.sh): a full disk, a kill
# part-way, a read-only backup, unreadable replacement files, natively; and,
# where Wine runs programs, an asset file held open by another program.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --build build/native --target ostrak ostrak-fixture >/dev/null

source scripts/wine-env.sh
wine_bin=""
if [ -f "build/$OSTRAK_WINE_BUILD/build.ninja" ] &&
   cmake --build "build/$OSTRAK_WINE_BUILD" --target ostrak hold-file >/dev/null; then
  ensure_wine_prefix
  wine_bin=$OSTRAK_WINE_BIN
fi

bash tests/faults/faults.sh build/native/bin/ostrak build/native/bin/ostrak-fixture "$wine_bin"
