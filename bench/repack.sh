#!/usr/bin/env bash
# Rebuild benchmark: large asset files with no replacements, rebuilt by
# `ostrak -in`, against `cp` of the same file and a durable copy in the same
# run. The durable copy is what the rebuild promises on top of a copy: copy to
# a file beside the target, `fsync` it, rename it over the old file, `fsync`
# the folder. Each measured on two kinds of disk: the ordinary one (BENCH_DIR)
# and one that flushes at once (a tmpfs, BENCH_FAST_DIR), where the work that
# a slow flush hides costs its full time. Two layouts at the timed size (512
# MiB, 100,000 objects): the table in storage order, and the table out of
# storage order (shuffled); on both disks and in both layouts the median
# rebuild may take at most 1.05 times the durable copy's, and its median
# processor time (user and system) at most 1.10 times the durable copy's.
# Then on the ordinary disk a large size (3 GiB, 100,000 objects); at every
# size the rebuild's peak memory may be at most 64 MiB. At the timed size,
# `ostrak --check` of a small patch (a whole object, a text asset, a shader)
# may take at most the time of one `cat` of the file. Then, on the ordinary
# disk, a file of format 22 (engine 2021.3: 64-bit offsets, no type trees) of
# the timed size, judged by the same goals. Last, a file whose text
# asset takes up 900 MiB, replaced by a text of 5 bytes: the rebuild's peak
# memory may be at most 64 MiB there too.
# Prints the median times, their ratios and the peak memory, each goal with
# "met" or "MISSED".
#
# Settings (environment): BENCH_SIZE_MIB (512), BENCH_OBJECTS (100000),
# BENCH_RUNS (9: single runs here vary by 10%; the time goal is judged on 5 or more); BENCH_LARGE_MIB (3072;
# 0 leaves the large size out), BENCH_LARGE_OBJECTS (100000), BENCH_LARGE_RUNS
# (1); BENCH_SHUFFLED_MIB (512; 0 leaves it out), BENCH_SHUFFLED_OBJECTS (100000);
# BENCH_FORMAT22_MIB (512; 0 leaves it out); BENCH_TEXT_MIB (900; 0 leaves it out); BENCH_DIR (the ordinary disk; $TMPDIR or /tmp),
# BENCH_FAST_DIR (the disk that flushes at once; /dev/shm where that is a tmpfs;
# "none" leaves it out), OSTRAK_BIN (folder of
# ostrak and ostrak-bench-assets; build/native/bin, built here).
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE_MIB="${BENCH_SIZE_MIB:-512}"
OBJECTS="${BENCH_OBJECTS:-100000}"
RUNS="${BENCH_RUNS:-9}"
LARGE_MIB="${BENCH_LARGE_MIB:-3072}"
LARGE_OBJECTS="${BENCH_LARGE_OBJECTS:-100000}"
LARGE_RUNS="${BENCH_LARGE_RUNS:-1}"
SHUFFLED_MIB="${BENCH_SHUFFLED_MIB:-512}"
SHUFFLED_OBJECTS="${BENCH_SHUFFLED_OBJECTS:-100000}"
TEXT_MIB="${BENCH_TEXT_MIB:-900}"
FORMAT22_MIB="${BENCH_FORMAT22_MIB:-512}"
ORDINARY_DIR="${BENCH_DIR:-${TMPDIR:-/tmp}}"
FAST_DIR="${BENCH_FAST_DIR:-}"
if [ -z "$FAST_DIR" ]; then
  FAST_DIR=none
  [ "$(stat -f -c %T /dev/shm 2>/dev/null)" != tmpfs ] || FAST_DIR=/dev/shm
fi
PARENT="$ORDINARY_DIR"  # the disk that bench_size measures on
RATIO_GOAL=1.05
CPU_RATIO_GOAL=1.10
CHECK_RATIO_GOAL=1.00
MEMORY_GOAL_MIB=64
FEWEST_TIMED_RUNS=5
source "$(dirname "$0")/lib.sh"
native_programs ostrak ostrak-bench-assets ostrak-bench-check

work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
all_identical=yes

# One timed run each of the durable copy and the rebuild, added to the
# caller's lists.
time_durable_copy() {  # from to
  sync
  run=$(timed_run_cpu sh -c 'cp "$1" "$2.new" && sync "$2.new" && mv -f "$2.new" "$2" && sync "$(dirname "$2")"' \
    sh "$1" "$2")
  durable_times+=("${run%% *}")
  run=${run#* }
  durable_cpu+=("${run% *}")
}
time_rebuild() {  # assets
  sync
  run=$(timed_run_cpu "$OSTRAK_BIN/ostrak" -in "$1")
  ostrak_times+=("${run%% *}")
  run=${run#* }
  ostrak_cpu+=("${run% *}")
  ostrak_rss+=("${run#* }")
}

# One size: generates the file, runs cp, cat and ostrak interleaved, prints
# the figures. $4 is "timed" when the ratio goal is judged at this size,
# "shuffled" for a table out of storage order, judged by the same goals,
# "format22" for a file of format 22, judged as the timed one.
bench_size() {  # size_mib objects runs timed|reference|shuffled
  local size_mib=$1 objects=$2 runs=$3 judged=$4
  # The source, its backup, the copy and the durable copy's new file: four
  # files of the size, plus slack.
  need_space "$PARENT" $((size_mib * 4 + 64))
  work=$(mktemp -d "$PARENT/ostrak-bench.XXXXXX")
  local assets="$work/resources.assets" copy="$work/copy.assets" size
  local layout=()
  [ "$judged" != shuffled ] || layout=(shuffled)
  [ "$judged" != format22 ] || layout=(format22)
  "$OSTRAK_BIN/ostrak-bench-assets" "$assets" "$objects" "$size_mib" "${layout[@]}" >/dev/null
  size=$(stat -c %s "$assets")

  # First runs, untimed: the ostrak run turns the file into its backup, and both
  # destinations exist from then on, so every timed run truncates and rewrites one.
  # Its peak memory counts: the first pack makes the backup as well.
  cp "$assets" "$copy"
  local run cp_times=() cat_times=() durable_times=() ostrak_times=() ostrak_rss=() durable_cpu=() ostrak_cpu=()
  run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$assets")
  ostrak_rss+=("${run#* }")
  [ "$judged" != shuffled ] || cp "$assets" "$work/first.assets"

  # Interleaved, so that all see the same state of the page cache. Each timed
  # run starts once the writes before it are on disk (sync, untimed): each
  # destination truncates a file written a moment before, and truncating waits
  # for that file's writeback, which would charge one command for another's.
  # cat copies through user space; cp copies inside the kernel.
  # The durable copy and the rebuild each write a new file of the size beside
  # the old one: on a virtual machine that hands freed memory back to its
  # host, whichever of the two comes at a given place in the loop may draw
  # pages the host must supply again, at several times the cost. So the two
  # take turns at coming first.
  local turn
  for turn in $(seq "$runs"); do
    sync
    run=$(timed_run_rss cp "$assets"_bak "$copy")
    cp_times+=("${run% *}")
    sync
    run=$(timed_run_rss sh -c 'cat "$1" > "$2"' sh "$assets"_bak "$copy")
    cat_times+=("${run% *}")
    if [ $((turn % 2)) = 1 ]; then
      time_durable_copy "$assets"_bak "$copy"
      time_rebuild "$assets"
    else
      time_rebuild "$assets"
      time_durable_copy "$assets"_bak "$copy"
    fi
  done

  # A shuffled table's rebuild lays the objects out in table order: it must
  # equal the first pack's, not the backup.
  local identical=no reference="$assets"_bak
  [ "$judged" != shuffled ] || reference="$work/first.assets"
  cmp -s "$assets" "$reference" && identical=yes
  [ "$identical" = yes ] || all_identical=no

  local cp_median cat_median durable_median ostrak_median ratio cat_ratio durable_ratio peak_mib cpu_ratio
  cp_median=$(median "${cp_times[@]}")
  cat_median=$(median "${cat_times[@]}")
  durable_median=$(median "${durable_times[@]}")
  ostrak_median=$(median "${ostrak_times[@]}")
  ratio=$(awk -v a="$ostrak_median" -v b="$cp_median" 'BEGIN { printf "%.2f", a / b }')
  durable_ratio=$(awk -v a="$ostrak_median" -v b="$durable_median" 'BEGIN { printf "%.2f", a / b }')
  cat_ratio=$(awk -v a="$ostrak_median" -v b="$cat_median" 'BEGIN { printf "%.2f", a / b }')
  peak_mib=$(awk -v k="$(max "${ostrak_rss[@]}")" 'BEGIN { printf "%.1f", k / 1024 }')
  cpu_ratio=$(awk -v a="$(median "${ostrak_cpu[@]}")" -v b="$(median "${durable_cpu[@]}")" \
    'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')

  local order="in storage order"
  [ "$judged" != shuffled ] || order="its table out of storage order"
  [ "$judged" != format22 ] || order="in storage order, format 22"
  echo "== file: $size bytes ($size_mib MiB), $objects objects $order, no replacements; $runs timed runs each; in $PARENT ($(stat -f -c %T "$PARENT"))"
  echo "cp            median $(fmt_s "$cp_median") s   runs: $(fmt_list "${cp_times[@]}")"
  echo "cat >         median $(fmt_s "$cat_median") s   runs: $(fmt_list "${cat_times[@]}")"
  echo "durable copy  median $(fmt_s "$durable_median") s   runs: $(fmt_list "${durable_times[@]}")   (cp, fsync, rename, fsync of the folder)"
  echo "ostrak -in    median $(fmt_s "$ostrak_median") s   runs: $(fmt_list "${ostrak_times[@]}")"
  echo "fastest runs: ostrak $(fmt_s "$(min "${ostrak_times[@]}")") s, durable copy $(fmt_s "$(min "${durable_times[@]}")") s (for reference)"
  if [ "$judged" != timed ] && [ "$judged" != shuffled ] && [ "$judged" != format22 ]; then
    echo "ratio ostrak/cp: $ratio, ostrak/durable copy: $durable_ratio (for reference; the time goal is judged at $SIZE_MIB MiB)"
  elif [ "$runs" -lt "$FEWEST_TIMED_RUNS" ]; then
    echo "ratio ostrak/cp: $ratio (for reference)"
    echo "ratio ostrak/durable copy: $durable_ratio (goal <= $RATIO_GOAL: not judged on fewer than $FEWEST_TIMED_RUNS runs)"
  else
    echo "ratio ostrak/cp: $ratio (for reference)"
    echo "ratio ostrak/durable copy: $durable_ratio (goal <= $RATIO_GOAL: $(verdict "$durable_ratio <= $RATIO_GOAL"))"
  fi
  if [ "$judged" = timed ] || [ "$judged" = shuffled ] || [ "$judged" = format22 ]; then
    local cpu_verdict="not judged on fewer than $FEWEST_TIMED_RUNS runs"
    [ "$runs" -lt "$FEWEST_TIMED_RUNS" ] || cpu_verdict=$(verdict "$cpu_ratio <= $CPU_RATIO_GOAL")
    echo "processor time: ostrak median $(median "${ostrak_cpu[@]}") s, durable copy $(median "${durable_cpu[@]}") s: ratio $cpu_ratio (goal <= $CPU_RATIO_GOAL: $cpu_verdict)"
  fi
  echo "ratio ostrak/cat: $cat_ratio (for reference: a copy through user space)"
  echo "ostrak peak resident memory: $peak_mib MiB, first pack included (goal <= $MEMORY_GOAL_MIB MiB: $(verdict "$peak_mib <= $MEMORY_GOAL_MIB"))"
  if [ "$judged" = shuffled ]; then
    echo "every rebuild byte-identical to the first: $identical"
  else
    echo "rebuilt file byte-identical to its backup: $identical"
  fi
  [ "$judged" != timed ] || bench_record_check "$assets" "$runs"
  [ "$judged" != timed ] || bench_check "$assets" "$runs"
  rm -rf "$work"
  work=""
}

# The check a pack makes where the asset file has a recorded rebuild's size
# but not its stamp (a new modification time, a file system without stamps):
# the asset file read whole for its CRC-32C, during the rebuild's flush. The
# runs above know their rebuild by its stamp and make no such read.
bench_record_check() {  # assets runs
  local assets=$1 runs=$2 times=() line=""
  for _ in $(seq "$runs"); do
    sync
    line=$("$OSTRAK_BIN/ostrak-bench-check" "$assets")
    times+=("${line%% *}")
  done
  echo "record check  median $(fmt_s "$(median "${times[@]}")") s   runs: $(fmt_list "${times[@]}")   (CRC-32C by the ${line##* })"
}

# The check of a patch that applies, against cat of the backup it reads; the
# bench file's objects cycle through classes 1, 4, 21, 28, 48, 49, ... and the
# named ones are called bench_<index>.
bench_check() {  # assets runs
  local assets=$1 runs=$2 run cat_times=() check_times=() check_rss=()
  mkdir -p "$assets"_unpak
  head -c 4000 /dev/urandom > "$assets"_unpak/2_type_21
  printf 'ID;EN\r\n1;check\r\n' > "$assets"_unpak/5_bench_5.xml
  printf 'Shader "check" {}' > "$assets"_unpak/4_bench_4.code
  for _ in $(seq "$runs"); do
    sync
    run=$(timed_run_rss sh -c 'cat "$1" > /dev/null' sh "$assets"_bak)
    cat_times+=("${run% *}")
    sync
    run=$(timed_run_rss "$OSTRAK_BIN/ostrak" --check "$assets")
    check_times+=("${run% *}")
    check_rss+=("${run#* }")
  done
  local cat_median check_median ratio
  cat_median=$(median "${cat_times[@]}")
  check_median=$(median "${check_times[@]}")
  ratio=$(awk -v a="$check_median" -v b="$cat_median" 'BEGIN { printf "%.2f", a / b }')
  echo "cat           median $(fmt_s "$cat_median") s   runs: $(fmt_list "${cat_times[@]}")"
  echo "ostrak --check median $(fmt_s "$check_median") s   runs: $(fmt_list "${check_times[@]}")   (3 replacement files)"
  echo "ratio check/cat: $ratio (goal <= $CHECK_RATIO_GOAL: $(verdict "$ratio <= $CHECK_RATIO_GOAL")); check peak memory $(awk -v k="$(max "${check_rss[@]}")" 'BEGIN { printf "%.1f", k / 1024 }') MiB"
}

# One text asset that takes up the file, replaced by a short text: the rule
# reads the stored object's lengths and copies the fields after the text, so
# memory does not grow with the stored text.
bench_big_text() {  # size_mib runs
  local size_mib=$1 runs=$2 run times=() rss=()
  need_space "$PARENT" $((size_mib * 3 + 64))
  work=$(mktemp -d "$PARENT/ostrak-bench.XXXXXX")
  local assets="$work/resources.assets"
  "$OSTRAK_BIN/ostrak-bench-assets" "$assets" 1000 "$size_mib" text >/dev/null
  mkdir -p "$assets"_unpak
  printf 'short' > "$assets"_unpak/5_bench_5.xml
  for _ in $(seq "$runs"); do
    sync
    run=$(timed_run_rss "$OSTRAK_BIN/ostrak" -in "$assets")
    times+=("${run% *}")
    rss+=("${run#* }")
  done
  local before after peak_mib
  before=$(stat -c %s "$assets"_bak)
  after=$(stat -c %s "$assets")
  peak_mib=$(awk -v k="$(max "${rss[@]}")" 'BEGIN { printf "%.1f", k / 1024 }')
  echo "== file: $before bytes ($size_mib MiB), a text asset of nearly all of it replaced by 5 bytes; $runs runs, the first making the backup"
  echo "ostrak -in    median $(fmt_s "$(median "${times[@]}")") s   runs: $(fmt_list "${times[@]}")"
  echo "rebuilt file: $after bytes"
  echo "ostrak peak resident memory: $peak_mib MiB (goal <= $MEMORY_GOAL_MIB MiB: $(verdict "$peak_mib <= $MEMORY_GOAL_MIB"))"
  [ "$after" -lt $((1 << 20)) ] || all_identical=no
  rm -rf "$work"
  work=""
}

echo "rebuild benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)"
echo "load average at start: $(load_average)"
for PARENT in "$ORDINARY_DIR" $([ "$FAST_DIR" = none ] || echo "$FAST_DIR"); do
  bench_size "$SIZE_MIB" "$OBJECTS" "$RUNS" timed
  [ "$SHUFFLED_MIB" -eq 0 ] || bench_size "$SHUFFLED_MIB" "$SHUFFLED_OBJECTS" "$RUNS" shuffled
done
PARENT="$ORDINARY_DIR"
[ "$LARGE_MIB" -eq 0 ] || bench_size "$LARGE_MIB" "$LARGE_OBJECTS" "$LARGE_RUNS" reference
[ "$FORMAT22_MIB" -eq 0 ] || bench_size "$FORMAT22_MIB" "$OBJECTS" "$RUNS" format22
[ "$TEXT_MIB" -eq 0 ] || bench_big_text "$TEXT_MIB" 3
echo "load average at end: $(load_average)"
[ "$all_identical" = yes ]
