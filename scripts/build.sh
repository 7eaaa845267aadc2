#!/usr/bin/env bash
# Builds the programs: natively (with the host tools) and for 32-bit Windows.
# Leaves build/native/bin/ostrak and qimbal-pack, build/win32/bin/Ostrak.exe,
# Qimbal.exe and qimbal-pack.exe.
#   scripts/build.sh           the programs, the host tools and the installer's
#                              test driver (what the demo runs)
#   scripts/build.sh --tests   everything, the test programs included
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${OSTRAK_JOBS:-$(nproc)}"
NATIVE_TARGETS=(ostrak ostrak-export ostrak-payload qimbal-pack ostrak-demogame ostrak-demo-report)
WIN32_TARGETS=(ostrak ostrak-export qimbal_packed qimbal-pack qimbal-driver)
case "${1:-}" in
  --tests) NATIVE_TARGETS=(all); WIN32_TARGETS=(all) ;;
  "") ;;
  *) echo "usage: scripts/build.sh [--tests]" >&2; exit 2 ;;
esac

cmake --preset native >/dev/null
cmake --build build/native -j "$JOBS" --target "${NATIVE_TARGETS[@]}"

# The Windows build uses host tools from the native build: qimbal-pack packs the
# installer it links.
cmake --preset win32 -DOSTRAK_HOST_BIN="$PWD/build/native/bin" >/dev/null
cmake --build build/win32 -j "$JOBS" --target "${WIN32_TARGETS[@]}"
