#!/usr/bin/env bash
# Operates Qimbal.exe under Wine as a player would, through the driver program
# (tests/installer/driver), in generated game folders on a virtual X display:
# installation (button, Enter key, OK command), reinstallation, a start outside
# the game folder, a second instance, the exit commands, failed extractions
# (not an archive, a checksum mismatch, the archive unreadable at each entry, a
# game file in use, a full disk followed by a second click, an entry whose
# name climbs out of the game folder), a repacker that cannot start, a failed
# repack, an original that cannot be put back (reported), a long repack
# watched from outside (the window answers, its bar moves, closing is
# refused), attempts to replace the extracted repacker before it starts, a
# repacker whose file stays held after it has ended, a translator's folder of
# the replacement folder's name, game updates after an installation (of object
# data alone, and with an object more), a failed
# reinstallation (a damaged backup; no room for a third copy of the asset
# file), a stale aside of the font bundle, two installers interleaved in one
# game folder, an installer ended while its repacker runs and a second one
# started then, an installer ended while it writes a large file and run
# again (failing, then succeeding), the game holding its asset file during
# the repack, an installer that qimbal-pack made from another patch,
# qimbal-pack --check-against on a patch folder with a Chinese name, and an
# installer made for another game from a patch.ini by the walkthrough
# of docs/translators.md, and one of a web bundle of two serialized files
# translated through --apply-strings; the game holding its marker file, a
# read-only game folder, a game folder path of 250 characters (installed, and
# refused where the temporary folder is as long), a payload
# carrying the repacker's backup name, and that other game's disk full during
# its bundle's rebuild alone. Every failure box must say why and what to do, once.
# After every failure each game file must be as it was. Checks the message
# boxes, the game folder and
# the opened web page, and saves screenshots of the main window and the
# completion message.
#
# Skips (exit 77) when Wine cannot run a trivial 32-bit program in time.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
source scripts/wine-env.sh

NATIVE_BIN=${OSTRAK_NATIVE_BIN:-$ROOT/build/native/bin}
WIN_BIN=${QIMBAL_WIN_BIN:-$OSTRAK_WINE_BIN}
ARTIFACTS=${OSTRAK_ARTIFACTS:-$ROOT/build/test-artifacts/installer}
WINE_CHECK_SECONDS=${QIMBAL_WINE_CHECK_SECONDS:-120}
SCENARIO_SECONDS=${QIMBAL_SCENARIO_SECONDS:-1800}

for needed in "$WIN_BIN/Qimbal.exe" "$WIN_BIN/qimbal-driver.exe" "$WIN_BIN/qimbal-pack.exe" \
              "$WIN_BIN/held-repacker.exe" "$WIN_BIN/waiting-repacker.exe" "$NATIVE_BIN/ostrak" "$NATIVE_BIN/qimbal-pack" \
              "$NATIVE_BIN/ostrak-installer-fixture" "$NATIVE_BIN/ostrak-payload" "$NATIVE_BIN/ostrak-scene-bundle"; do
  if [ ! -x "$needed" ] && [ ! -f "$needed" ]; then
    echo "installer tests: $needed is missing; run scripts/build.sh first" >&2
    exit 1
  fi
done

# --- can Wine run anything at all? ------------------------------------------------
if [ -z "${QIMBAL_WINE_OK:-}" ]; then
  ensure_wine_prefix
  if ! (timeout -k 10 "$WINE_CHECK_SECONDS" "$OSTRAK_WINE" cmd /c exit) >/dev/null 2>&1; then
    echo "SKIPPED: Wine cannot run 32-bit programs on this machine (no trivial program ended within ${WINE_CHECK_SECONDS}s)"
    exit "$OSTRAK_SKIP_EXIT"
  fi
  export QIMBAL_WINE_OK=1
fi

# --- a virtual display ------------------------------------------------------------
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qimbal-wine.XXXXXX")
cleanup() {
  if [ -n "${SHOTS_PID:-}" ]; then kill "$SHOTS_PID" 2>/dev/null || true; fi
  stop_wine_server || true
  if mountpoint -q "$WORK/tmpfs" 2>/dev/null; then umount "$WORK/tmpfs" || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$ARTIFACTS" "$WORK/shots" "$WORK/driver"
REPORT=$ARTIFACTS/report.txt
: > "$REPORT"

source scripts/qimbal-wine-lib.sh
BROWSER_LOG=$WORK/browser.log
apply_wine_settings "$BROWSER_LOG"

start_screenshot_server "$WORK/shots"
start_wine_server

# --- one scenario -----------------------------------------------------------------
failed=0
run_scenario() {  # label scenario game expect [driver options...]; PAGES: web pages expected (1)
  local label=$1 scenario=$2 game=$3 expect=$4 pages=${PAGES:-1}
  shift 4
  local pages_before pages_after waited=0 started=$SECONDS
  pages_before=$(wc -l < "$BROWSER_LOG")
  local driver_report=$WORK/driver/$label.txt
  local passed=1
  run_driver "$scenario" "$game" "$expect" "$driver_report" "$@" || passed=0
  # The web page opens through a separate process; give it time.
  while pages_after=$(wc -l < "$BROWSER_LOG"); [ "$((pages_after - pages_before))" -lt "$pages" ] && [ $waited -lt 60 ]; do
    sleep 1; waited=$((waited + 1))
  done
  sed "s/^/[$label] /" "$driver_report" >> "$REPORT"
  if [ "$passed" -ne 1 ]; then
    echo "!! $label: the driver did not pass (see $REPORT)"; failed=1
  fi
  if [ "$((pages_after - pages_before))" -ne "$pages" ]; then
    echo "!! $label: the web page opened $((pages_after - pages_before)) times, not $pages" | tee -a "$REPORT"; failed=1
  elif ! tail -n 1 "$BROWSER_LOG" | grep -q '^https\?://'; then
    echo "!! $label: the browser was given $(tail -n 1 "$BROWSER_LOG")" | tee -a "$REPORT"; failed=1
  fi
  echo "== $label done ($((SECONDS - started)) s)"
}

GAME=$WORK/game
EXPECT=$WORK/expect
make_game "$GAME"; make_expected "$GAME" "$EXPECT"
# Screenshots of the first installation only: later scenarios would overwrite them.
run_scenario install install "$GAME" "$EXPECT" --shots "$(winpath "$WORK/shots")"
run_scenario reinstall install "$GAME" "$EXPECT"
# The game updates object data alone (an object 64 bytes longer, the object
# list kept): the same installer run again rebuilds the update, which becomes
# the backup; the repacker's record tells it from its own rebuild.
make_game "$WORK/v101" --data-update; make_expected "$WORK/v101" "$WORK/expect-v101"
cp "$WORK/v101/Brinefall_Data/resources.assets" "$GAME/Brinefall_Data/resources.assets"
run_scenario data-update install "$GAME" "$WORK/expect-v101"
# The game updates its asset file and font bundle; the same installer run
# again rebuilds the updated asset file, which becomes the backup. Then, with
# that backup damaged, a reinstallation fails and changes no game file.
make_game "$WORK/v11" --update; make_expected "$WORK/v11" "$WORK/expect-v11"
cp "$WORK/v11/Brinefall_Data/resources.assets" "$GAME/Brinefall_Data/resources.assets"
cp "$WORK/v11/External/Fonts.assetbundle" "$GAME/External/Fonts.assetbundle"
run_scenario update install "$GAME" "$WORK/expect-v11"
printf 'a backup damaged since' > "$GAME/Brinefall_Data/resources.assets_bak"
run_scenario failed-reinstall failed-reinstall "$GAME" "$WORK/expect-v11"
for scenario in install-enter ok-command exit escape second-instance foreign-window archive-not-zip \
                checksum-mismatch file-in-use assets-in-use; do
  make_game "$GAME"
  run_scenario "$scenario" "$scenario" "$GAME" "$EXPECT"
done
rm -rf "$WORK/outside"; mkdir -p "$WORK/outside"
run_scenario outside outside "$WORK/outside" "$EXPECT"
make_game "$GAME" --broken-assets; make_expected "$GAME" "$EXPECT"
run_scenario failed-repack failed-repack "$GAME" "$EXPECT"
make_game "$GAME" --broken-assets
run_scenario put-back-refused put-back-refused "$GAME" "$EXPECT"

# Payloads of the same patch data with a stand-in for the repacker: a file
# that is no program, and a repacker whose file stays held after it has ended.
printf 'this is not a program\r\n' > "$WORK/not-a-program.exe"
"$NATIVE_BIN/ostrak-payload" "$PAYLOAD" "$WORK/not-a-program.exe" "$WORK/not-a-program.zip"
"$NATIVE_BIN/ostrak-payload" "$PAYLOAD" "$WIN_BIN/held-repacker.exe" "$WORK/held-repacker.zip"
make_game "$GAME"; make_expected "$GAME" "$EXPECT"
run_scenario repacker-cannot-start repacker-cannot-start "$GAME" "$EXPECT" --payload "$(winpath "$WORK/not-a-program.zip")"
make_game "$GAME"
run_scenario held-repacker held-repacker "$GAME" "$EXPECT" --payload "$(winpath "$WORK/held-repacker.zip")"
# Two installers in one game folder: the first one's repacker runs until the
# driver lets it go.
"$NATIVE_BIN/ostrak-payload" "$PAYLOAD" "$WIN_BIN/waiting-repacker.exe" "$WORK/waiting-repacker.zip"
make_game "$GAME"
PAGES=2 run_scenario two-installers two-installers "$GAME" "$EXPECT" --payload "$(winpath "$WORK/waiting-repacker.zip")"
# The first installer is ended while its repacker runs; a second one meanwhile.
make_game "$GAME"
run_scenario orphaned-repacker orphaned-repacker "$GAME" "$EXPECT" --payload "$(winpath "$WORK/waiting-repacker.zip")"
# An aside of the font bundle that an installation left before the game's update.
make_game "$GAME"
PAGES=2 run_scenario stale-aside stale-aside "$GAME" "$EXPECT"

# Crafted payloads of the shipped patch, which qimbal-pack would refuse to
# make: one whose last entry climbs out of the game folder; one with the
# repacker right after its folder and a large filler after it, so that the
# repacker's file stands in the folder for a while before it starts.
"$NATIVE_BIN/ostrak-payload" "$PAYLOAD" "$WIN_BIN/Ostrak.exe" "$WORK/shipped.zip"
python3 - "$WORK/shipped.zip" "$WORK/climbing.zip" "$WORK/swap.zip" "$WORK/large-fonts.zip" "$WORK/large-fonts.bin" \
  "$WORK/kept-name.zip" <<'PY'
import os, sys, zipfile
shipped, climbing, swap, large, large_fonts, kept = sys.argv[1:]
with zipfile.ZipFile(shipped) as source:
    entries = [(info, source.read(info)) for info in source.infolist()]
def write(path, items):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for info, data in items:
            out.writestr(info, data)
def file_info(name):
    info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
    info.create_system = 0
    info.external_attr = 0x20
    info.compress_type = zipfile.ZIP_DEFLATED
    return info
write(climbing, entries + [(file_info("Brinefall_Data/../../escaped.txt"), b"written outside the game folder\r\n")])
# A copy of a game's backup among the patch's files, as a copied data folder brings it.
write(kept, entries + [(file_info("Brinefall_Data/resources.assets_bak"), b"a backup from another player's game\r\n")])
repacker = [e for e in entries if e[0].filename == "Brinefall_Data/Ostrak.exe"]
rest = [e for e in entries if e[0].filename != "Brinefall_Data/Ostrak.exe"]
at = [e[0].filename for e in rest].index("Brinefall_Data/") + 1
filler = (file_info("Brinefall_Data/resources.assets_unpak/filler.bin"), bytes(64 << 20))
write(swap, rest[:at] + repacker + rest[at:] + [filler])
# A font bundle that takes a while to write, in the shipped entry's place.
fonts = os.urandom(48 << 20)
with open(large_fonts, "wb") as out:
    out.write(fonts)
write(large, [(info, fonts if info.filename == "External/Fonts.assetbundle" else data) for info, data in entries])
PY
make_game "$GAME"; make_expected "$GAME" "$EXPECT"
run_scenario climbing-entry climbing-entry "$GAME" "$EXPECT" --payload "$(winpath "$WORK/climbing.zip")"
run_scenario swapped-repacker swapped-repacker "$GAME" "$EXPECT" --payload "$(winpath "$WORK/swap.zip")"
# Over an installation, whose backup is the player's only original.
run_scenario install-before-kept-name install "$GAME" "$EXPECT"
run_scenario kept-name kept-name "$GAME" "$EXPECT" --payload "$(winpath "$WORK/kept-name.zip")"
# The running game holds its marker file open without sharing.
make_game "$GAME"
run_scenario marker-held marker-held "$GAME" "$EXPECT"
# A game folder path of 250 characters ("Z:" and the path), which leaves the
# repacker's place and the paths of its files at 260 characters or more: the
# repacker starts from a shorter place. Then the same folder with a
# temporary folder as long, where it has none.
LONG=$WORK/long; pad=$((250 - 2 - ${#WORK} - 6 - 5))
LONG_GAME=$LONG/$(head -c "$pad" /dev/zero | tr '\0' d)/game
mkdir -p "$(dirname "$LONG_GAME")"; make_game "$LONG_GAME"
run_scenario long-path long-path "$LONG_GAME" "$EXPECT"
make_game "$LONG_GAME"
run_scenario path-too-long path-too-long "$LONG_GAME" "$EXPECT"
rm -rf "$LONG"
# The installer ended while it writes a large font bundle, then run again.
make_game "$GAME"; rm -rf "$WORK/expect-large"; cp -r "$EXPECT" "$WORK/expect-large"
cp "$WORK/large-fonts.bin" "$WORK/expect-large/Fonts.assetbundle.patched"
PAGES=2 run_scenario killed-while-writing killed-while-writing "$GAME" "$WORK/expect-large" \
  --payload "$(winpath "$WORK/large-fonts.zip")"

# A large asset file, so that the repack lasts long enough to watch the window.
make_game "$GAME" --long-repack; make_expected "$GAME" "$EXPECT"
run_scenario long-repack long-repack "$GAME" "$EXPECT"
make_game "$GAME"; make_expected "$GAME" "$EXPECT"

# Over an earlier installation, with a translator's folder beside the asset
# file: installed once more, then failing at each entry of the archive in turn.
make_game "$GAME"
run_scenario install-before-translator install "$GAME" "$EXPECT"
run_scenario translator-folder translator-folder "$GAME" "$EXPECT"
entries=$(unzip -Z1 "$WORK/shipped.zip" | wc -l)
PAGES=$entries run_scenario failed-entry failed-entry "$GAME" "$EXPECT"

# A full disk, on a small file system of its own (a tmpfs, which needs root).
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED disk-full: mounting a tmpfs needs root" | tee -a "$REPORT"
elif ! { mkdir -p "$WORK/tmpfs" && mount -t tmpfs -o size=16m tmpfs "$WORK/tmpfs"; }; then
  echo "SKIPPED disk-full: cannot mount a tmpfs" | tee -a "$REPORT"
else
  make_game "$WORK/tmpfs/game"; make_expected "$WORK/tmpfs/game" "$EXPECT"
  PAGES=3 run_scenario disk-full disk-full "$WORK/tmpfs/game" "$EXPECT"
  # Over an installation, room for the payload but not for a third copy of
  # an asset file of some megabytes.
  make_game "$WORK/tmpfs/game" --large-assets; make_expected "$WORK/tmpfs/game" "$EXPECT"
  run_scenario install-large install "$WORK/tmpfs/game" "$EXPECT"
  run_scenario reinstall-disk-full reinstall-disk-full "$WORK/tmpfs/game" "$EXPECT"
  # A game folder that cannot be written: the file system mounted read-only.
  make_game "$WORK/tmpfs/game"
  if mount -o remount,ro "$WORK/tmpfs"; then
    run_scenario folder-not-writable folder-not-writable "$WORK/tmpfs/game" "$EXPECT"
    mount -o remount,rw "$WORK/tmpfs"
  else
    echo "SKIPPED folder-not-writable: cannot mount the tmpfs read-only" | tee -a "$REPORT"
  fi
  umount "$WORK/tmpfs"
fi

# A patch maker's installer: another patch (every text table with a row more)
# packed into the shipped Qimbal.exe by qimbal-pack, natively and by the Windows
# qimbal-pack beside Qimbal.exe and Ostrak.exe, installs that patch.
OTHER=$WORK/other-patch
rm -rf "$OTHER"; cp -r "$PAYLOAD" "$OTHER"
for table in "$OTHER"/Brinefall_Data/resources.assets_unpak/*.xml; do
  printf 'PACK_TEST;补 丁 之 二;Second patch\r\n' >> "$table"
done
"$NATIVE_BIN/qimbal-pack" "$OTHER" -o "$WORK/Qimbal-other.exe" --installer "$WIN_BIN/Qimbal.exe" \
  --repacker "$WIN_BIN/Ostrak.exe" >/dev/null
(cd "$WIN_BIN" && timeout 600 "$OSTRAK_WINE" qimbal-pack.exe "$(winpath "$OTHER")" -o "$(winpath "$WORK/Qimbal-other-win.exe")") \
  >/dev/null 2>&1 || true
if ! cmp -s "$WORK/Qimbal-other.exe" "$WORK/Qimbal-other-win.exe"; then
  echo "!! packed-patch: the Windows qimbal-pack made other bytes than the native one" | tee -a "$REPORT"; failed=1
fi
# --check-against with a patch folder and an asset file under Chinese names:
# the check reads them (one misnumbered file is its one error), and a patch
# without a replacement folder has nothing to check, which refuses too.
CHINESE=$WORK/补丁\ 二; CHINESE_GAME=$WORK/游戏
rm -rf "$CHINESE" "$CHINESE_GAME"; cp -r "$OTHER" "$CHINESE"; make_game "$CHINESE_GAME"
check_against() {  # label expected-exit expected-text
  local rc=0
  (cd "$WIN_BIN" && timeout 600 "$OSTRAK_WINE" qimbal-pack.exe "$(winpath "$CHINESE")" -o "$(winpath "$WORK/checked.exe")" \
     --check-against "$(winpath "$CHINESE_GAME/Brinefall_Data/resources.assets")") > "$WORK/check.out" 2>&1 || rc=$?
  if [ "$rc" -eq "$2" ] && grep -qF -- "$3" "$WORK/check.out"; then
    echo "== check-against $1 done" | tee -a "$REPORT"
  else
    echo "!! check-against $1: exit $rc, expected $2 with \"$3\"" | tee -a "$REPORT"; sed 's/^/   /' "$WORK/check.out"; failed=1
  fi
  rm -f "$WORK/checked.exe"
}
check_against "clean" 0 "372_common.xml"
mv "$CHINESE/Brinefall_Data/resources.assets_unpak/382_Texts.xml" "$CHINESE/Brinefall_Data/resources.assets_unpak/382_Text.xml"
check_against "misnumbered" 1 "found 1 error(s)"
rm -rf "$CHINESE/Brinefall_Data/resources.assets_unpak"
check_against "nothing to check" 1 "found no replacement file to check"

make_game "$GAME"; make_expected "$GAME" "$EXPECT"
cp "$EXPECT/resources.assets.patched" "$WORK/stock-patched"
PAYLOAD=$OTHER make_expected "$GAME" "$EXPECT"
if cmp -s "$EXPECT/resources.assets.patched" "$WORK/stock-patched"; then
  echo "!! packed-patch: the other patch would leave the same asset file" | tee -a "$REPORT"; failed=1
fi
QIMBAL_EXE=$WORK/Qimbal-other.exe run_scenario packed-patch install "$GAME" "$EXPECT"

# An installer for another game, made from a patch.ini (scripts/qimbal-own-game.sh).
source scripts/qimbal-own-game.sh
run_own_game_scenarios
run_later_game_scenarios
# A web bundle of two serialized files, translated and installed (scripts/qimbal-scene-bundle.sh).
source scripts/qimbal-scene-bundle.sh
run_scene_bundle_scenario

cp "$WORK"/shots/*.png "$ARTIFACTS/" 2>/dev/null || true
remove_recording_browser
echo "installer tests: report and screenshots in $ARTIFACTS"
if [ "$failed" -ne 0 ]; then
  echo "installer tests: FAILED"
  exit 1
fi
echo "installer tests: all scenarios passed"
