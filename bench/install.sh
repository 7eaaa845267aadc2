#!/usr/bin/env bash
# Installation benchmark: the patch installed into the demo game, against `cp`
# of the asset file the installation rewrites and `unzip` of the payload it
# extracts, in one run. Prints the median times and the ratios.
#
# Where Wine runs programs and the Windows build holds Qimbal.exe and the
# installer's test driver, the installation timed is Qimbal.exe under Wine, the
# driver pressing its button and checking the result. Otherwise it is the native
# equivalent of the same steps: the archive written out and unzipped into the
# game, `ostrak -in` on the asset file, the repacker and the replacement folder
# removed. The output says which, and why.
#
# Settings (environment): BENCH_RUNS (11 native, 3 under Wine), BENCH_DIR
# ($TMPDIR or /tmp), OSTRAK_BIN (folder of the native programs; build/native/bin,
# built here), BENCH_PAYLOAD (the payload archive; by default written here as the
# build writes it), BENCH_WINE_TIMEOUT (120 s for
# the trial run, ten times that for an installation), BENCH_NATIVE_ONLY (skip Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
WINE_TIMEOUT="${BENCH_WINE_TIMEOUT:-120}"
# The shipped 32-bit programs, in the project's 32-bit Wine prefix.
source scripts/wine-env.sh
WIN_BIN="$OSTRAK_WINE_BIN"
if [ -z "${OSTRAK_BIN:-}" ]; then
  OSTRAK_BIN="$root/build/native/bin"
  cmake --build build/native --target ostrak ostrak-demogame ostrak-demo-report ostrak-payload >/dev/null
fi
source "$(dirname "$0")/lib.sh"

# --- which installation can run here ----------------------------------------------
if [ -z "${BENCH_MODE:-}" ]; then
  BENCH_MODE=native
  BENCH_WHY=""
  wine_state="not tried"
  if [ -n "${BENCH_NATIVE_ONLY:-}" ]; then
    BENCH_WHY="BENCH_NATIVE_ONLY is set"
  elif [ ! -x "$OSTRAK_WINE" ]; then
    BENCH_WHY="Wine is not installed"
  elif [ ! -f "$WIN_BIN/Qimbal.exe" ] || [ ! -f "$WIN_BIN/qimbal-driver.exe" ]; then
    BENCH_WHY="Qimbal.exe or qimbal-driver.exe is not built in $WIN_BIN"
  else
    ensure_wine_prefix
    start=$(now_ns)
    code=0
    (timeout "$WINE_TIMEOUT" "$OSTRAK_WINE" cmd /c exit >/dev/null 2>&1 </dev/null) 2>/dev/null || code=$?
    took=$(awk -v a="$start" -v b="$(now_ns)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
    case $code in
      0) BENCH_MODE=wine ;;
      124) BENCH_WHY="Wine did not end a trivial program within $WINE_TIMEOUT s" ;;
      *) BENCH_WHY="Wine ended a trivial program with exit code $code after $took s" ;;
    esac
  fi
  export BENCH_MODE BENCH_WHY
  # The installer's window needs a display.
  if [ "$BENCH_MODE" = wine ] && [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
  fi
fi
if [ "$BENCH_MODE" = wine ]; then RUNS="${BENCH_RUNS:-3}"; else RUNS="${BENCH_RUNS:-11}"; fi

# --- the game, the payload and, for the driver, the files an installation leaves ---
need_space "$PARENT" 64
work=$(mktemp -d "$PARENT/ostrak-install-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$OSTRAK_BIN/ostrak-demogame" "$work/pristine" >/dev/null

# The archive Qimbal.exe carries: the patch data and the Windows repacker, as
# the build packs it; the native repacker stands in where no Windows build is.
payload="${BENCH_PAYLOAD:-}"
if [ -z "$payload" ]; then
  payload="$work/payload.zip"
  repacker="$WIN_BIN/Ostrak.exe"
  payload_note="written here from installer/res/payload with the Windows repacker"
  if [ ! -f "$repacker" ]; then
    repacker="$OSTRAK_BIN/ostrak"
    payload_note="written here from installer/res/payload with the native repacker"
  fi
  "$OSTRAK_BIN/ostrak-payload" installer/res/payload "$repacker" "$payload"
fi

make_expected() {
  local expect=$work/expect native=$work/native-game
  mkdir -p "$expect" "$work/driver"
  cp "$work/pristine/Brinefall_Data/resources.assets" "$expect/resources.assets.original"
  cp "$work/pristine/External/Fonts.assetbundle" "$expect/Fonts.assetbundle.original"
  cp installer/res/payload/External/Fonts.assetbundle "$expect/Fonts.assetbundle.patched"
  cp -r "$work/pristine" "$native"
  cp -r installer/res/payload/Brinefall_Data/resources.assets_unpak "$native/Brinefall_Data/"
  "$OSTRAK_BIN/ostrak" -in "$native/Brinefall_Data/resources.assets" >/dev/null
  cp "$native/Brinefall_Data/resources.assets" "$expect/resources.assets.patched"
}

fresh_game() { rm -rf "$work/game"; cp -r "$work/pristine" "$work/game"; }

# The installation's own steps, natively, from inside the game folder.
native_install() {
  (
    set -e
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

winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }

# Qimbal.exe operated by the driver, which fails unless the game ends up patched.
wine_install() {
  local report=$work/driver-report.txt
  : > "$report"
  timeout $((WINE_TIMEOUT * 10)) "$OSTRAK_WINE" explorer /desktop=bench,640x520 "$(winpath "$WIN_BIN/qimbal-driver.exe")" \
    install "$(winpath "$WIN_BIN/Qimbal.exe")" "$(winpath "$work/game")" "$(winpath "$work/expect")" \
    "$(winpath "$work/driver")" "$(winpath "$report")" >/dev/null 2>&1 || true
  grep -q '^PASS install$' "$report"
}

if [ "$BENCH_MODE" = wine ]; then
  require_win32_programs "$WIN_BIN/Qimbal.exe" "$WIN_BIN/qimbal-driver.exe"
  start_wine_server
  make_expected
fi
export -f native_install wine_install winpath
export work payload OSTRAK_BIN WIN_BIN WINE_TIMEOUT

# --- the runs, interleaved -----------------------------------------------------------
install_times=() cp_times=() unzip_times=()
for _ in $(seq "$RUNS"); do
  fresh_game
  run=$(timed_run_rss cp "$work/game/Brinefall_Data/resources.assets" "$work/copy.assets")
  cp_times+=("${run% *}")
  rm -rf "$work/unzipped"
  run=$(timed_run_rss unzip -o -q "$payload" -d "$work/unzipped")
  unzip_times+=("${run% *}")
  run=$(timed_run_rss bash -c "${BENCH_MODE}_install")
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
if [ "$BENCH_MODE" = wine ]; then
  echo "installation timed: $WIN_BIN/Qimbal.exe under Wine, operated by qimbal-driver.exe (Wine start-up included)"
else
  echo "installation timed: native equivalent of its steps ($BENCH_WHY)"
fi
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
