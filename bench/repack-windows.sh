#!/usr/bin/env bash
# The rebuild benchmark for the Windows build: the shipped 32-bit Ostrak.exe
# rebuilds a large asset file with no replacements under Wine, against the
# durable copy by the Windows calls under the same Wine (CopyFile to a file
# beside the target, FlushFileBuffers, MoveFileEx over the target with
# write-through: ostrak-bench-durable-copy.exe). Each run is a whole Wine
# process, its start-up included. As on Windows, the session is up all along:
# the Wine server and one program that waits (Ostrak.exe at its menu, which
# keeps Wine's desktop process), so that no run pays for starting or ending
# Wine's own processes, which took from 0.3 to 5 s a run and landed on
# whichever program ran next. The median rebuild may take at most 1.10 times
# the durable copy's. Each program's start-up is timed too (a run that does
# nothing: Ostrak.exe without arguments, the copy program without its files),
# and the ratio is also given without it: a program that loads user32 or
# comdlg32 at its start pays under Wine for much of Wine's user interface,
# which Windows does in milliseconds (Ostrak.exe loads neither any more).
#
# Settings (environment): BENCH_SIZE_MIB (512), BENCH_OBJECTS (100000),
# BENCH_RUNS (9), BENCH_DIR (where the files go; $TMPDIR or /tmp), OSTRAK_EXE
# (the Ostrak.exe to time; the one built here), OSTRAK_BIN (folder of the
# native ostrak-bench-assets; build/native/bin, built here). Builds the
# Windows programs first.
set -euo pipefail
cd "$(dirname "$0")/.."

SIZE_MIB="${BENCH_SIZE_MIB:-512}"
OBJECTS="${BENCH_OBJECTS:-100000}"
RUNS="${BENCH_RUNS:-9}"
PARENT="${BENCH_DIR:-${TMPDIR:-/tmp}}"
RATIO_GOAL=1.10
source "$(dirname "$0")/lib.sh"
native_programs ostrak-bench-assets
cmake --build build/win32 --target ostrak ostrak-bench-durable-copy >/dev/null
source scripts/wine-env.sh
OSTRAK_EXE=$(readlink -f "${OSTRAK_EXE:-$OSTRAK_WINE_BIN/Ostrak.exe}")
require_win32_programs "$OSTRAK_EXE" "$OSTRAK_WINE_BIN/ostrak-bench-durable-copy.exe"
start_wine_server
# Its menu waits on standard input, the coprocess's pipe, until it closes.
coproc KEEPER { "$OSTRAK_WINE" "$OSTRAK_EXE" menu >/dev/null 2>&1; }
end_session() {
  exec {KEEPER[1]}>&-
  wait "$KEEPER_PID" 2>/dev/null || true
}

need_space "$PARENT" $((SIZE_MIB * 4 + 64))
work=$(mktemp -d "$PARENT/ostrak-bench-windows.XXXXXX")
trap 'end_session; rm -rf "$work"' EXIT
cd "$work"
"$OSTRAK_BIN/ostrak-bench-assets" resources.assets "$OBJECTS" "$SIZE_MIB" >/dev/null

echo "Windows rebuild benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr), $("$OSTRAK_WINE" --version 2>/dev/null || echo 'wine')"
echo "load average at start: $(load_average)"
# The first pack makes the backup and the record; both destinations exist
# from then on, so every timed run replaces a file.
timed_run_rss "$OSTRAK_WINE" "$OSTRAK_EXE" -in resources.assets >/dev/null
cp resources.assets_bak copy.assets
# Seconds of one run whose exit code does not matter: a start-up alone.
timed_start() {
  local start end
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || true
  end=$(now_ns)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
ostrak_times=() copy_times=() ostrak_starts=() copy_starts=()
for _ in $(seq "$RUNS"); do
  sync
  run=$(timed_run_rss "$OSTRAK_WINE" "$OSTRAK_WINE_BIN/ostrak-bench-durable-copy.exe" resources.assets_bak copy.assets)
  copy_times+=("${run% *}")
  sync
  run=$(timed_run_rss "$OSTRAK_WINE" "$OSTRAK_EXE" -in resources.assets)
  ostrak_times+=("${run% *}")
done
# Apart from the timed runs: Wine's desktop process outlives a program that
# loaded it by a second or so, and a run started meanwhile starts faster.
for _ in $(seq "$RUNS"); do
  copy_starts+=("$(timed_start "$OSTRAK_WINE" "$OSTRAK_WINE_BIN/ostrak-bench-durable-copy.exe")")
  ostrak_starts+=("$(timed_start "$OSTRAK_WINE" "$OSTRAK_EXE")")
done
identical=no
cmp -s resources.assets resources.assets_bak && identical=yes
copy_median=$(median "${copy_times[@]}")
ostrak_median=$(median "${ostrak_times[@]}")
ratio=$(awk -v a="$ostrak_median" -v b="$copy_median" 'BEGIN { printf "%.2f", a / b }')
copy_start=$(median "${copy_starts[@]}")
ostrak_start=$(median "${ostrak_starts[@]}")
work_ratio=$(awk -v a="$ostrak_median" -v b="$copy_median" -v sa="$ostrak_start" -v sb="$copy_start" \
  'BEGIN { printf "%.2f", (a - sa) / (b - sb) }')
echo "== file: $(stat -c %s resources.assets_bak) bytes ($SIZE_MIB MiB), $OBJECTS objects in storage order, no replacements; $RUNS timed runs each"
echo "durable copy (Windows calls)  median $(fmt_s "$copy_median") s   runs: $(fmt_list "${copy_times[@]}")"
echo "Ostrak.exe -in                median $(fmt_s "$ostrak_median") s   runs: $(fmt_list "${ostrak_times[@]}")"
echo "start-up alone: durable copy program median $(fmt_s "$copy_start") s, Ostrak.exe median $(fmt_s "$ostrak_start") s"
echo "ratio Ostrak.exe/durable copy: $ratio (goal <= $RATIO_GOAL: $(verdict "$ratio <= $RATIO_GOAL"))"
echo "ratio without each program's start-up: $work_ratio (goal <= $RATIO_GOAL: $(verdict "$work_ratio <= $RATIO_GOAL"))"
echo "rebuilt file byte-identical to its backup: $identical"
echo "load average at end: $(load_average)"
[ "$identical" = yes ]
