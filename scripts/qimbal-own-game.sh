# Sourced by scripts/test.d/installer.sh: an installer for another game, made
# by the translators' guide's walkthrough "A patch for your own game" as printed, with the
# shipped programs (qimbal-pack with Qimbal.exe and Ostrak.exe beside it), on
# the example game whose data folder is Ld30_Data: three asset files and a
# bundle, a plain
# file, its own title, picture, caption and web page; its texture edited as a
# PNG and its font the Chinese font cut down to the translation, which the
# Windows ostrak-export.exe makes the same under Wine. The Windows qimbal-pack
# makes the same installer from that patch folder. It installs what
# ostrak -in makes natively of each file; installs again the same; takes in a
# game update of one file; fails, leaving every game file and backup as it
# was, when the first, a middle or the last asset file fails, on a first
# installation and over an earlier one; refuses a second start under its
# own title; and tells a disk full during the bundle's rebuild as such. Expects run_scenario, make-up of WORK, NATIVE_BIN, WIN_BIN, REPORT.

OWN=$WORK/own
OWN_FILES=(Ld30_Data/mainData Ld30_Data/sharedassets0.assets Ld30_Data/level1 Ld30_Data/Fonts/dialogue.assetbundle)

# The walkthrough's block, run in its own folder with the programs it names on the PATH.
make_own_installer() {
  local tools=$OWN/tools
  mkdir -p "$tools" "$OWN/walk"
  cp "$NATIVE_BIN/qimbal-pack" "$NATIVE_BIN/ostrak" "$NATIVE_BIN/ostrak-export" "$NATIVE_BIN/ostrak-demogame" "$tools/"
  cp "$WIN_BIN/Qimbal.exe" "$WIN_BIN/Ostrak.exe" "$tools/"
  awk '/^## A patch for your own game/ {on = 1} on && /^```sh/ {take = 1; next} take && /^```/ {exit} take' \
    "$ROOT/docs/translators.md" > "$OWN/walkthrough.sh"
  (cd "$OWN/walk" && PATH=$tools:$PATH bash -e "$OWN/walkthrough.sh") > "$OWN/walkthrough.log" 2>&1
}

# The walkthrough's picture and font steps again by the Windows ostrak-export.exe
# under Wine, in a copy of the game as the walkthrough left it: the DDS file
# of the PNG and the subset font's .font file must be the native ones.
check_own_windows_exporter() {
  local copy=$OWN/win-export made
  rm -rf "$copy"
  cp -r "$OWN/walk/ld30" "$copy"
  rm "$copy/Ld30_Data/level1_unpak/0_TitleLogo.dds" "$copy/Ld30_Data/sharedassets0.assets_unpak/1_PixelSans.font"
  (cd "$copy" && timeout 600 "$OSTRAK_WINE" "$WIN_BIN/ostrak-export.exe" --apply-images Ld30_Data/level1 &&
    timeout 600 "$OSTRAK_WINE" "$WIN_BIN/ostrak-export.exe" --apply-fonts --subset Ld30_Data/mainData_unpak/1_Dialogue.xml \
      Ld30_Data/mainData_unpak/2_Menu.xml Ld30_Data/sharedassets0.assets) > "$OWN/win-export.log" 2>&1
  for made in Ld30_Data/level1_unpak/0_TitleLogo.dds Ld30_Data/sharedassets0.assets_unpak/1_PixelSans.font; do
    if ! cmp -s "$copy/$made" "$OWN/walk/ld30/$made"; then
      echo "!! own-game: ostrak-export.exe under Wine made another $made than the native one" | tee -a "$REPORT"
      sed 's/^/[own-game ostrak-export.exe] /' "$OWN/win-export.log" >> "$REPORT"
      failed=1
    fi
  done
}

# A game of the example, made anew (--update: its next version).
make_own_game() {  # folder [--update]
  rm -rf "$1"
  "$NATIVE_BIN/ostrak-demogame" "--second-game${2:+-update}" "$1" > /dev/null
}

# What the installation leaves in game, made natively with the patch's files.
make_own_expected() {  # game expected
  rm -rf "$2"
  cp -r "$1" "$2"
  cp -r "$OWN/walk/patch/Ld30_Data/." "$2/Ld30_Data/"
  (cd "$2" && "$NATIVE_BIN/ostrak" -in "${OWN_FILES[@]}" > /dev/null 2>> "$OWN/native-pack.log") || echo "!! own-game: the native pack failed" | tee -a "$REPORT"
  rm -rf "$2"/Ld30_Data/*_unpak "$2"/Ld30_Data/Fonts/*_unpak
}

run_own_game_scenarios() {
  rm -rf "$OWN"
  if ! make_own_installer; then
    echo "!! own-game: the walkthrough of docs/translators.md did not run as printed" | tee -a "$REPORT"
    sed 's/^/[own-game walkthrough] /' "$OWN/walkthrough.log" >> "$REPORT"
    failed=1
    return
  fi
  local game=$OWN/game qimbal=$OWN/walk/Qimbal.exe
  check_own_windows_exporter
  # The Windows qimbal-pack, beside Qimbal.exe and Ostrak.exe, makes the same bytes.
  (cd "$WIN_BIN" && timeout 600 "$OSTRAK_WINE" qimbal-pack.exe "$(winpath "$OWN/walk/patch")" -o "$(winpath "$OWN/Qimbal-win.exe")") \
    > /dev/null 2>&1 || true
  if ! cmp -s "$qimbal" "$OWN/Qimbal-win.exe"; then
    echo "!! own-game: the Windows qimbal-pack made other bytes than the native one" | tee -a "$REPORT"; failed=1
  fi
  make_own_game "$game"; make_own_expected "$game" "$OWN/expect"
  QIMBAL_EXE=$qimbal run_scenario own-game-install own-game-install "$game" "$OWN/expect" --shots "$(winpath "$WORK/shots")"
  if [ "$(tail -n 1 "$BROWSER_LOG")" != https://example.org/ld30-patch ]; then
    echo "!! own-game: the browser was given $(tail -n 1 "$BROWSER_LOG"), not the patch's page" | tee -a "$REPORT"; failed=1
  fi
  QIMBAL_EXE=$qimbal run_scenario own-game-reinstall own-game-install "$game" "$OWN/expect"
  # The game updates level1: it becomes that file's original, the others stay as they were.
  make_own_game "$OWN/v2" --update
  cp "$OWN/v2/Ld30_Data/level1" "$game/Ld30_Data/level1"
  make_own_expected "$game" "$OWN/expect-v2"
  QIMBAL_EXE=$qimbal run_scenario own-game-update own-game-install "$game" "$OWN/expect-v2"
  QIMBAL_EXE=$qimbal run_scenario own-game-second-instance own-game-second-instance "$game" "$OWN/expect-v2"
  # The failure table: on a first installation the asset file cut short, over
  # an earlier one its backup damaged, first, middle and last in turn.
  local file
  for file in "${OWN_FILES[@]}"; do
    make_own_game "$game"
    head -c 40 "$game/$file" > "$OWN/cut" && cp "$OWN/cut" "$game/$file"
    QIMBAL_EXE=$qimbal run_scenario "own-game-first-fails-${file##*/}" own-game-failed "$game" "$OWN/expect"
  done
  make_own_game "$game"
  QIMBAL_EXE=$qimbal run_scenario own-game-before-failures own-game-install "$game" "$OWN/expect"
  for file in "${OWN_FILES[@]}"; do
    cp -p "$game/${file}_bak" "$OWN/backup"
    printf 'a backup damaged since' > "$game/${file}_bak"
    QIMBAL_EXE=$qimbal run_scenario "own-game-reinstall-fails-${file##*/}" own-game-failed "$game" "$OWN/expect"
    cp -p "$OWN/backup" "$game/${file}_bak"
  done
  # Over an installation, a disk full during the bundle's rebuild alone, on a
  # small file system of its own (a tmpfs, which needs root; the test script
  # unmounts it on its way out).
  local small=$WORK/tmpfs
  if [ "$(id -u)" -ne 0 ] || ! { mkdir -p "$small" && mount -t tmpfs -o size=16m tmpfs "$small"; }; then
    echo "SKIPPED own-game-bundle-disk-full: cannot mount a tmpfs" | tee -a "$REPORT"
    return
  fi
  make_own_game "$small/game"; make_own_expected "$small/game" "$OWN/expect-small"
  QIMBAL_EXE=$qimbal run_scenario own-game-before-disk-full own-game-install "$small/game" "$OWN/expect-small"
  QIMBAL_EXE=$qimbal run_scenario own-game-bundle-disk-full own-game-bundle-disk-full "$small/game" "$OWN/expect-small"
  umount "$small"
}

# The game of a later engine (format 22), by the guide's walkthrough "A patch
# for a game of a later engine": installed, installed again, a failure that
# leaves every file as it was, and the translated lines read back.
LATER=$WORK/later
LATER_FILES=(Nightfall_Data/level0 Nightfall_Data/resources.assets)

run_later_game_scenarios() {
  rm -rf "$LATER"
  local tools=$LATER/tools
  mkdir -p "$tools" "$LATER/walk"
  cp "$NATIVE_BIN/qimbal-pack" "$NATIVE_BIN/ostrak" "$NATIVE_BIN/ostrak-export" "$NATIVE_BIN/ostrak-demogame" "$tools/"
  cp "$WIN_BIN/Qimbal.exe" "$WIN_BIN/Ostrak.exe" "$tools/"
  awk '/^## A patch for a game of a later engine/ {on = 1} on && /^```sh/ {take = 1; next} take && /^```/ {exit} take' \
    "$ROOT/docs/translators.md" > "$LATER/walkthrough.sh"
  if ! (cd "$LATER/walk" && PATH=$tools:$PATH bash -e "$LATER/walkthrough.sh") > "$LATER/walkthrough.log" 2>&1; then
    echo "!! later-game: the later engine's walkthrough of docs/translators.md did not run as printed" | tee -a "$REPORT"
    sed 's/^/[later-game walkthrough] /' "$LATER/walkthrough.log" >> "$REPORT"
    failed=1
    return
  fi
  local game=$LATER/game qimbal=$LATER/walk/Qimbal.exe
  "$NATIVE_BIN/ostrak-demogame" --later-game "$game" > /dev/null
  rm -rf "$LATER/expect"
  cp -r "$game" "$LATER/expect"
  cp -r "$LATER/walk/patch/Nightfall_Data/." "$LATER/expect/Nightfall_Data/"
  (cd "$LATER/expect" && "$NATIVE_BIN/ostrak" -in "${LATER_FILES[@]}" > /dev/null) ||
    { echo "!! later-game: the native pack failed" | tee -a "$REPORT"; failed=1; }
  rm -rf "$LATER"/expect/Nightfall_Data/*_unpak
  QIMBAL_EXE=$qimbal run_scenario later-game-install later-game-install "$game" "$LATER/expect"
  QIMBAL_EXE=$qimbal run_scenario later-game-reinstall later-game-install "$game" "$LATER/expect"
  if ! "$NATIVE_BIN/ostrak-export" --strings --overwrite "$game/Nightfall_Data/level0" "$LATER/after.po" > /dev/null ||
     ! grep -q '^msgid "欢迎来到夜幕镇,旅人。"' "$LATER/after.po"; then
    echo "!! later-game: the installed level0 does not read back its translated line" | tee -a "$REPORT"; failed=1
  fi
  # The last asset file cut short on a first installation: every file stays as it was.
  rm -rf "$game"
  "$NATIVE_BIN/ostrak-demogame" --later-game "$game" > /dev/null
  head -c 40 "$game/${LATER_FILES[1]}" > "$LATER/cut" && cp "$LATER/cut" "$game/${LATER_FILES[1]}"
  QIMBAL_EXE=$qimbal run_scenario later-game-first-fails later-game-failed "$game" "$LATER/expect"
}
