#!/usr/bin/env bash
# Asset files beyond 2 GiB, where 32-bit offsets turn negative and a 32-bit
# process cannot hold the file:
#   - an asset file of about 3 GiB, with a text asset and a texture on each
#     side of 2 GiB replaced, is listed, exported and packed by the shipped
#     32-bit ostrak-export.exe and Ostrak.exe under Wine; each result equals
#     the native program's, the rebuilt file is checked object by object
#     against its backup by a checker of its own, and the backup stays as it was;
#   - a file of format 22 (64-bit offsets) past 4 GiB is rebuilt by the 32-bit
#     Ostrak.exe under Wine unchanged, byte for byte, then with its last object
#     replaced, as the native program rebuilds it (LARGE_FORMAT22_MIB, 4352;
#     0 leaves it out);
#   - two replacement files too large for any rebuild make the pack fail and
#     restore the asset file: a text-box file of 3 GiB (Ostrak.exe) and a text
#     of 0xFFFFFFFD bytes, whose aligned string reaches 4 GiB (native ostrak).
#
# Everything lies in one folder under ${TMPDIR:-/tmp}, removed on exit; the
# oversized replacement files are sparse. Without the disk room (or, for the
# native case, the memory) a case needs, the suite says so and exits with 78,
# which scripts/test.sh counts as skipped for lack of room. Exit code 77: Wine
# cannot run the programs here. LARGE_FILE_MIB sets the asset file's size.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

MIB="${LARGE_FILE_MIB:-3072}"
FORMAT22_MIB="${LARGE_FORMAT22_MIB:-4352}"
ASSET=resources.assets
BACKUP=${ASSET}_bak
UNPAK=${ASSET}_unpak
NATIVE=$PWD/build/native/bin

cmake --build build/native --target ostrak ostrak-export ostrak-fixture ostrak-large-asset ostrak-bench-assets >/dev/null ||
  exit 1
cmake --build build/win32 --target ostrak ostrak-export >/dev/null || exit 1
source scripts/wine-env.sh
require_win32_programs "$OSTRAK_WINE_BIN/Ostrak.exe" "$OSTRAK_WINE_BIN/ostrak-export.exe" || exit 1

PARENT="${TMPDIR:-/tmp}"
# The asset file and the rebuilt file side by side, or the text's rebuild of
# up to 4 GiB, with room to spare.
need_gib=$(((MIB * 2 + 1023) / 1024 + 1))
[ "$need_gib" -lt 5 ] && need_gib=5
free_gib() { df -Pk "$1" | awk 'NR == 2 { printf "%d", $4 / 1048576 }'; }
available_memory_gib() { awk '/^MemAvailable:/ { printf "%d", $2 / 1048576 }' /proc/meminfo; }
if [ "$(free_gib "$PARENT")" -lt "$need_gib" ]; then
  echo "large-file: SKIPPED: needs $need_gib GiB free in $PARENT, has $(free_gib "$PARENT") GiB"
  exit "$OSTRAK_NO_ROOM_EXIT"
fi

work=$(mktemp -d "$PARENT/ostrak-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Interrupted or ended, the suite still leaves no big file behind.
trap 'exit 130' INT
trap 'exit 143' TERM
started=$SECONDS

passed=0
failed=0
skipped_wine=0
skipped_room=0
case_failed=0
fail() { echo "  FAIL: $*"; case_failed=1; }
begin() { echo "-- $*"; case_failed=0; }
end_case() {
  cd "$work" || exit 1
  if [ "$case_failed" -eq 0 ]; then passed=$((passed + 1)); echo "  ok"; else failed=$((failed + 1)); fi
}
same() { cmp -s "$1" "$2"; }
# Files of gigabytes are compared by digest, so that no copy is needed.
digest_into() { printf -v "$1" '%s' "$(b2sum "$2" | cut -d ' ' -f 1)"; }  # variable file

# Runs a command and prints how long it took, on the suite's own output
# (descriptor 3) whatever the command's output is redirected to; its exit
# code is left in rc.
exec 3>&1
timed() {  # label command...
  local label=$1 began
  shift
  began=$(date +%s%N)
  "$@"
  rc=$?
  printf '  %-44s %7.1f s\n' "$label:" "$(awk -v a="$began" -v b="$(date +%s%N)" 'BEGIN { print (b - a) / 1e9 }')" >&3
}

# The result line a pack printed into $1, without the progress texts; the
# Windows program's bytes are code page 936, its lines end with CR LF.
result_line() {  # file native|wine
  local text
  if [ "$2" = wine ]; then text=$(iconv -f GBK -t UTF-8 "$1" 2>/dev/null || echo "(not code page 936)"); else text=$(cat "$1"); fi
  sed -E $'s/更新中\t[ 0-9]{2,3}%\r//g' <<<"$text" | tr -d '\r'
}

# A pack in the current folder; prints nothing, leaves out and returns the
# program's exit code.
pack_native() {
  local code
  timeout 900 "$NATIVE/ostrak" -in "$ASSET" </dev/null >pack.out 2>pack.err
  code=$?
  out=$(result_line pack.out native)
  return "$code"
}
pack_wine() {
  local code
  timeout 900 "$OSTRAK_WINE" "$OSTRAK_WINE_BIN/Ostrak.exe" -in "$ASSET" </dev/null >pack.out 2>pack.err
  code=$?
  out=$(result_line pack.out wine)
  return "$code"
}
show_reason() { [ -s pack.err ] && echo "  (standard error: $(tr -d '\r' <pack.err | head -c 400))"; }

expect_packed() {  # label
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc, expected 0"
  [ "$out" == "完成: $ASSET" ] || { fail "$1: printed '$out'"; show_reason; }
}

wine_runs_programs() {
  local probe
  probe=$(cd "$work" && timeout 120 "$OSTRAK_WINE" "$OSTRAK_WINE_BIN/Ostrak.exe" 2>/dev/null | od -An -tx1 | tr -d ' \n')
  # "无参数!" in code page 936, then CR LF.
  [ "$probe" = "cedeb2cecafd210d0a" ]
}

# ---- The asset file of about 3 GiB ----

# The export programs read the untouched asset file: the listing into
# list-<how>.txt, the export into the folder export-<how>.
run_export() {  # native|wine mode(list|export)
  local how=$1 mode=$2
  local program=("$NATIVE/ostrak-export")
  [ "$how" = wine ] && program=("$OSTRAK_WINE" "$OSTRAK_WINE_BIN/ostrak-export.exe")
  if [ "$mode" = list ]; then
    timeout 900 "${program[@]}" --list "$ASSET" </dev/null >"list-$how.txt" 2>"list-$how.err"
  else
    timeout 900 "${program[@]}" "$ASSET" "export-$how" </dev/null >"export-$how.out" 2>"export-$how.err"
  fi
}

check_exports() {
  local objects=$1
  timed "ostrak-export --list (native)" run_export native list
  [ "$rc" -eq 0 ] || fail "native listing: exit code $rc: $(head -c 300 list-native.err)"
  timed "ostrak-export.exe --list (Wine)" run_export wine list
  [ "$rc" -eq 0 ] || fail "listing under Wine: exit code $rc: $(tr -d '\r' <list-wine.err | head -c 300)"
  [ "$(wc -l <list-native.txt)" -eq $((objects + 1)) ] || fail "the native listing has $(wc -l <list-native.txt) lines for $objects objects"
  # Standard output is in text mode on Windows: its lines end with CR LF.
  same <(tr -d '\r' <list-wine.txt) list-native.txt || fail "the listings differ: $(diff <(tr -d '\r' <list-wine.txt) list-native.txt | head -5)"

  timed "ostrak-export into a folder (native)" run_export native export
  [ "$rc" -eq 0 ] || fail "native export: exit code $rc: $(head -c 300 export-native.err)"
  timed "ostrak-export.exe into a folder (Wine)" run_export wine export
  [ "$rc" -eq 0 ] || fail "export under Wine: exit code $rc: $(tr -d '\r' <export-wine.err | head -c 300)"
  [ -n "$(ls -A export-native 2>/dev/null)" ] || fail "the native export wrote no files"
  diff -r export-native export-wine >/dev/null 2>&1 || fail "the exported folders differ: $(diff -rq export-native export-wine 2>&1 | head -5)"
}

# What the checker found (check.out), after its exit code in rc.
report_check() {  # what was checked
  if [ "$rc" -eq 0 ]; then echo "  $1: $(cat check.out)"; else fail "$1: $(head -5 check.out)"; fi
}

large_asset_case() {
  begin "asset file of $MIB MiB: listed, exported and packed by the 32-bit programs (Wine)"
  local dir="$work/large" objects original backup rebuilt_wine="" rebuilt_native now
  mkdir -p "$dir" && cd "$dir" || return
  timed "write the asset file" "$NATIVE/ostrak-large-asset" make "$ASSET" "$MIB" >make.out
  [ "$rc" -eq 0 ] || { fail "the generator failed: $(cat make.out)"; end_case; return; }
  echo "  $(cat make.out)"
  objects=$(sed -E 's/.*: ([0-9]+) objects.*/\1/' make.out)
  timed "digest of the asset file" digest_into original "$ASSET"

  check_exports "$objects"

  timed "Ostrak.exe -in (Wine)" pack_wine
  expect_packed "Ostrak.exe"
  if [ -e "$BACKUP" ]; then
    timed "digest of the backup" digest_into backup "$BACKUP"
    [ "$backup" = "$original" ] || fail "the backup is not the untouched asset file"
    timed "check the rebuilt file against the backup" "$NATIVE/ostrak-large-asset" check "$BACKUP" "$ASSET" "$MIB" >check.out
    report_check "the rebuilt file"
    timed "digest of the rebuilt file" digest_into rebuilt_wine "$ASSET"
    rm -f "$ASSET"
  else
    digest_into now "$ASSET"
    [ "$now" = "$original" ] || { fail "no backup, and the asset file is not the untouched one"; end_case; return; }
  fi

  # The native program, from the same backup and replacement files.
  timed "ostrak -in (native)" pack_native
  expect_packed "ostrak"
  timed "check the native rebuild against the backup" "$NATIVE/ostrak-large-asset" check "$BACKUP" "$ASSET" "$MIB" >check.out
  report_check "the native rebuild"
  if [ -n "$rebuilt_wine" ]; then
    timed "digest of the native rebuild" digest_into rebuilt_native "$ASSET"
    [ "$rebuilt_native" = "$rebuilt_wine" ] || fail "the rebuilds of Ostrak.exe and ostrak differ"
  fi
  end_case
  rm -rf "$dir"
}

# ---- A file of format 22 past 4 GiB ----

# Its objects cycle through the benchmark file's classes: the last of 2000 is
# a font, which a file of engine 2021.3 replaces as a whole object.
format22_case() {
  begin "a format-22 file of $FORMAT22_MIB MiB rebuilt by the 32-bit Ostrak.exe (Wine): unchanged, then its last object replaced"
  local dir="$work/format22" original now rebuilt_wine rebuilt_native size listed
  local need=$(((FORMAT22_MIB * 3 + 1023) / 1024 + 1))
  if [ "$(free_gib "$PARENT")" -lt "$need" ]; then
    echo "  SKIPPED: needs $need GiB free in $PARENT"
    skipped_room=1
    return
  fi
  mkdir -p "$dir" && cd "$dir" || return
  timed "write the format-22 file" "$NATIVE/ostrak-bench-assets" "$ASSET" 2000 "$FORMAT22_MIB" format22 >make.out
  [ "$rc" -eq 0 ] || { fail "the generator failed: $(cat make.out)"; end_case; return; }
  size=$(stat -c %s "$ASSET")
  [ "$size" -gt $((1 << 32)) ] || fail "the file has $size bytes, not more than 4 GiB"
  timed "digest of the file" digest_into original "$ASSET"
  timed "Ostrak.exe -in, no replacements (Wine)" pack_wine
  expect_packed "Ostrak.exe, no replacements"
  digest_into now "$ASSET"
  [ "$now" = "$original" ] || fail "the rebuild without replacements is not the file byte for byte"
  mkdir -p "$UNPAK"
  head -c 100003 /dev/urandom >"$UNPAK/1999_type_128"
  timed "Ostrak.exe -in, last object replaced (Wine)" pack_wine
  expect_packed "Ostrak.exe, last object replaced"
  timed "digest of the rebuilt file" digest_into rebuilt_wine "$ASSET"
  listed=$("$NATIVE/ostrak-export" --list "$ASSET" | awk -F '\t' '$1 == 1999 { print $5 }')
  [ "$listed" = 100003 ] || fail "the rebuilt file lists its last object with $listed bytes, not 100003"
  rm -f "$ASSET"
  timed "ostrak -in, last object replaced (native)" pack_native
  expect_packed "ostrak, last object replaced"
  digest_into rebuilt_native "$ASSET"
  [ "$rebuilt_native" = "$rebuilt_wine" ] || fail "the rebuilds of Ostrak.exe and ostrak differ"
  end_case
  rm -rf "$dir"
}

# ---- Replacement files too large for any rebuild ----

# A fixture with one oversized (sparse) replacement file; the pack must fail,
# print its failure line and leave the untouched asset file and no backup.
# $1: program (wine or native); $2: fixture options; $3: the file in the
# replacement folder; $4: its size; $5: case name.
size_fault_case() {
  local how=$1 options=$2 file=$3 size=$4 name=$5
  begin "$name"
  local dir="$work/fault-$how"
  mkdir -p "$dir/$UNPAK" && cd "$dir" || return
  # shellcheck disable=SC2086  # the options are words
  "$NATIVE/ostrak-fixture" "$ASSET" $options || { fail "the fixture failed"; end_case; return; }
  cp "$ASSET" original.assets
  truncate -s "$size" "$UNPAK/$file"
  timed "$( [ "$how" = wine ] && echo "Ostrak.exe -in (Wine)" || echo "ostrak -in (native)" )" "pack_$how"
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
  [ "$out" == "发生错误: $ASSET" ] || fail "printed '$out'"
  show_reason
  same "$ASSET" original.assets || fail "the asset file was not restored to its original"
  [ -e "$BACKUP" ] && fail "a backup was left behind after the restore"
  end_case
  rm -rf "$dir"
}

start_wine_server
if wine_runs_programs; then
  large_asset_case
  [ "$FORMAT22_MIB" -eq 0 ] || format22_case
  size_fault_case wine "--objects 3 --text-box" txt.txtbox $((3 << 30)) \
    "a text-box file of 3 GiB fails the 32-bit pack, which restores (Wine)"
else
  echo "-- the Wine cases: SKIPPED: Wine cannot run the repacker here"
  skipped_wine=1
fi

# A repacker that reads the text whole holds 4 GiB of it at once.
need_memory=5
if [ "$(available_memory_gib)" -lt "$need_memory" ]; then
  echo "large-file: SKIPPED: needs $need_memory GiB of memory available, has $(available_memory_gib) GiB"
  skipped_room=1
else
  size_fault_case native "--objects 3" 0_text0.xml $((0xFFFFFFFD)) \
    "a text of 0xFFFFFFFD bytes, whose aligned string reaches 4 GiB, fails the native pack, which restores"
fi

echo "large-file tests: $passed passed, $failed failed ($((SECONDS - started)) s)"
[ "$failed" -eq 0 ] || exit 1
[ "$skipped_wine" -eq 0 ] || exit "$OSTRAK_SKIP_EXIT"
[ "$skipped_room" -eq 0 ] || exit "$OSTRAK_NO_ROOM_EXIT"
exit 0
