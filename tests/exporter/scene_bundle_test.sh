#!/usr/bin/env bash
# A web bundle of two serialized files (the fixtures' scene bundle: the
# MonoScript of one's script in the other) translated as the translators'
# guide says: the listing as one JSON document naming the script's class, the
# strings of one inner file out to a PO file and back with --file into its
# folder of the replacement folder, the check, the pack (the untouched inner
# files byte for byte), and qimbal-pack --check-against over a described
# patch carrying that folder, which stops at a whole object edited where
# nothing can vouch for it unless --accept-warnings is given. Without --file both strings modes name the
# inner files to choose from and write nothing.
# Usage: scene_bundle_test.sh SCENE_BUNDLE EXPORT OSTRAK QIMBAL_PACK
set -u
SCENE=$1 EXPORT=$2 OSTRAK=$3 QIMBAL_PACK=$4
FIXTURES=$(cd "$(dirname "$0")/../fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

mkdir -p "$work/game/Scene_Data" && cd "$work/game"
BUNDLE=Scene_Data/Scene.unity3d
"$SCENE" "$BUNDLE" || exit 2
cp "$BUNDLE" ../original.unity3d

# The listing: one document, each inner file with its objects, the script's class found in the other file.
"$EXPORT" --list --json "$BUNDLE" > ../list.json || fail "--list --json exit $?"
python3 - ../list.json <<'PY' && ok "--list --json is one JSON document naming the script's class" || fail "the JSON listing"
import json, sys
doc = json.load(open(sys.argv[1]))
files = {f["name"]: f for f in doc["files"]}
assert list(files) == ["CAB-level", "CAB-shared", "Assembly-CSharp.dll"], list(files)
assert files["Assembly-CSharp.dll"]["objects"] is None and not files["Assembly-CSharp.dll"]["serialized"]
scripts = [o["scriptClass"] for o in files["CAB-level"]["objects"] if o["className"] == "MonoBehaviour"]
assert scripts == ["Game.DialogueLine"], scripts
assert [o["className"] for o in files["CAB-shared"]["objects"]] == ["MonoScript", "TextAsset"]
PY

# Without --file: the inner files named, nothing written.
for mode in --strings --apply-strings; do
  if [ "$mode" = --strings ]; then args=("$BUNDLE"); else printf 'msgid ""\nmsgstr ""\n' > ../empty.po; args=(../empty.po "$BUNDLE"); fi
  "$EXPORT" "$mode" "${args[@]}" > /dev/null 2> ../err.txt && fail "$mode without --file succeeded"
  grep -q -- "--file names one of: CAB-level, CAB-shared" ../err.txt && ok "$mode without --file names the inner files" ||
    fail "$mode without --file said: $(cat ../err.txt)"
done
[ -e "${BUNDLE}_unpak" ] && fail "a refused strings mode left ${BUNDLE}_unpak"
ls Scene_Data/*.po > /dev/null 2>&1 && fail "a refused --strings wrote a PO file"

# One inner file's strings out and back.
PO=Scene_Data/Scene.unity3d.CAB-level.po
"$EXPORT" --strings --file CAB-level "$BUNDLE" > /dev/null || fail "--strings --file exit $?"
grep -q '^#\. MonoBehaviour "Label", script Game.DialogueLine$' "$PO" && ok "the PO file names the script's class" ||
  fail "the PO file's comment: $(grep -m1 MonoBehaviour "$PO")"
python3 "$FIXTURES/translate_po.py" "$PO" || exit 2
cp "$PO" ../translated.po
"$EXPORT" --apply-strings --file CAB-level "$PO" "$BUNDLE" > ../apply.txt 2>&1 || fail "--apply-strings --file: $(cat ../apply.txt)"
written=$(cd "${BUNDLE}_unpak/CAB-level" 2>/dev/null && ls | sort | tr '\n' ' ')
[ "$written" = "0_type_1 1_type_102 2_type_-2 exported-objects.txt " ] &&
  ok "--apply-strings wrote into the inner file's folder, with the record of their objects" ||
  fail "--apply-strings wrote: $written"
"$OSTRAK" --check "$BUNDLE" > ../check.txt || fail "the check found errors: $(cat ../check.txt)"
grep -q "3 findings: 3 ok" ../check.txt && ok "the check vouches for the three files" || fail "check: $(cat ../check.txt)"

# A described patch carrying the inner file's folder, checked against the game.
mkdir -p ../patch/Scene_Data
cp -r "${BUNDLE}_unpak" ../patch/Scene_Data/
printf '[patch]\ntitle = Scene\nversion = 1\nmarker = Scene_Data/Scene.unity3d\n[rebuild]\nScene_Data/Scene.unity3d\n' > ../patch/patch.ini
"$QIMBAL_PACK" ../patch -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against . \
  > ../pack.txt 2> ../err.txt
grep -q "none.exe: missing" ../err.txt && ok "qimbal-pack takes the inner file's folder and its check" ||
  fail "qimbal-pack: $(cat ../err.txt)"

# A whole object edited outside its strings, which nothing can vouch for
# without a type tree: qimbal-pack names the file and stops, unless told.
cp -r ../patch ../edited
python3 - ../edited/Scene_Data/Scene.unity3d_unpak/CAB-level/2_type_-2 <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[8] ^= 1  # the enabled flag
open(sys.argv[1], "wb").write(bytes(data))
PY
"$QIMBAL_PACK" ../edited -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against . \
  > ../pack.txt 2> ../err.txt
rc=$?
[ "$rc" -eq 1 ] && grep -q "could not vouch for 1 replacement file" ../err.txt &&
  grep -q "CAB-level/2_type_-2" ../err.txt && grep -q -- "--accept-warnings" ../err.txt && ! grep -q "none.exe" ../err.txt &&
  ok "qimbal-pack stops at a whole object it cannot vouch for, naming it" || fail "qimbal-pack over the edit: $rc $(cat ../err.txt)"
grep -q "its structure was not checked" ../pack.txt || fail "qimbal-pack did not show the warning: $(cat ../pack.txt)"
"$QIMBAL_PACK" ../edited -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against . \
  --accept-warnings > ../pack.txt 2> ../err.txt
grep -q "none.exe: missing" ../err.txt && ok "--accept-warnings builds over it" || fail "--accept-warnings: $(cat ../err.txt)"

# The pack, and the texts back from the rebuilt bundle; the other inner files as they were.
"$OSTRAK" -in "$BUNDLE" > /dev/null 2> ../err.txt || fail "the pack: $(cat ../err.txt)"
"$EXPORT" --strings --overwrite --file CAB-level "$BUNDLE" > /dev/null || fail "the export after the pack"
[ "$(grep -c '^msgid "译.*文"$' "$PO")" = 3 ] && ok "the rebuilt bundle holds the translations" ||
  fail "after the pack: $(grep '^msgid' "$PO")"
for inner in CAB-shared; do
  mkdir -p "../a-$inner" "../b-$inner"
  "$EXPORT" --raw --file "$inner" ../original.unity3d "../a-$inner" > /dev/null
  "$EXPORT" --raw --file "$inner" "$BUNDLE" "../b-$inner" > /dev/null
  diff -r "../a-$inner" "../b-$inner" > /dev/null && ok "$inner exports as before the pack" || fail "$inner changed"
done

# The game is updated: the script object changed. The check, which reads the
# update as the pack would, and qimbal-pack name the file made from the old
# object; --apply-strings --overwrite makes it again from the new one, saying
# so, and the check is clean again.
"$SCENE" --update "$BUNDLE" || exit 2
"$OSTRAK" --check "$BUNDLE" > ../check.txt
grep -q "^warning 2_type_-2 .*object 2 (path id 3) has changed since the file was exported from it.*redo the edit" ../check.txt &&
  ok "the check names the file made from an object the update changed" || fail "check after the update: $(cat ../check.txt)"
rm -rf ../patch/Scene_Data && mkdir -p ../patch/Scene_Data && cp -r "${BUNDLE}_unpak" ../patch/Scene_Data/
"$QIMBAL_PACK" ../patch -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against . \
  > ../pack.txt 2> ../err.txt
grep -q "could not vouch for 1 replacement file" ../err.txt && grep -q "CAB-level/2_type_-2" ../err.txt &&
  ok "qimbal-pack stops at it" || fail "qimbal-pack after the update: $(cat ../err.txt)"
"$EXPORT" --apply-strings --overwrite --file CAB-level ../translated.po "$BUNDLE" > /dev/null 2> ../err.txt
grep -q "warning: .*CAB-level/2_type_-2: object 2 (path id 3) has changed since.*made again" ../err.txt &&
  ok "--apply-strings --overwrite says which file it made again from the changed object" ||
  fail "--apply-strings after the update: $(cat ../err.txt)"
"$OSTRAK" --check "$BUNDLE" > ../check.txt
grep -q "3 findings: 3 ok" ../check.txt && ok "the check is clean after the apply" || fail "check: $(cat ../check.txt)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all scene-bundle checks passed"
