# Sourced by the scripts that operate Qimbal.exe under Wine (the installer
# tests, the demo and the installation benchmarks): Wine settings, a game
# folder of the fixture, the expected outcome of an installation,
# screenshots on the driver's request, and one run of the driver.
# Expects ROOT, WORK (a scratch folder), NATIVE_BIN and WIN_BIN to be set, and
# scripts/wine-env.sh to be sourced.

PAYLOAD=${PAYLOAD:-$ROOT/installer/res/payload}

winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }

# Chinese-capable dialog fonts, and a browser that records the addresses it is given.
apply_wine_settings() {  # browser-log
  local log=$1
  : > "$log"
  printf '#!/bin/sh\necho "$1" >> "%s"\n' "$log" > "$WORK/record-browser.sh"
  chmod +x "$WORK/record-browser.sh"
  cat > "$WORK/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"MS Shell Dlg"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]
"Browsers"="$WORK/record-browser.sh"
REG
  timeout 600 "$OSTRAK_WINE" regedit /S "$(winpath "$WORK/settings.reg")" >/dev/null 2>&1
}

# The recording browser goes with the scratch folder; leave the prefix without it.
remove_recording_browser() {
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]\n"Browsers"=-\n' > "$WORK/restore.reg"
  timeout 600 "$OSTRAK_WINE" regedit /S "$(winpath "$WORK/restore.reg")" >/dev/null 2>&1 || true
}

# A game folder of the installer's fixture, made anew.
make_game() {  # folder [--broken-assets | --update | --data-update | --large-assets | --long-repack]
  rm -rf "$1"
  "$NATIVE_BIN/ostrak-installer-fixture" "$@"
}

# What a correct installation leaves, made natively from the same patch data.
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

# The driver asks for a screenshot by creating <name>.request in the folder.
start_screenshot_server() {  # shots folder
  local shots=$1
  mkdir -p "$shots"
  (
    while :; do
      for request in "$shots"/*.request; do
        [ -e "$request" ] || continue
        local name=${request%.request}
        sleep 1
        import -window root "$name.png" 2>/dev/null || true
        rm -f "$request"
        touch "$name.done"
      done
      sleep 0.5
    done
  ) &
  SHOTS_PID=$!
}

# One scenario of the driver on a Wine desktop; its findings go to the report.
# The driver itself starts an installer once more whose window did not appear
# (about one GUI start in a hundred where the loader is emulated).
# QIMBAL_EXE names another installer than $WIN_BIN/Qimbal.exe.
run_driver() {  # scenario game expect driver-report [driver options...]
  local scenario=$1 game=$2 expect=$3 report=$4 qimbal=${QIMBAL_EXE:-$WIN_BIN/Qimbal.exe}
  shift 4
  require_win32_programs "$WIN_BIN/qimbal-driver.exe" "$qimbal" || return 1
  mkdir -p "$WORK/driver"
  : > "$report"
  timeout "${SCENARIO_SECONDS:-1800}" "$OSTRAK_WINE" explorer /desktop=qimbal,640x520 "$(winpath "$WIN_BIN/qimbal-driver.exe")" \
    "$scenario" "$(winpath "$qimbal")" "$(winpath "$game")" "$(winpath "$expect")" \
    "$(winpath "$WORK/driver")" "$(winpath "$report")" "$@" >/dev/null 2>&1 || true
  grep -q "^PASS $scenario\$" "$report"
}
