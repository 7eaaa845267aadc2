#!/usr/bin/env bash
# How large a payload the shipped 32-bit installer carries under Wine: for each
# size given (in MiB), the demo patch with one more replacement-folder file of
# that many random bytes (which deflate cannot shrink, so the payload is as big
# as the file; the repacker ignores it, and the clean-up removes it), packed
# into Qimbal.exe by the native qimbal-pack, then installed into a demo game by
# the installer's test driver. Prints for each size the payload's bytes, the
# program's image size, whether the window appeared, whether the installation
# passed, and the time taken; or qimbal-pack's refusal. Sizes up to the refusal
# (patchmaker/PayloadLimits.h) must start and install: that is the margin the
# refusal promises.
#
#   bench/payload-ceiling.sh 300 600 900
#
# Settings (environment): BENCH_DIR ($TMPDIR or /tmp), QIMBAL_EXE (the installer
# to pack; build/win32/bin/Qimbal.exe), CEILING_SECONDS (per installation, 1800).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source scripts/wine-env.sh
NATIVE_BIN=$ROOT/build/native/bin
WIN_BIN=$OSTRAK_WINE_BIN
INSTALLER=${QIMBAL_EXE:-$WIN_BIN/Qimbal.exe}
[ $# -gt 0 ] || { echo "usage: bench/payload-ceiling.sh MiB..." >&2; exit 2; }

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

WORK=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/payload-ceiling.XXXXXX")
cleanup() {
  stop_wine_server || true
  rm -rf "$WORK"
}
trap cleanup EXIT
source scripts/qimbal-wine-lib.sh
apply_wine_settings "$WORK/browser.log"
start_wine_server

# The image size the loader must find room for: SizeOfImage of the optional header.
image_size() {  # program
  local pe
  pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tu4 -j$((pe + 24 + 56)) -N4 "$1" | tr -d ' '
}

printf '%8s %12s %12s %8s %10s %8s\n' MiB payload image window installed seconds
for mib in "$@"; do
  patch=$WORK/patch
  rm -rf "$patch" "$WORK/Qimbal-big.exe"
  cp -r "$PAYLOAD" "$patch"
  head -c $((mib << 20)) /dev/urandom > "$patch/Brinefall_Data/resources.assets_unpak/999_filler.bin"
  if ! out=$("$NATIVE_BIN/qimbal-pack" "$patch" -o "$WORK/Qimbal-big.exe" --installer "$INSTALLER" \
             --repacker "$WIN_BIN/Ostrak.exe" 2>&1); then
    printf '%8s  %s\n' "$mib" "$out"
    continue
  fi
  payload=$(sed -n 's/.*with a payload of \([0-9]*\) bytes.*/\1/p' <<<"$out")
  rm -f "$patch/Brinefall_Data/resources.assets_unpak/999_filler.bin"
  make_game "$WORK/game"; make_expected "$WORK/game" "$WORK/expect"
  started=$SECONDS
  installed=no
  SCENARIO_SECONDS=${CEILING_SECONDS:-1800} QIMBAL_EXE=$WORK/Qimbal-big.exe \
    run_driver install "$WORK/game" "$WORK/expect" "$WORK/report.txt" && installed=yes
  window=yes
  grep -q "no window titled" "$WORK/report.txt" && window=no
  printf '%8s %12s %12s %8s %10s %8s\n' "$mib" "$payload" "$(image_size "$WORK/Qimbal-big.exe")" "$window" \
    "$installed" "$((SECONDS - started))"
  grep -v '^PASS' "$WORK/report.txt" | sed 's/^/           /' || true
done
