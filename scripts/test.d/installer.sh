#!/usr/bin/env bash
# Operates Qimbal.exe under Wine as a player would, through the driver program
# (tests/installer/driver), in generated game folders on a virtual X display:
# installation (button, Enter key, OK command), reinstallation, a start outside
# the game folder, a second instance, the exit commands, failed extractions
# (not an archive, a checksum mismatch, a game file in use) and a failed repack. Checks
# the message boxes, the game folder and the opened web page, and saves
# screenshots of the main window and the completion message.
#
# Skips (exit 0) when Wine cannot run a trivial program of the build it would
# use (32-bit, or 64-bit where the kernel has no 32-bit support) in time.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
source scripts/wine-env.sh

NATIVE_BIN=${OSTRAK_NATIVE_BIN:-$ROOT/build/native/bin}
# The Windows build that runs under Wine here: the shipped 32-bit one, or the
# 64-bit build of the same sources where 32-bit code cannot run (wine-env.sh).
WIN_BIN=${QIMBAL_WIN_BIN:-${OSTRAK_WINE_BIN:-$ROOT/build/win32/bin}}
ARTIFACTS=${OSTRAK_ARTIFACTS:-$ROOT/build/test-artifacts/installer}
WINE_CHECK_SECONDS=${QIMBAL_WINE_CHECK_SECONDS:-120}
SCENARIO_SECONDS=${QIMBAL_SCENARIO_SECONDS:-1800}

for needed in "$WIN_BIN/Qimbal.exe" "$WIN_BIN/qimbal-driver.exe" "$NATIVE_BIN/ostrak" \
              "$NATIVE_BIN/ostrak-installer-fixture"; do
  if [ ! -x "$needed" ] && [ ! -f "$needed" ]; then
    echo "installer tests: $needed is missing; run scripts/build.sh first" >&2
    exit 1
  fi
done

# --- can Wine run anything at all? ------------------------------------------------
if [ -z "${QIMBAL_WINE_OK:-}" ]; then
  ensure_wine_prefix
  if ! (timeout -k 10 "$WINE_CHECK_SECONDS" wine cmd /c exit) >/dev/null 2>&1; then
    bits=32; [ "${OSTRAK_WINE_BUILD:-win32}" = win64 ] && bits=64
    echo "SKIPPED: Wine cannot run $bits-bit programs on this machine (no trivial program ended within ${WINE_CHECK_SECONDS}s)"
    exit 0
  fi
  export QIMBAL_WINE_OK=1
fi

# --- a virtual display ------------------------------------------------------------
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qimbal-wine.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$ARTIFACTS" "$WORK/shots" "$WORK/driver"
REPORT=$ARTIFACTS/report.txt
: > "$REPORT"

winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }

# --- Wine settings: Chinese-capable dialog fonts, a browser that records ----------
BROWSER_LOG=$WORK/browser.log
: > "$BROWSER_LOG"
cat > "$WORK/record-browser.sh" <<SCRIPT
#!/bin/sh
echo "\$1" >> "$BROWSER_LOG"
SCRIPT
chmod +x "$WORK/record-browser.sh"
cat > "$WORK/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"MS Shell Dlg"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]
"Browsers"="$WORK/record-browser.sh"
REG
timeout 600 wine regedit /S "$(winpath "$WORK/settings.reg")" >/dev/null 2>&1

# --- game folders and the files a correct installation leaves ---------------------
PAYLOAD=$ROOT/installer/res/payload
make_game() {  # folder [--broken-assets]
  rm -rf "$1"
  "$NATIVE_BIN/ostrak-installer-fixture" "$@"
}
make_expected() {  # game folder -> expected folder
  local game=$1 expect=$2 native=$WORK/native-game
  rm -rf "$expect" "$native"
  mkdir -p "$expect"
  cp "$game/Brinefall_Data/resources.assets" "$expect/resources.assets.original"
  cp "$game/External/Fonts.assetbundle" "$expect/Fonts.assetbundle.original"
  cp "$PAYLOAD/External/Fonts.assetbundle" "$expect/Fonts.assetbundle.patched"
  cp -r "$game" "$native"
  cp -r "$PAYLOAD/Brinefall_Data/resources.assets_unpak" "$native/Brinefall_Data/"
  if "$NATIVE_BIN/ostrak" -in "$native/Brinefall_Data/resources.assets" >/dev/null; then
    cp "$native/Brinefall_Data/resources.assets" "$expect/resources.assets.patched"
  fi
}

# --- screenshots on the driver's request ------------------------------------------
serve_screenshots() {
  while :; do
    for request in "$WORK"/shots/*.request; do
      [ -e "$request" ] || continue
      local name=${request%.request}
      sleep 1
      import -window root "$name.png" 2>/dev/null || true
      rm -f "$request"
      touch "$name.done"
    done
    sleep 0.5
  done
}
serve_screenshots &
SHOTS_PID=$!
trap 'kill "$SHOTS_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT

# --- one scenario -----------------------------------------------------------------
failed=0
run_scenario() {  # label scenario game expect [driver options...]
  local label=$1 scenario=$2 game=$3 expect=$4
  shift 4
  local pages_before pages_after waited=0
  pages_before=$(wc -l < "$BROWSER_LOG")
  local driver_report=$WORK/driver/$label.txt
  : > "$driver_report"
  timeout "$SCENARIO_SECONDS" wine explorer /desktop=qimbal,640x520 "$(winpath "$WIN_BIN/qimbal-driver.exe")" \
    "$scenario" "$(winpath "$WIN_BIN/Qimbal.exe")" "$(winpath "$game")" "$(winpath "$expect")" \
    "$(winpath "$WORK/driver")" "$(winpath "$driver_report")" "$@" >/dev/null 2>&1 || true
  # The web page opens through a separate process; give it time.
  while pages_after=$(wc -l < "$BROWSER_LOG"); [ "$pages_after" -le "$pages_before" ] && [ $waited -lt 60 ]; do
    sleep 1; waited=$((waited + 1))
  done
  sed "s/^/[$label] /" "$driver_report" >> "$REPORT"
  if ! grep -q "^PASS $scenario\$" "$driver_report"; then
    echo "!! $label: the driver did not pass (see $REPORT)"; failed=1
  fi
  if [ "$((pages_after - pages_before))" -ne 1 ]; then
    echo "!! $label: the web page opened $((pages_after - pages_before)) times, not once" | tee -a "$REPORT"; failed=1
  elif ! tail -n 1 "$BROWSER_LOG" | grep -q '^https\?://'; then
    echo "!! $label: the browser was given $(tail -n 1 "$BROWSER_LOG")" | tee -a "$REPORT"; failed=1
  fi
  echo "== $label done"
}

GAME=$WORK/game
EXPECT=$WORK/expect
make_game "$GAME"; make_expected "$GAME" "$EXPECT"
# Screenshots of the first installation only: later scenarios would overwrite them.
run_scenario install install "$GAME" "$EXPECT" --shots "$(winpath "$WORK/shots")"
run_scenario reinstall install "$GAME" "$EXPECT"
for scenario in install-enter ok-command exit escape second-instance foreign-window archive-not-zip \
                checksum-mismatch file-in-use; do
  make_game "$GAME"
  run_scenario "$scenario" "$scenario" "$GAME" "$EXPECT"
done
rm -rf "$WORK/outside"; mkdir -p "$WORK/outside"
run_scenario outside outside "$WORK/outside" "$EXPECT"
make_game "$GAME" --broken-assets; make_expected "$GAME" "$EXPECT"
run_scenario failed-repack failed-repack "$GAME" "$EXPECT"

cp "$WORK"/shots/*.png "$ARTIFACTS/" 2>/dev/null || true
# The recording browser goes with this run's folder; leave the prefix without it.
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]\n"Browsers"=-\n' > "$WORK/restore.reg"
timeout 600 wine regedit /S "$(winpath "$WORK/restore.reg")" >/dev/null 2>&1 || true
echo "installer tests: report and screenshots in $ARTIFACTS"
if [ "$failed" -ne 0 ]; then
  echo "installer tests: FAILED"
  exit 1
fi
echo "installer tests: all scenarios passed"
