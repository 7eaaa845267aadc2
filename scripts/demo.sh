#!/usr/bin/env bash
# The main job, as a player sees it: a demo game folder, the installer Qimbal.exe
# run in it under Wine, "安装汉化" clicked, and what the installation changed.
#
#   scripts/demo.sh           headless (virtual display): the test driver clicks
#                             and answers the message boxes; screenshots are kept
#   scripts/demo.sh --show    on your own X display: you click
#   scripts/demo.sh --fresh   start again from an unpatched game
#
# A second run installs again over the patched game: the reinstall path.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

MODE=headless
FRESH=0
for arg in "$@"; do
  case "$arg" in
    --show) MODE=show ;;
    --fresh) FRESH=1 ;;
    *) echo "usage: scripts/demo.sh [--show] [--fresh]" >&2; exit 2 ;;
  esac
done

if [ -z "${OSTRAK_DEMO_BUILT:-}" ]; then
  echo "== Set-up: packages, and 32-bit programs made runnable (scripts/setup.sh)"
  bash scripts/setup.sh
  echo "== Building the programs (scripts/build.sh)"
  bash scripts/build.sh
fi
source scripts/wine-env.sh
start_wine_server

if [ "$MODE" = headless ] && [ -z "${OSTRAK_DEMO_DISPLAY:-}" ]; then
  export OSTRAK_DEMO_BUILT=1 OSTRAK_DEMO_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
if [ "$MODE" = show ] && [ -z "${DISPLAY:-}" ]; then
  echo "--show needs an X display (DISPLAY is not set)" >&2
  exit 2
fi

NATIVE_BIN=$ROOT/build/native/bin
WIN_BIN=$OSTRAK_WINE_BIN
DEMO=$ROOT/build/demo
GAME=$DEMO/game
PRISTINE=$DEMO/pristine
SHOTS=$DEMO/screenshots
[ "$FRESH" -eq 1 ] && rm -rf "$DEMO"

if [ -d "$GAME" ]; then
  echo "== Installing again over the patched demo game in $GAME"
else
  echo "== A new demo game in $GAME"
  "$NATIVE_BIN/ostrak-demogame" "$PRISTINE" >/dev/null
  cp -a "$PRISTINE" "$GAME"
fi
echo "   Windows programs: the shipped 32-bit programs of $WIN_BIN"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ostrak-demo.XXXXXX")
trap 'kill "${SHOTS_PID:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
source scripts/qimbal-wine-lib.sh
apply_wine_settings "$WORK/browser.log"

status=0
if [ "$MODE" = show ]; then
  require_win32_programs "$WIN_BIN/Qimbal.exe"
  cp "$WIN_BIN/Qimbal.exe" "$GAME/Qimbal.exe"
  echo "== Qimbal.exe is open on your display: click 安装汉化"
  (cd "$GAME" && timeout 3600 "$OSTRAK_WINE" explorer /desktop=qimbal,640x520 Qimbal.exe >/dev/null 2>&1) || status=$?
  rm -f "$GAME/Qimbal.exe"
else
  make_expected "$PRISTINE" "$WORK/expect"
  rm -rf "$SHOTS"
  start_screenshot_server "$WORK/shots"
  echo "== Qimbal.exe runs on a virtual display; the driver clicks 安装汉化"
  if run_driver install "$GAME" "$WORK/expect" "$WORK/driver.txt" --shots "$(winpath "$WORK/shots")"; then
    echo "   the driver saw the installation succeed:"
  else
    echo "   the driver saw the installation FAIL:"
    status=1
  fi
  sed 's/^/   | /' "$WORK/driver.txt"
  mkdir -p "$SHOTS"
  cp "$WORK"/shots/*.png "$SHOTS/" 2>/dev/null || true
fi
sleep 2
if [ -s "$WORK/browser.log" ]; then
  echo "   the installer opened the web page: $(tail -n 1 "$WORK/browser.log")"
fi
remove_recording_browser

echo "== What the installation changed"
"$NATIVE_BIN/ostrak-demo-report" "$GAME" "$PRISTINE" || status=1
if [ "$MODE" = headless ]; then
  echo "== Screenshots: $SHOTS"
  ls "$SHOTS" 2>/dev/null | sed 's/^/   /'
fi
exit "$status"
