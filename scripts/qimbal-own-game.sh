# Sourced by scripts/test.d/installer.sh: an installer for another game, made
# by the translators' guide's walkthrough "A patch for your own game" as printed, with the
# shipped programs (qimbal-pack with Qimbal.exe and Ostrak.exe beside it), on
# the example game whose data folder is Ld30_Data: three asset files and a
# bundle, a plain
# file, its own title, picture, caption and web page. The Windows qimbal-pack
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
