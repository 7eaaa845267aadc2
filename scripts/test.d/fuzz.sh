#!/usr/bin/env bash
# Builds the fuzz targets with clang-14 and libFuzzer in build/fuzz, apart from
# the main presets, and runs each for a bounded time; any finding (a sanitizer
# report, a broken promise of the pack or the export, a timeout, a leak) fails.
#   ostrak-fuzz          the whole pack over arbitrary asset and replacement files,
#                        on real files (the backup's rename, the restore)
#   ostrak-fuzz-memory   the rebuild over the same inputs on an in-memory file
#                        system, thousands of runs a second
#   ostrak-fuzz-export   export, then pack what was written: the objects called
#                        exact come back byte for byte
#   ostrak-fuzz-check    the check over the same inputs: it writes nothing and
#                        gives every replacement file one finding
#   ostrak-fuzz-bundle   the bundle container's reader over arbitrary bytes, for
#                        half the time: it refuses with a reason or gives a body
#                        and a directory that agree with the header
#   ostrak-fuzz-po       the PO reader over arbitrary text, for half the time: it
#                        refuses at a line, or its entries written again, and
#                        decorated as editors leave them, read back the same
#   ostrak-fuzz-description  the patch.ini reader, for half the time: its plain
#                        form reads back the same and stays fixed, and every
#                        name the payload derives from it can be extracted
#   ostrak-fuzz-strings  the strings of an asset file's objects, by type tree or
#                        scan: inside the object, the same texts give the same
#                        bytes, other texts change only the strings and read again
#   OSTRAK_FUZZ_SECONDS  how long to fuzz each target (default 40)
# The corpora grow in build/fuzz/<target>/corpus from run to run; findings are
# written to build/fuzz/<target>/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${OSTRAK_FUZZ_SECONDS:-40}"
build=build/fuzz

CC=clang-14 CXX=clang++-14 cmake -S tests/fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ostrak-fuzz ostrak-fuzz-memory ostrak-fuzz-export ostrak-fuzz-check ostrak-fuzz-seeds \
  ostrak-fuzz-bundle ostrak-fuzz-bundle-seeds ostrak-fuzz-po ostrak-fuzz-description ostrak-fuzz-strings \
  ostrak-fuzz-reader-seeds

rm -rf "$build/seeds"
mkdir -p "$build/seeds"
"$build/bin/ostrak-fuzz-seeds" "$build/seeds"
rm -rf "$build/bundle-seeds"
mkdir -p "$build/bundle-seeds"
"$build/bin/ostrak-fuzz-bundle-seeds" "$build/bundle-seeds"
# The readers' seeds: the tests' texts and files, and the guides' examples
# (the patch.ini of the walkthrough, the PO entry of the strings guide).
rm -rf "$build/reader-seeds"
"$build/bin/ostrak-fuzz-reader-seeds" "$build/reader-seeds"
awk '/<<.INI.$/ { take = 1; next } /^INI$/ { take = 0 } take' docs/translators.md > "$build/reader-seeds/description/walkthrough.ini"
awk '/^```/ { if (block ~ /msgid/) print block; block = ""; inside = !inside; next } inside { block = block $0 "\n" }' \
  docs/strings.md > "$build/reader-seeds/po/strings-guide.po"

fuzz() {  # target [seeds] [seconds]
  local target=$1 folder=$build/$1 seeds=${2:-$build/seeds} time=${3:-$seconds}
  mkdir -p "$folder/corpus" "$folder/findings"
  echo "fuzzing with $target for ${time}s"
  # The programs' own output is closed (-close_fd_mask=3); libFuzzer and the
  # sanitizers still report on their own descriptor.
  "$build/bin/$target" "$folder/corpus" "$seeds" \
    -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$folder/findings/"
  echo "$target found nothing"
}

fuzz ostrak-fuzz
fuzz ostrak-fuzz-memory
fuzz ostrak-fuzz-export
fuzz ostrak-fuzz-check
fuzz ostrak-fuzz-bundle "$build/bundle-seeds" $(( (seconds + 1) / 2 ))
fuzz ostrak-fuzz-po "$build/reader-seeds/po" $(( (seconds + 1) / 2 ))
fuzz ostrak-fuzz-description "$build/reader-seeds/description" $(( (seconds + 1) / 2 ))
fuzz ostrak-fuzz-strings "$build/reader-seeds/strings"
