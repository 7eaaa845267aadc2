#!/usr/bin/env bash
# `ostrak --check` as a translator runs it, on the demo game's exported patch:
# a clean export passes, a misnumbered file is an error with the right name,
# --renumber puts it back, the check writes nothing, wrong arguments exit 2;
# and qimbal-pack --check-against refuses a patch with errors, against the asset
# file or, for a described patch, the game folder.
# Usage: check_test.sh DEMOGAME EXPORT QIMBAL_PACK|- ASSET_ARGUMENT OSTRAK [RUNNER...]
#   ASSET_ARGUMENT: the asset file as the program is given it
#   ('Brinefall_Data/resources.assets', or with a backslash for Windows);
#   OSTRAK and what runs it (for Ostrak.exe, scripts/wine-run.sh before it).
set -u
DEMOGAME=$1 EXPORT=$2 QIMBAL_PACK=$3 ASSET_ARG=$4
shift 4
OSTRAK=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

"$DEMOGAME" game > /dev/null || exit 2
cd game
ASSET=Brinefall_Data/resources.assets
UNPAK=Brinefall_Data/resources.assets_unpak
"$EXPORT" "$ASSET" > /dev/null || exit 2
printf '1000;translated\r\n' >> "$UNPAK/372_common.xml"  # edited: no longer what the object stores
snapshot() { find . -type f -print0 | sort -z | xargs -0 sha256sum; }

check() {  # expected-exit-code label args...
  local want=$1 label=$2
  shift 2
  timeout 300 "${OSTRAK[@]}" --check "$@" > out.txt 2> err.txt
  local rc=$?
  mv out.txt ../out.txt; mv err.txt ../err.txt
  if [ "$rc" -eq "$want" ]; then ok "$label: exit code $rc"; else fail "$label: exit code $rc, expected $want"; cat ../out.txt ../err.txt; fi
}
printed() {  # label pattern
  if grep -qF -- "$2" ../out.txt; then ok "$1"; else fail "$1: no line with $2"; cat ../out.txt; fi
}

check 0 "clean export" "$ASSET_ARG"
printed "clean export counted" " 0 errors"
printed "an edited text table matched" 'replaces 372 TextAsset "common"'
printed "an unedited file told apart" '382 TextAsset "Texts": the object already stores what it holds'

mv "$UNPAK/372_common.xml" "$UNPAK/371_common.xml"
before=$(snapshot)
check 1 "misnumbered file, JSON" --json "$ASSET_ARG"
printed "the right name suggested" '"suggest": "372_common.xml"'
printed "the JSON array closed" ']'
[ "$before" = "$(snapshot)" ] && ok "the check wrote nothing" || fail "the check changed files"
[ ! -e "${ASSET}_bak" ] && ok "no backup made" || fail "the check made a backup"

check 0 "renumber" --renumber "$ASSET_ARG"
printed "the rename printed" "renamed 371_common.xml to 372_common.xml"
[ -f "$UNPAK/372_common.xml" ] && [ ! -e "$UNPAK/371_common.xml" ] && ok "file renamed" || fail "file not renamed"

check 2 "no asset file"
check 2 "unknown option" --fix "$ASSET_ARG"

if [ "$QIMBAL_PACK" != - ]; then
  mkdir -p ../patch/Brinefall_Data && cp -r "$UNPAK" ../patch/Brinefall_Data/
  mv ../patch/$UNPAK/382_Texts.xml ../patch/$UNPAK/382_Text.xml
  "$QIMBAL_PACK" ../patch -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against "$ASSET" \
    > ../out.txt 2> ../err.txt
  rc=$?
  [ "$rc" -eq 1 ] && grep -q "found 1 error(s)" ../err.txt && [ ! -e ../new.exe ] &&
    ok "qimbal-pack refuses a patch with an error" || { fail "qimbal-pack --check-against: exit $rc"; cat ../err.txt; }
  printed "qimbal-pack shows the check" "382_Text.xml"
  mv ../patch/$UNPAK/382_Text.xml ../patch/$UNPAK/382_Texts.xml
  printf 'thumbnails' > ../patch/$UNPAK/Thumbs.db  # a file manager's, which the check passes over
  "$QIMBAL_PACK" ../patch -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against "$ASSET" \
    > ../out.txt 2> ../err.txt
  grep -q "none.exe: missing" ../err.txt && ok "qimbal-pack goes on past a clean check" ||
    { fail "qimbal-pack after a clean check"; cat ../err.txt; }
  printed "the check notes a file manager's file" "Thumbs.db  left out"

  # A described patch, checked against the game folder: every [rebuild] file's folder.
  mkdir -p ../described/Brinefall_Data && cp -r "$UNPAK" ../described/Brinefall_Data/
  printf '[patch]\ntitle = Demo\nversion = 1\nmarker = %s\n[rebuild]\n%s\n' "$ASSET" "$ASSET" > ../described/patch.ini
  mv ../described/$UNPAK/382_Texts.xml ../described/$UNPAK/382_Text.xml
  "$QIMBAL_PACK" ../described -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against . \
    > ../out.txt 2> ../err.txt
  rc=$?
  [ "$rc" -eq 1 ] && grep -q "found 1 error(s)" ../err.txt && [ ! -e ../new.exe ] &&
    ok "a described patch with an error is refused against the game folder" ||
    { fail "qimbal-pack --check-against <game folder>: exit $rc"; cat ../err.txt; }
  printed "the check names the described patch's file" "382_Text.xml"
  mv ../described/$UNPAK/382_Text.xml ../described/$UNPAK/382_Texts.xml
  "$QIMBAL_PACK" ../described -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against "$ASSET" \
    > ../out.txt 2> ../err.txt
  grep -q "not a folder; --check-against names the game folder" ../err.txt &&
    ok "a described patch is checked against a folder only" || { fail "--check-against a file"; cat ../err.txt; }
  "$QIMBAL_PACK" ../described -o ../new.exe --installer ../none.exe --repacker ../none.exe --check-against . \
    > ../out.txt 2> ../err.txt
  grep -q "none.exe: missing" ../err.txt && ok "qimbal-pack goes on past the clean check of a described patch" ||
    { fail "qimbal-pack after a described patch's clean check"; cat ../err.txt; }
fi

[ "$failures" -eq 0 ] && echo "all check tests passed"
[ "$failures" -eq 0 ]
