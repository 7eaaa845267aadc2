#!/usr/bin/env bash
# The repacker's fault tests (tests/faults/faults.sh): a full disk, a kill
# part-way, a read-only backup, unreadable replacement files, natively; and,
# under Wine on the 32-bit programs, an asset file held open by another program.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --build build/native --target ostrak ostrak-fixture >/dev/null
cmake --build build/win32 --target ostrak hold-file >/dev/null

source scripts/wine-env.sh
require_win32_programs "$OSTRAK_WINE_BIN/Ostrak.exe" "$OSTRAK_WINE_BIN/hold-file.exe"
start_wine_server
bash tests/faults/faults.sh build/native/bin/ostrak build/native/bin/ostrak-fixture "$OSTRAK_WINE_BIN"
