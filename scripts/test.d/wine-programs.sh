#!/usr/bin/env bash
# The Wine tests start only 32-bit x86 Windows programs: every program of
# build/win32 passes the check that their launchers make, and anything else,
# a 64-bit program among them, is refused before Wine is started.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/wine-env.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
expect() {  # accepted|refused label file
  local want=$1 label=$2 file=$3 got=refused
  is_win32_program "$file" && got=accepted
  if [ "$got" = "$want" ]; then echo "ok: $label $got"; else echo "FAIL: $label $got, expected $want"; failed=1; fi
}

shipped=0
for exe in "$OSTRAK_WINE_BIN"/*.exe; do
  expect accepted "$(basename "$exe")" "$exe"
  shipped=$((shipped + 1))
done
[ "$shipped" -gt 0 ] || { echo "FAIL: no programs in $OSTRAK_WINE_BIN"; failed=1; }

# Variants of a shipped program, each broken in one field the check reads.
sample=$OSTRAK_WINE_BIN/Ostrak.exe
pe=$(od -An -tu4 -j60 -N4 "$sample" | tr -d ' ')
patched() {  # name offset hex-bytes
  cp "$sample" "$work/$1"
  printf "$3" | dd of="$work/$1" bs=1 seek="$2" conv=notrunc status=none
}
patched x64-machine.exe $((pe + 4)) '\x64\x86'
patched pe32plus-header.exe $((pe + 24)) '\x0b\x02'
patched no-pe-signature.exe "$pe" 'NE\0\0'
patched no-mz.exe 0 'ZM'
head -c 100 "$sample" > "$work/truncated.exe"
expect refused "machine x86-64" "$work/x64-machine.exe"
expect refused "PE32+ optional header" "$work/pe32plus-header.exe"
expect refused "no PE signature" "$work/no-pe-signature.exe"
expect refused "no MZ header" "$work/no-mz.exe"
expect refused "truncated file" "$work/truncated.exe"
expect refused "a Linux program" build/native/bin/ostrak
expect refused "a missing file" "$work/none.exe"

# The CTest launcher refuses without starting Wine.
if out=$(scripts/wine-run.sh "$work/x64-machine.exe" 2>&1); then
  echo "FAIL: wine-run.sh ran a 64-bit program"; failed=1
elif ! grep -q "not a 32-bit x86 Windows program" <<<"$out"; then
  echo "FAIL: wine-run.sh said: $out"; failed=1
else
  echo "ok: wine-run.sh refuses a 64-bit program"
fi
exit "$failed"
