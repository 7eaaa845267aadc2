#!/usr/bin/env bash
# Builds the native programs (and host tools) and the Windows programs.
# Leaves build/native/bin/ostrak, build/win32/bin/Ostrak.exe and build/win32/bin/Qimbal.exe.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${OSTRAK_JOBS:-$(nproc)}"

cmake --preset native >/dev/null
cmake --build build/native -j "$JOBS"

# The Windows build uses host tools from the native build (the payload writer).
cmake --preset win32 -DOSTRAK_HOST_BIN="$PWD/build/native/bin" >/dev/null
cmake --build build/win32 -j "$JOBS"
