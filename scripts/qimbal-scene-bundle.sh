# Sourced by scripts/test.d/installer.sh: a web bundle of two serialized files
# (the fixtures' scene bundle, the MonoScript of one's script in the other)
# translated as docs/bundles.md says, through --strings and --apply-strings
# --file into its inner file's folder, packed by qimbal-pack with the shipped
# Qimbal.exe and Ostrak.exe after --check-against the game, and installed:
# the game's bundle is then what ostrak -in makes of it natively, its
# untouched inner files byte for byte. The patch.ini gives the walkthrough's
# texts, so the own-game scenario installs it. Expects run_scenario, WORK,
# NATIVE_BIN, WIN_BIN, REPORT, ROOT.

SCENE=$WORK/scene
SCENE_BUNDLE=Scene_Data/Scene.unity3d

scene_failed() { echo "!! scene-bundle: $*" | tee -a "$REPORT"; failed=1; }

# Every msgstr made from its msgid, in Chinese.
translate_po() {  # po file
  python3 "$ROOT/tests/fixtures/translate_po.py" "$1"
}

make_scene_patch() {
  local game=$SCENE/game po=$SCENE/game/$SCENE_BUNDLE.CAB-level.po
  rm -rf "$SCENE" && mkdir -p "$game/Scene_Data" "$SCENE/patch/Scene_Data" || return 1
  "$NATIVE_BIN/ostrak-scene-bundle" "$game/$SCENE_BUNDLE" || return 1
  (cd "$game" && "$NATIVE_BIN/ostrak-export" --strings --file CAB-level "$SCENE_BUNDLE") || return 1
  translate_po "$po" || return 1
  (cd "$game" && "$NATIVE_BIN/ostrak-export" --apply-strings --file CAB-level "$po" "$SCENE_BUNDLE") || return 1
  rm "$po" && mv "$game/${SCENE_BUNDLE}_unpak" "$SCENE/patch/Scene_Data/" || return 1
  cat > "$SCENE/patch/patch.ini" <<'INI'
[patch]
title = Ludum Thirty
version = 1.0
marker = Scene_Data/Scene.unity3d
web_page = https://example.org/ld30-patch
caption = 某某汉化组出品
credits = 翻译: 某某\n校对: 某某
[rebuild]
Scene_Data/Scene.unity3d
INI
  "$NATIVE_BIN/qimbal-pack" "$SCENE/patch" -o "$SCENE/Qimbal.exe" --installer "$WIN_BIN/Qimbal.exe" \
    --repacker "$WIN_BIN/Ostrak.exe" --check-against "$game"
}

run_scene_bundle_scenario() {
  if ! make_scene_patch > "$SCENE.log" 2>&1; then
    scene_failed "the patch could not be made as docs/bundles.md says"
    sed 's/^/[scene-bundle] /' "$SCENE.log" >> "$REPORT"
    return
  fi
  # What the installation leaves: the native pack of the same replacement folders.
  local expect=$SCENE/expect
  cp -r "$SCENE/game" "$expect" && cp -r "$SCENE/patch/Scene_Data/." "$expect/Scene_Data/"
  (cd "$expect" && "$NATIVE_BIN/ostrak" -in "$SCENE_BUNDLE" > /dev/null) || scene_failed "the native pack failed"
  rm -rf "$expect/${SCENE_BUNDLE}_unpak"
  QIMBAL_EXE=$SCENE/Qimbal.exe run_scenario scene-bundle-install own-game-install "$SCENE/game" "$expect"
  # The installed bundle holds the translations; its other serialized file is as it was.
  (cd "$SCENE/game" && "$NATIVE_BIN/ostrak-export" --strings --file CAB-level "$SCENE_BUNDLE" > /dev/null) ||
    scene_failed "the installed bundle does not export"
  [ "$(grep -c '^msgid "译.*文"$' "$SCENE/game/$SCENE_BUNDLE.CAB-level.po" 2>/dev/null)" = 3 ] ||
    scene_failed "the installed bundle lacks the translations"
  "$NATIVE_BIN/ostrak-export" --raw --file CAB-shared "$SCENE/game/${SCENE_BUNDLE}_bak" "$SCENE/shared-before" > /dev/null &&
    "$NATIVE_BIN/ostrak-export" --raw --file CAB-shared "$SCENE/game/$SCENE_BUNDLE" "$SCENE/shared-after" > /dev/null &&
    diff -r "$SCENE/shared-before" "$SCENE/shared-after" > /dev/null || scene_failed "CAB-shared changed"
}
