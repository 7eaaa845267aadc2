#!/usr/bin/env bash
# Installation benchmark: the patch installed into the demo game, against `cp`
# of the asset file the installation rewrites and `unzip` of the payload it
# extracts, in one run. Prints the median times and the ratios.
#
# The installation timed is the native equivalent of Qimbal.exe's steps: the
# archive written out, unzipped into the game, `ostrak -in` on the asset file,
# the repacker and the replacement folder removed. Timing Qimbal.exe itself needs
# Wine and the installer's test driver; the script says how far Wine got here.
#
# Settings (environment): BENCH_RUNS (11), BENCH_DIR ($TMPDIR or /tmp),
# OSTRAK_BIN (folder of the native programs; build/native/bin, built here),
# BENCH_PAYLOAD (the payload archive; build/win32/installer/payload.zip, else
# one written here with the native repacker), BENCH_WINE_TIMEOUT (120 s).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

RUNS="${BENCH_RUNS:-11}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
WINE_TIMEOUT="${BENCH_WINE_TIMEOUT:-120}"
if [ -z "${OSTRAK_BIN:-}" ]; then
  OSTRAK_BIN="$root/build/native/bin"
  cmake --build build/native --target ostrak ostrak-demogame ostrak-demo-report ostrak-payload >/dev/null
fi
source "$(dirname "$0")/lib.sh"

need_space "$PARENT" 64
work=$(mktemp -d "$PARENT/ostrak-install-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$OSTRAK_BIN/ostrak-demogame" "$work/pristine" >/dev/null

payload="${BENCH_PAYLOAD:-$root/build/win32/installer/payload.zip}"
payload_note="the Windows build's payload"
if [ ! -f "$payload" ]; then
  payload="$work/payload.zip"
  payload_note="written here from installer/res/payload with the native repacker"
  "$OSTRAK_BIN/ostrak-payload" installer/res/payload "$OSTRAK_BIN/ostrak" "$payload"
fi

# Qimbal.exe can be timed only under Wine and only with the installer's test
# driver pressing its button; until both work here, the native steps stand in.
qimbal="$root/build/win32/bin/Qimbal.exe"
driver=$(ls "$root"/build/win32/bin/*driver*.exe 2>/dev/null | head -n 1 || true)
wine_state="not tried: Wine is not installed"
if command -v wine >/dev/null && [ -f "$root/build/win32/bin/Ostrak.exe" ]; then
  source scripts/wine-env.sh
  start=$(now_ns)
  code=0
  (timeout "$WINE_TIMEOUT" wine "$root/build/win32/bin/Ostrak.exe" >/dev/null 2>&1 </dev/null) 2>/dev/null || code=$?
  took=$(awk -v a="$start" -v b="$(now_ns)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
  case $code in
    0) wine_state="ran Ostrak.exe (no arguments) in $took s" ;;
    124) wine_state="did not finish Ostrak.exe (no arguments) within $WINE_TIMEOUT s" ;;
    *) wine_state="ended Ostrak.exe (no arguments) with exit code $code after $took s" ;;
  esac
fi
if [ ! -f "$qimbal" ] || [ -z "$driver" ]; then
  why="Qimbal.exe or the installer's test driver is not built; Wine $wine_state"
else
  why="the Wine run of Qimbal.exe is not wired in yet; Wine $wine_state"
fi

fresh_game() { rm -rf "$work/game"; cp -r "$work/pristine" "$work/game"; }

# The installation's own steps, natively, from inside the game folder.
native_install() {
  (
    cd "$work/game"
    [ -f External/Langs.enc ]
    cp "$payload" _cn_dat.bin
    unzip -o -q _cn_dat.bin
    rm _cn_dat.bin
    "$OSTRAK_BIN/ostrak" -in ./Brinefall_Data/resources.assets >/dev/null
    rm -f Brinefall_Data/Ostrak.exe
    rm -rf Brinefall_Data/resources.assets_unpak
  )
}

export -f native_install
export work payload OSTRAK_BIN
install_times=() cp_times=() unzip_times=()
for _ in $(seq "$RUNS"); do
  fresh_game
  run=$(timed_run_rss cp "$work/game/Brinefall_Data/resources.assets" "$work/copy.assets")
  cp_times+=("${run% *}")
  rm -rf "$work/unzipped"
  run=$(timed_run_rss unzip -o -q "$payload" -d "$work/unzipped")
  unzip_times+=("${run% *}")
  run=$(timed_run_rss bash -c native_install)
  install_times+=("${run% *}")
done

# The last installation must have done its work.
"$OSTRAK_BIN/ostrak-demo-report" "$work/game" "$work/pristine" > "$work/report.txt" || true
replaced=$(awk '/object\(s\) replaced/ { print $1 }' "$work/report.txt")

cp_median=$(median "${cp_times[@]}")
unzip_median=$(median "${unzip_times[@]}")
install_median=$(median "${install_times[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "installation benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)"
echo "load average: $(load_average)"
echo "installation timed: native equivalent ($why)"
echo "game: demo game, asset file $(stat -c %s "$work/pristine/Brinefall_Data/resources.assets") bytes;" \
     "payload $(stat -c %s "$payload") bytes ($payload_note); $RUNS runs each"
echo "cp of the asset file   median $(fmt_s "$cp_median") s   runs: $(fmt_list "${cp_times[@]}")"
echo "unzip of the payload   median $(fmt_s "$unzip_median") s   runs: $(fmt_list "${unzip_times[@]}")"
echo "installation           median $(fmt_s "$install_median") s   runs: $(fmt_list "${install_times[@]}")"
echo "ratio installation/(cp + unzip): $(ratio "$install_median" "$(awk -v a="$cp_median" -v b="$unzip_median" 'BEGIN { print a + b }')")"
echo "ratio installation/unzip: $(ratio "$install_median" "$unzip_median");" \
     "installation/cp: $(ratio "$install_median" "$cp_median")"
echo "objects replaced by the last installation: ${replaced:-none}"
[ "${replaced:-0}" -gt 0 ]
