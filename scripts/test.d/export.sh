#!/usr/bin/env bash
# Builds the exporter's fuzz target with clang-14 and libFuzzer in build/fuzz
# (beside the repacker's) and runs it for a bounded time; any finding (a
# sanitizer report, a broken promise of the export or of its round trip
# through the repacker, a timeout, a leak) fails.
#   OSTRAK_FUZZ_SECONDS   how long to fuzz (default 60)
# The corpus grows in build/fuzz/export-corpus; findings go to build/fuzz/export-findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${OSTRAK_FUZZ_SECONDS:-60}"
build=build/fuzz

CC=clang-14 CXX=clang++-14 cmake -S tests/fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ostrak-fuzz-export ostrak-fuzz-seeds

rm -rf "$build/export-seeds"
mkdir -p "$build/export-seeds" "$build/export-corpus" "$build/export-findings"
"$build/bin/ostrak-fuzz-seeds" "$build/export-seeds"

echo "fuzzing the export for ${seconds}s"
# The repacker's own output is closed (-close_fd_mask=3); libFuzzer and the
# sanitizers still report on their own descriptor.
"$build/bin/ostrak-fuzz-export" "$build/export-corpus" "$build/export-seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/export-findings/"
echo "fuzzing the export found nothing"
