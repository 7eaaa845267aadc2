#!/usr/bin/env bash
# Fault tests of the repacker run as a program: the disk fills up during the
# rebuild, the process is killed part-way and started again (on a first pack,
# a reinstall, a game update, a damaged backup), the system refuses the last
# steps (the rebuild's move, the removal of a first pack's backup), the
# backup is read-only, a replacement file cannot be read, and (under Wine)
# the game holds the asset file open. At every step the asset file is the file it was or the complete
# rebuild, never missing, the original it is rebuilt from is always at the
# asset file or in the backup, and a pack that fails leaves the asset file and
# the backup as they were (an asset file, or a UnityFS bundle around one).
# Killed at every step, the record's write included,
# no later pack takes a patched file for a game update, nor an update for a
# patched file.
#
# Usage: faults.sh OSTRAK OSTRAK_FIXTURE [WINE_BIN_FOLDER]
# Cases that need what this machine lacks (root for a tmpfs or another user,
# a Wine that runs programs) print SKIPPED; nothing is counted as passed then,
# and a run with skipped cases and no failure exits with 77.
set -u

OSTRAK=$(readlink -f "$1")
FIXTURE=$(readlink -f "$2")
WINE_BIN=${3:-}
ASSET=./Brinefall_Data/resources.assets
BACKUP=${ASSET}_bak
UNPAK=${ASSET}_unpak
REBUILD=${ASSET}_new
RECORD=${ASSET}_packed
# What a killed run may leave and the next one removes.
LEFTOVERS=("$REBUILD" "${ASSET}_bak_new" "${RECORD}_new")
NOBODY=65534

passed=0
failed=0
skipped=0
case_failed=0
mounts=()
scratch=$(mktemp -d)
chmod 755 "$scratch"

cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "  FAIL: $*"; case_failed=1; }
begin() { echo "-- $*"; case_failed=0; }
end_case() {
  if [ "$case_failed" -eq 0 ]; then passed=$((passed + 1)); echo "  ok"; else failed=$((failed + 1)); fi
}
skip() { echo "  SKIPPED: $*"; skipped=$((skipped + 1)); }

is_root() { [ "$(id -u)" -eq 0 ]; }

# Runs the repacker in the current folder; as another user when root, so that
# file permissions apply. Sets rc and out.
pack() {
  local runner=()
  if [ "${AS_NOBODY:-0}" -eq 1 ] && is_root; then
    runner=(setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups --)
  fi
  timeout 60 "${runner[@]}" "$OSTRAK" -in "$ASSET" < /dev/null > "$scratch/pack.out" 2> "$scratch/pack.err"
  rc=$?
  err=$(cat "$scratch/pack.err")
  # Progress texts end with a carriage return and no line feed; the result line is what is left.
  out=$(sed -E $'s/更新中\t[ 0-9]{2,3}%\r//g' "$scratch/pack.out")
}

# A game folder in $1 with the fixture's asset file and replacement folder.
# The untouched asset file is kept as $1/original.assets.
make_game() {
  local dir=$1
  shift
  mkdir -p "$dir/Brinefall_Data"
  (cd "$dir" && "$FIXTURE" "$ASSET" "$@") || { echo "fixture failed"; exit 2; }
  cp "$dir/$ASSET" "$dir/original.assets"
}

# The file a successful pack of the game in $1 gives, made in a copy of it on
# an ordinary disk, into $2.
reference_rebuild() {
  local copy
  copy=$(mktemp -d -p "$scratch")
  cp -a "$1/Brinefall_Data" "$copy/"
  (cd "$copy" && "$OSTRAK" -in "$ASSET" > /dev/null) || { echo "reference pack failed"; exit 2; }
  cp "$copy/$ASSET" "$2"
  rm -rf "$copy"
}

same() { cmp -s "$1" "$2"; }

# The promise, checked in the game folder in the current directory against the
# original and the completely rebuilt file.
check_state() {
  local rebuilt=$1
  if same "$ASSET" original.assets; then
    return 0
  fi
  if ! same "$ASSET" "$rebuilt"; then
    if [ -e "$BACKUP" ] && same "$BACKUP" original.assets; then
      echo "  (asset file incomplete, backup holds the original)"
      return 0
    fi
    fail "asset file neither original nor rebuilt, and no intact backup"
    return 1
  fi
  [ -e "$BACKUP" ] && same "$BACKUP" original.assets || fail "asset file rebuilt but the backup is not the original"
}

expect_restored() {
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
  [ "$out" == $'发生错误: resources.assets' ] || fail "printed: $out"
  same "$ASSET" original.assets || fail "asset file not restored to its original"
  [ -e "$BACKUP" ] && fail "backup left behind after the restore"
  [ -e "$REBUILD" ] && fail "the unfinished rebuild was left behind"
}

# A later pack that failed: the asset file and the backup as they were ($1, $2).
expect_unchanged() {
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
  [ "$out" == $'发生错误: resources.assets' ] || fail "printed: $out"
  same "$ASSET" "$1" || fail "the failed pack changed the asset file"
  same "$BACKUP" "$2" || fail "the failed pack changed the backup"
  [ -e "$REBUILD" ] && fail "the unfinished rebuild was left behind"
}

# ---- The disk fills up during the rebuild ----

# $1: case name; $2: the room left for the rebuild ("half" of it, or "little":
# half the original's size); $3: "first" (no backup yet) or "second" (a pack
# already made the backup, so the rebuild is the third copy).
disk_full_case() {
  local name=$1 room=$2 which=$3
  begin "disk full during the rebuild: $name"
  if ! is_root; then skip "mounting a tmpfs needs root"; return; fi
  local mnt
  mnt=$(mktemp -d -p "$scratch")
  if ! mount -t tmpfs -o size=256m tmpfs "$mnt"; then skip "cannot mount a tmpfs"; return; fi
  mounts+=("$mnt")
  local kept="$scratch/original-$which-$room" rebuilt="$scratch/rebuilt-$which-$room"

  # 3 MB of objects; a whole-object replacement of 2 MB makes the rebuilt file larger.
  make_game "$mnt" --objects 30 --object-size 100000 --unpak --large-replacement 2000000
  cd "$mnt" || return
  if [ "$which" = second ]; then
    pack
    [ "$rc" -eq 0 ] || fail "the first pack failed: $out"
    # The next pack brings a larger replacement than the first one used.
    head -c 2500000 /dev/urandom > "$UNPAK/1_type_21"
  fi
  reference_rebuild "$mnt" "$rebuilt"
  mv original.assets "$kept" && ln -s "$kept" original.assets
  local asset_before="$scratch/asset-before-$which-$room"
  cp "$ASSET" "$asset_before"

  # The files in place stay while the rebuild is written beside them: the
  # rebuild needs room of its own, and gets less than it needs.
  local original rebuilt_size used slack
  original=$(stat -c %s "$kept")
  rebuilt_size=$(stat -c %s "$rebuilt")
  used=$(df -B1 --output=used . | tail -1)
  if [ "$room" = half ]; then slack=$((rebuilt_size / 2)); else slack=$((original / 2)); fi
  if ! mount -o remount,size=$(((used + slack) / 4096 * 4096)) "$mnt"; then
    skip "cannot resize the tmpfs"
    cd "$scratch" || exit 2
    return
  fi

  pack
  if [ "$which" = first ]; then
    expect_restored
  else
    expect_unchanged "$asset_before" "$kept"
  fi
  case $err in *"No space left on device"*) ;; *) fail "standard error does not give the full disk as the reason: $err" ;; esac
  # With room again the same folder packs: the failure came from the full disk.
  mount -o remount,size=256m "$mnt"
  pack
  [ "$rc" -eq 0 ] || fail "with room again the pack failed: $out"
  check_state "$rebuilt"
  cd "$scratch" || exit 2
  umount "$mnt"
  end_case
}

# ---- The process is killed part-way, then started again ----

killed_case() {
  begin "killed during the rebuild, then run again"
  local dir
  dir=$(mktemp -d -p "$scratch")
  # Large enough that a rebuild, which copies at the speed of the page cache,
  # lasts many of the slices below.
  make_game "$dir" --objects 400 --object-size 1000000 --unpak --large-replacement 3000000
  reference_rebuild "$dir" "$scratch/rebuilt-killed"
  cd "$dir" || return
  local mid=0 threshold size pid status
  for threshold in 0 1 16 64 160 320; do
    rm -f "$BACKUP" "$REBUILD"
    cp original.assets "$ASSET"
    "$OSTRAK" -in "$ASSET" > /dev/null 2>&1 < /dev/null &
    pid=$!
    # Let the program run in short slices, stopped while the rebuild is
    # measured, and kill it once the rebuild holds threshold MB.
    while [ -d "/proc/$pid" ] && ! grep -q '^State:.*zombie' "/proc/$pid/status" 2>/dev/null; do
      kill -STOP "$pid" 2>/dev/null
      size=$(stat -c %s "$REBUILD" 2>/dev/null || echo -1)
      if [ "$size" -ge $((threshold * 1000000)) ]; then
        kill -9 "$pid" 2>/dev/null
        break
      fi
      kill -CONT "$pid" 2>/dev/null
      sleep 0.002
    done
    wait "$pid" 2>/dev/null
    status=$?
    if [ "$status" -eq 137 ]; then
      mid=$((mid + 1))
      echo "  killed at ${threshold} MB: rebuild $(stat -c %s "$REBUILD" 2>/dev/null || echo missing) bytes"
    else
      echo "  at ${threshold} MB the run had already ended (exit $status)"
    fi
    check_state "$scratch/rebuilt-killed"
    pack
    [ "$rc" -eq 0 ] && [ "$out" == $'完成: resources.assets' ] || fail "the run after the kill: exit $rc, printed $out"
    same "$ASSET" "$scratch/rebuilt-killed" || fail "the run after the kill at ${threshold} MB did not rebuild the file"
    same "$BACKUP" original.assets || fail "the backup changed after the kill at ${threshold} MB"
    [ -e "$REBUILD" ] && fail "the run after the kill at ${threshold} MB left an unfinished rebuild"
  done
  # Without kills that landed in a running rebuild the case would prove nothing.
  [ "$mid" -ge 4 ] || fail "only $mid kill(s) landed during a rebuild"
  cd "$scratch" || exit 2
  end_case
}

# ---- Killed at each file-system step ----

# True when the asset file and the backup are $1 and $2: a file to compare
# with, or "-" for a file that is not there.
state_is() {
  if [ "$1" = - ]; then [ ! -e "$ASSET" ] || return 1; else same "$ASSET" "$1" || return 1; fi
  if [ "$2" = - ]; then [ ! -e "$BACKUP" ]; else same "$BACKUP" "$2"; fi
}

# True when the state is one of the pairs given: asset1 backup1 asset2 backup2 ...
state_among() {
  while [ $# -ge 2 ]; do
    state_is "$1" "$2" && return 0
    shift 2
  done
  return 1
}

no_leftovers() {
  local f
  for f in "${LEFTOVERS[@]}"; do [ ! -e "$f" ] || return 1; done
}

# A bundle's rebuild decodes into scratch files beside it (the body, each
# rebuilt serialized file, the blocks); a run after a kill leaves none.
no_bundle_scratch() {
  local f
  for f in "${REBUILD}"_*; do [ ! -e "$f" ] || return 1; done
}

describe_state() {
  local a b
  a=$( [ -e "$ASSET" ] && md5sum < "$ASSET" | cut -c1-8 || echo missing)
  b=$( [ -e "$BACKUP" ] && md5sum < "$BACKUP" | cut -c1-8 || echo missing)
  echo "asset $a, backup $b"
}

# Kills the repacker at the n-th call of each file-system call it makes (strace
# injects the signal as the call begins, so the call itself never happens),
# then checks that the files are in one of the states the case allows, and
# that a run after it ends as an undisturbed run would, leaving no unfinished
# rebuild. $1: case name; $2: "good" (the fixture packs) or "broken" (its
# rebuild fails); $3: "first" (no backup yet), "again" (a pack made one),
# "other-patch" (a pack made one with another version of the patch), "update"
# (after that pack the game replaced the asset file with a newer original, one
# object more), "data-update" (the same, the object list kept: only object
# data changed, the record tells it), "same-size-update" (the same, by a
# patch that keeps every object's size: the update is as long as the rebuild,
# and only its content, read once the rebuild from the backup is made, tells
# it) or "damaged" (after that pack the backup was damaged); $4: the kills
# that must land at least (a failing run makes few calls).
# Whether the step-kill case's game is updated after the first pack.
is_update() {
  case $1 in update | data-update | same-size-update) return 0 ;; *) return 1 ;; esac
}

step_kill_case() {
  local name=$1 kind=$2 which=$3 least=${4:-10} container=${5:-}
  begin "killed at each file-system step: $name"
  if ! command -v strace > /dev/null; then skip "needs strace"; return; fi
  local dir
  dir=$(mktemp -d -p "$scratch")
  local patch=--unpak
  [ "$which" != same-size-update ] || patch=--unpak-textures
  if [ "$kind" = broken ]; then make_game "$dir" --objects 9 --unpak --broken $container
  else make_game "$dir" --objects 9 "$patch" $container; fi
  cd "$dir" || return
  local rebuilt=original.assets
  if [ "$kind" = good ]; then reference_rebuild "$dir" rebuilt.assets; rebuilt=rebuilt.assets; fi
  if [ "$which" = other-patch ]; then
    # The earlier installation's patch: one text table fewer, a whole object more.
    cp -r "$UNPAK" unpak-now
    cp -r "$UNPAK" unpak-before
    rm unpak-before/0_text0.xml
    head -c 300 /dev/urandom > unpak-before/1_type_21
  fi
  if is_update "$which"; then
    # The game's update: one object more, so its metadata is no rebuild's; or
    # other bytes in objects that the patch leaves alone, their sizes kept.
    if [ "$which" = update ]; then make_game "$dir/v11" --objects 10 $container
    else make_game "$dir/v11" --objects 9 --variant 1 $container; fi
    cmp -s "$dir/v11/$ASSET" original.assets && { echo "the update is the original"; exit 2; }
    cp "$dir/v11/$ASSET" v11.assets
    rm -rf "$dir/v11"
    mkdir -p "$scratch/update-copy/Brinefall_Data"
    cp v11.assets "$scratch/update-copy/$ASSET"
    cp -r "$UNPAK" "$scratch/update-copy/$UNPAK"
    (cd "$scratch/update-copy" && "$OSTRAK" -in "$ASSET" > /dev/null) || fail "the update's reference pack failed"
    cp "$scratch/update-copy/$ASSET" rebuilt-v11.assets
    rm -rf "$scratch/update-copy"
    if [ "$which" = same-size-update ] && [ "$(stat -c %s v11.assets)" != "$(stat -c %s rebuilt.assets)" ]; then
      echo "the update is not as long as the rebuild"; exit 2
    fi
  fi
  printf 'a damaged backup' > damaged.assets
  # The states allowed at every step, and the one a run after the kill must give.
  local allowed final_asset final_backup final_rc=0
  case $which-$kind in
    first-good) allowed=(original.assets - original.assets original.assets rebuilt.assets original.assets)
                final_asset=rebuilt.assets; final_backup=original.assets ;;
    first-broken) allowed=(original.assets -); final_asset=original.assets; final_backup=-; final_rc=1 ;;
    again-good) allowed=(rebuilt.assets original.assets); final_asset=rebuilt.assets; final_backup=original.assets ;;
    other-patch-good) allowed=(rebuilt-before.assets original.assets rebuilt.assets original.assets)
                      final_asset=rebuilt.assets; final_backup=original.assets ;;
    update-good | data-update-good | same-size-update-good) allowed=(v11.assets original.assets v11.assets v11.assets rebuilt-v11.assets v11.assets)
                 final_asset=rebuilt-v11.assets; final_backup=v11.assets ;;
    damaged-good) allowed=(rebuilt.assets damaged.assets); final_asset=rebuilt.assets; final_backup=damaged.assets
                  final_rc=1 ;;
    *) echo "no such step-kill case: $which-$kind"; exit 2 ;;
  esac
  local call n kills=0
  if [ "$which" = other-patch ]; then
    rm -rf "$UNPAK" && cp -r unpak-before "$UNPAK"
    reference_rebuild "$dir" rebuilt-before.assets
  fi
  for call in link linkat unlink rename renameat2 openat write copy_file_range ftruncate fsync close; do
    for n in $(seq 1 40); do
      rm -f "$BACKUP" "$RECORD" "${LEFTOVERS[@]}"
      cp original.assets "$ASSET"
      [ "$which" = other-patch ] && rm -rf "$UNPAK" && cp -r unpak-before "$UNPAK"
      if [ "$which" != first ]; then "$OSTRAK" -in "$ASSET" > /dev/null 2>&1 || fail "set-up pack failed"; fi
      [ "$which" = other-patch ] && rm -rf "$UNPAK" && cp -r unpak-now "$UNPAK"
      is_update "$which" && cp v11.assets "$ASSET"
      [ "$which" = damaged ] && cp damaged.assets "$BACKUP"
      # In a subshell, so that the shell's note of the killed job goes nowhere.
      (
        strace -f -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
          "$OSTRAK" -in "$ASSET" < /dev/null
        exit $?
      ) > /dev/null 2>&1
      [ $? -eq 137 ] || break  # the run made fewer such calls
      kills=$((kills + 1))
      state_among "${allowed[@]}" || fail "killed at $call #$n: $(describe_state), which no step may leave"
      pack
      { [ "$rc" -eq "$final_rc" ] && state_is "$final_asset" "$final_backup" && no_leftovers && no_bundle_scratch; } ||
        fail "after a kill at $call #$n the next run gave exit $rc, printed $out, $(describe_state)$(no_leftovers || echo ', a leftover')"
    done
  done
  echo "  $kills kills"
  [ "$kills" -ge "$least" ] || fail "only $kills kills landed"
  cd "$scratch" || exit 2
  end_case
}

# ---- The last steps fail ----

# The system refuses the rebuild's move over the asset file (the third rename
# of a pack that makes a backup: the backup's, the record's, the rebuild's),
# and in one case the removal of a first pack's backup too (strace injects the
# errors). The asset file stays as it was; a first pack's backup goes again,
# or its failed removal is said; after an update the update is asset file and
# backup both. The next run packs as an undisturbed one would.
# $1: case name; $2: "first" or "update"; $3: "" or "unlink" (the backup's removal fails too).
failed_last_step_case() {
  local name=$1 which=$2 also=${3:-}
  begin "the last step fails: $name"
  if ! command -v strace > /dev/null; then skip "needs strace"; return; fi
  local dir
  dir=$(mktemp -d -p "$scratch")
  make_game "$dir" --objects 9 --unpak
  cd "$dir" || return
  reference_rebuild "$dir" rebuilt.assets
  local expected_asset=original.assets expected_backup=original.assets
  if [ "$which" = update ]; then
    make_game "$dir/v11" --objects 9 --variant 1
    cp "$dir/v11/$ASSET" v11.assets
    cp -r "$UNPAK" "$dir/v11/$UNPAK"
    reference_rebuild "$dir/v11" rebuilt.assets
    rm -rf "$dir/v11"
    pack
    cp v11.assets "$ASSET"
    expected_asset=v11.assets expected_backup=v11.assets
  fi
  local injects=(-e inject=rename:error=EACCES:when=3)
  [ "$also" = unlink ] && injects+=(-e inject=unlink:error=EBUSY:when=1)
  strace -f -qq -o /dev/null -e trace=rename,unlink "${injects[@]}" "$OSTRAK" -in "$ASSET" < /dev/null \
    > "$scratch/pack.out" 2> "$scratch/pack.err"
  rc=$?
  err=$(grep -v '^strace' "$scratch/pack.err")
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
  case $err in *"the rebuild could not replace it: Permission denied"*) ;; *) fail "standard error: $err" ;; esac
  same "$ASSET" "$expected_asset" || fail "the asset file is not the file it was"
  no_leftovers || fail "a leftover stayed"
  if [ "$which" = update ]; then
    same "$BACKUP" v11.assets || fail "after the update the backup is not the update"
  elif [ "$also" = unlink ]; then
    same "$BACKUP" original.assets || fail "the backup that could not go is not the original"
    case $err in *"could not be removed after the failed pack: Device or resource busy"*) ;;
      *) fail "the failed removal is not said: $err" ;; esac
  else
    [ -e "$BACKUP" ] && fail "a first pack that failed left its backup"
    [ -e "$RECORD" ] && fail "a first pack that failed left its record"
  fi
  pack
  [ "$rc" -eq 0 ] || fail "the next run failed: $out"
  state_is rebuilt.assets "$expected_backup" || fail "the next run left $(describe_state)"
  cd "$scratch" || exit 2
  end_case
}

# ---- A read-only backup ----

readonly_backup_case() {
  begin "read-only backup"
  local dir
  dir=$(mktemp -d -p "$scratch")
  make_game "$dir" --objects 9 --unpak
  if is_root; then
    if ! command -v setpriv > /dev/null; then skip "running as another user needs setpriv"; return; fi
    chown -R $NOBODY:$NOBODY "$dir"
  fi
  cd "$dir" || return
  AS_NOBODY=1 pack
  [ "$rc" -eq 0 ] || fail "the first pack failed: $out"
  cp "$ASSET" rebuilt.assets
  chmod 444 "$BACKUP"

  # An earlier pack's result stays; the backup is neither opened nor lost.
  AS_NOBODY=1 pack
  [ "$rc" -eq 1 ] && [ "$out" == $'发生错误: resources.assets' ] || fail "exit $rc, printed $out"
  same "$ASSET" rebuilt.assets || fail "the asset file changed although the backup could not be opened"
  same "$BACKUP" original.assets || fail "the read-only backup changed"

  # A read-only backup beside an untouched asset file: nothing changes.
  cp original.assets "$ASSET"
  AS_NOBODY=1 pack
  [ "$rc" -eq 1 ] || fail "exit $rc with a read-only backup"
  same "$ASSET" original.assets || fail "the untouched asset file changed"
  same "$BACKUP" original.assets || fail "the read-only backup changed"
  cd "$scratch" || exit 2
  end_case
}

# ---- A replacement file that exists but cannot be read ----

# $1: case name; $2: how the replacement file of object 0 is made unreadable.
unreadable_replacement_case() {
  local name=$1 how=$2
  begin "replacement file that cannot be read: $name"
  local dir target="Brinefall_Data/resources.assets_unpak/0_text0.xml"
  dir=$(mktemp -d -p "$scratch")
  make_game "$dir" --objects 9 --unpak
  # What the pack must give: the same as with no such file at all.
  mv "$dir/$target" "$dir/moved-away"
  reference_rebuild "$dir" "$dir/rebuilt.assets"
  case $how in
    permissions) mv "$dir/moved-away" "$dir/$target" && chmod 000 "$dir/$target" ;;
    fifo) mkfifo "$dir/$target" ;;
    folder) mkdir "$dir/$target" ;;
    dangling-link) ln -s "$dir/nowhere" "$dir/$target" ;;
  esac
  if is_root; then
    if ! command -v setpriv > /dev/null; then skip "running as another user needs setpriv"; return; fi
    chown -R $NOBODY:$NOBODY "$dir"
  fi
  cd "$dir" || return
  AS_NOBODY=1 pack
  [ "$rc" -eq 124 ] && fail "the pack hung"
  [ "$rc" -eq 0 ] && [ "$out" == $'完成: resources.assets' ] || fail "exit $rc, printed $out"
  same "$ASSET" rebuilt.assets || fail "the object was not copied unchanged as for a missing file"
  same "$BACKUP" original.assets || fail "the backup is not the original"
  cd "$scratch" || exit 2
  end_case
}

# ---- Under Wine: the game holds the asset file open without sharing ----

held_asset_case() {
  begin "asset file held open by another program (Wine)"
  if [ -z "$WINE_BIN" ] || [ ! -f "$WINE_BIN/Ostrak.exe" ] || [ ! -f "$WINE_BIN/hold-file.exe" ]; then
    skip "no Windows build with Ostrak.exe and hold-file.exe"
    return
  fi
  local probe
  probe=$(cd "$scratch" && timeout 120 "$OSTRAK_WINE" "$WINE_BIN/Ostrak.exe" 2>/dev/null | od -An -tx1 | tr -d ' \n')
  if [ "$probe" != "cedeb2cecafd210d0a" ]; then
    skip "Wine cannot run the repacker here (got '${probe}')"
    return
  fi
  local dir
  dir=$(mktemp -d -p "$scratch")
  make_game "$dir" --objects 9 --unpak
  cd "$dir" || return
  local holder_out="$dir/holder.out"
  timeout 300 "$OSTRAK_WINE" "$WINE_BIN/hold-file.exe" 'Brinefall_Data\resources.assets' 120 > "$holder_out" 2>&1 &
  local holder=$!
  for _ in $(seq 600); do grep -q held "$holder_out" 2>/dev/null && break; sleep 0.1; done
  if ! grep -q held "$holder_out"; then
    fail "the holder did not open the file: $(cat "$holder_out")"
  else
    timeout 120 "$OSTRAK_WINE" "$WINE_BIN/Ostrak.exe" -in '.\Brinefall_Data\resources.assets' < /dev/null > wine.out 2> /dev/null
    rc=$?
    out=$(od -An -tx1 wine.out | tr -d ' \n')
    # "发生错误: resources.assets" in code page 936, then CR LF.
    local failed_line="b7a2c9fab4edcef33a20$(printf 'resources.assets' | od -An -tx1 | tr -d ' \n')0d0a"
    [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
    [ "$out" == "$failed_line" ] || fail "printed $out"
    touch "$ASSET.release"
    wait "$holder"
    same "$ASSET" original.assets || fail "the held asset file changed"
    [ -e "$BACKUP" ] && fail "a backup was left while the asset file is the original"
    # Once the game lets go, the same command packs.
    timeout 120 "$OSTRAK_WINE" "$WINE_BIN/Ostrak.exe" -in '.\Brinefall_Data\resources.assets' < /dev/null > wine.out 2> /dev/null
    rc=$?
    [ "$rc" -eq 0 ] || fail "after the holder let go: exit code $rc"
    same "$BACKUP" original.assets || fail "after the holder let go: backup is not the original"
  fi
  kill "$holder" 2>/dev/null
  cd "$scratch" || exit 2
  end_case
}

disk_full_case "first pack, room for half the rebuild" half first
disk_full_case "first pack, little room" little first
disk_full_case "reinstall, larger replacement, no room for the third copy" half second
killed_case
step_kill_case "first pack" good first
step_kill_case "pack from an existing backup" good again
step_kill_case "failed first pack" broken first
step_kill_case "a reinstallation by another patch version" good other-patch
step_kill_case "a game update becomes the backup" good update
step_kill_case "a game update of object data alone becomes the backup" good data-update
step_kill_case "a game update as long as the rebuild becomes the backup" good same-size-update
step_kill_case "a damaged backup: nothing changes" good damaged 6
step_kill_case "a UnityFS bundle, first pack" good first 10 --unityfs
step_kill_case "a UnityFS bundle updated by the game becomes the backup" good update 10 --unityfs
failed_last_step_case "first pack" first
failed_last_step_case "first pack, and the backup cannot go again" first unlink
failed_last_step_case "after a game update" update
readonly_backup_case
unreadable_replacement_case "no read permission" permissions
unreadable_replacement_case "a FIFO" fifo
unreadable_replacement_case "a folder" folder
unreadable_replacement_case "a dangling link" dangling-link
held_asset_case

echo "fault tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] || exit 1
[ "$skipped" -eq 0 ] || exit 77
