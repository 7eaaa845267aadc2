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
# Under Wine a large-patch case follows: the patch data with many data files
# added to its replacement folder (varied sizes, partly compressible; names
# that match no object, so the repack stays that of the demo game), packed into
# Qimbal.exe by qimbal-pack, installed by the driver, against `qimbal-pack.exe
# --extract` of the same installer under the same Wine, one run each. The installation's
# figure is the driver's, from the click to the completion message; the
# extraction's is its whole run, Wine's start of the program included.
#
# Settings (environment): BENCH_RUNS (11 native, 3 under Wine), BENCH_DIR
# ($TMPDIR or /tmp), OSTRAK_BIN (folder of the native programs; build/native/bin,
# built here), BENCH_PAYLOAD (the payload archive; by default written here as the
# build writes it), BENCH_WINE_TIMEOUT (120 s for
# the trial run, ten times that for an installation, thirty times for the
# large patch's installation and extraction), BENCH_NATIVE_ONLY (skip Wine),
# BENCH_LARGE_MIB (the large patch's added data in MiB, 300; 0 skips the case),
# BENCH_LARGE_FILES (its number of files, 5000).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
WINE_TIMEOUT="${BENCH_WINE_TIMEOUT:-120}"
# The shipped 32-bit programs, in the project's 32-bit Wine prefix.
source scripts/wine-env.sh
WIN_BIN="$OSTRAK_WINE_BIN"
source "$(dirname "$0")/lib.sh"
native_programs ostrak ostrak-demogame ostrak-demo-report ostrak-payload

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

# Qimbal.exe operated by the driver (scripts/qimbal-wine-lib.sh), which fails
# unless the game ends up patched.
ROOT=$root WORK=$work NATIVE_BIN=$OSTRAK_BIN
wine_install() {
  SCENARIO_SECONDS=$((WINE_TIMEOUT * 10)) run_driver install "$work/game" "$work/expect" "$work/driver-report.txt"
}

# Seconds that a command took, which must succeed.
seconds_of() {
  local start
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk -v a="$start" -v b="$(now_ns)" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

if [ "$BENCH_MODE" = wine ]; then
  source scripts/qimbal-wine-lib.sh
  require_win32_programs "$WIN_BIN/Qimbal.exe" "$WIN_BIN/qimbal-driver.exe"
  start_wine_server
  make_expected "$work/pristine" "$work/expect"
fi

# --- the runs, interleaved -----------------------------------------------------------
install_times=() cp_times=() unzip_times=()
for _ in $(seq "$RUNS"); do
  fresh_game
  took=$(seconds_of cp "$work/game/Brinefall_Data/resources.assets" "$work/copy.assets")
  cp_times+=("$took")
  rm -rf "$work/unzipped"
  took=$(seconds_of unzip -o -q "$payload" -d "$work/unzipped")
  unzip_times+=("$took")
  took=$(seconds_of "${BENCH_MODE}_install")
  install_times+=("$took")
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

# --- the large patch ------------------------------------------------------------------
LARGE_MIB="${BENCH_LARGE_MIB:-300}"
LARGE_FILES="${BENCH_LARGE_FILES:-5000}"
if [ "$BENCH_MODE" != wine ] || [ "$LARGE_MIB" -eq 0 ]; then
  echo "large patch: skipped (${BENCH_WHY:-BENCH_LARGE_MIB is 0})"
  exit 0
fi
# The patch folder, the installer, the extraction and the installed game.
need_space "$PARENT" $((LARGE_MIB * 4 + 64))
large=$work/large-patch
cp -r "$PAYLOAD" "$large"
# Sizes spread over four orders of magnitude; each file about half random
# bytes and half text, so that packing stays quick.
python3 - "$large/Brinefall_Data/resources.assets_unpak" "$LARGE_MIB" "$LARGE_FILES" <<'PY'
import os, random, sys
folder, mib, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(21)
weights = [rng.lognormvariate(0, 1.3) for _ in range(count)]
scale = (mib << 20) / sum(weights)
noise = os.urandom(16 << 20)
text = b"".join(b"row %d;%s;line of a data file\r\n" % (i, b"x" * (i % 37)) for i in range(400000))
for i, weight in enumerate(weights):
    size = max(1, int(weight * scale))
    at = rng.randrange(len(noise) // 2)
    half = size // 2
    data = (noise[at:at + half] * (half // (len(noise) // 2) + 1))[:half]
    start = rng.randrange(len(text) // 2)
    data += (text[start:] * (size // len(text) + 1))[:size - half]
    with open(os.path.join(folder, "bench%05d.dat" % i), "wb") as out:
        out.write(data)
PY
"$OSTRAK_BIN/qimbal-pack" "$large" -o "$work/Qimbal-large.exe" --installer "$WIN_BIN/Qimbal.exe" \
  --repacker "$WIN_BIN/Ostrak.exe" >/dev/null
large_seconds=$((WINE_TIMEOUT * 30))
extract_large() {
  (cd "$WIN_BIN" && timeout "$large_seconds" "$OSTRAK_WINE" qimbal-pack.exe --extract \
    "$(winpath "$work/Qimbal-large.exe")" "$(winpath "$work/extracted")")
}
install_large() {
  QIMBAL_EXE=$work/Qimbal-large.exe SCENARIO_SECONDS=$large_seconds run_driver install "$work/game" "$work/expect" \
    "$work/large-report.txt" --patience "$large_seconds"
}
extract_seconds=$(seconds_of extract_large)
# The patch folder and the repacker, as packed.
if ! diff -rq -x Ostrak.exe "$large" "$work/extracted" >/dev/null ||
   ! cmp -s "$WIN_BIN/Ostrak.exe" "$work/extracted/Brinefall_Data/Ostrak.exe"; then
  echo "the extraction differs from the patch folder and the repacker" >&2
  exit 1
fi
rm -rf "$work/extracted"
fresh_game
# The driver checks the installed game; the added files went with the replacement folder.
driver_seconds=$(seconds_of install_large)
install_ms=$(sed -n 's/.*the completion message came \([0-9]*\) ms after the command.*/\1/p' "$work/large-report.txt")
install_seconds=$(awk -v ms="$install_ms" 'BEGIN { printf "%.3f", ms / 1000 }')
large_ratio=$(ratio "$install_seconds" "$extract_seconds")
echo "large patch: $LARGE_FILES files, $LARGE_MIB MiB added to the replacement folder; Qimbal.exe $(stat -c %s "$work/Qimbal-large.exe") bytes; one run each"
echo "load average: $(load_average)"
echo "qimbal-pack.exe --extract   $(fmt_s "$extract_seconds") s (the whole run)"
echo "installation                $install_seconds s (click to completion message; whole driver run $(fmt_s "$driver_seconds") s)"
echo "ratio installation/extraction: $large_ratio (goal <= 1.5: $(verdict "$large_ratio <= 1.5"))"
