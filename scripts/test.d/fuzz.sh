#!/usr/bin/env bash
# Builds the repacker's fuzz target with clang-14 and libFuzzer in build/fuzz,
# apart from the main presets, and runs it for a bounded time; any finding
# (a sanitizer report, a broken promise of the pack, a timeout, a leak) fails.
#   OSTRAK_FUZZ_SECONDS   how long to fuzz (default 60)
# The corpus grows in build/fuzz/corpus from run to run; findings are written
# to build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${OSTRAK_FUZZ_SECONDS:-60}"
build=build/fuzz

CC=clang-14 CXX=clang++-14 cmake -S tests/fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ostrak-fuzz ostrak-fuzz-seeds

rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/corpus" "$build/findings"
"$build/bin/ostrak-fuzz-seeds" "$build/seeds"

echo "fuzzing the pack for ${seconds}s"
# Standard output and error of the pack itself are closed (-close_fd_mask=3);
# libFuzzer and the sanitizers still report on their own descriptor.
"$build/bin/ostrak-fuzz" "$build/corpus" "$build/seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/findings/"
echo "fuzzing found nothing"
