#!/usr/bin/env bash
# The README's main command end to end: a fresh demo game patched by Qimbal.exe
# under Wine, then patched again (the reinstall path). Each time the report must
# show the four translated tables, the font bundle replaced, the hidden backup
# equal to the pristine file, and nothing left behind.
set -euo pipefail
cd "$(dirname "$0")/../.."
export OSTRAK_DEMO_BUILT=1   # scripts/test.sh has set up and built already

check_report() {  # log label
  local log=$1 label=$2 ok=1
  for expected in \
      '372 TextAsset "common"' '382 TextAsset "Texts"' '391 TextAsset "succes"' '395 TextAsset "Tutos"' \
      '4 object(s) replaced' 'External/Fonts.assetbundle: .*(replaced)' \
      'resources.assets_bak: present, equal to the pristine file, hidden' \
      '_cn_dat.bin *absent' 'Brinefall_Data/Ostrak.exe *absent' 'Brinefall_Data/resources.assets_unpak *absent' \
      'PASS install'; do
    if ! grep -q -- "$expected" "$log"; then echo "!! demo ($label): no line matching: $expected"; ok=0; fi
  done
  [ "$ok" -eq 1 ] && echo "demo ($label): as expected"
  [ "$ok" -eq 1 ]
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
bash scripts/demo.sh --fresh > "$log" 2>&1 || { echo "!! demo (first installation) exited non-zero"; status=1; }
check_report "$log" "first installation" || { status=1; cat "$log"; }
bash scripts/demo.sh > "$log" 2>&1 || { echo "!! demo (reinstallation) exited non-zero"; status=1; }
grep -q 'Installing again over the patched demo game' "$log" || { echo "!! demo: the second run did not reinstall"; status=1; }
check_report "$log" "reinstallation" || { status=1; cat "$log"; }
exit "$status"
