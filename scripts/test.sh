#!/usr/bin/env bash
# Runs every test: set-up, both builds, the native tests, the same tests on the
# shipped 32-bit programs under Wine, the sanitizer build, the fuzzers for a
# bounded time, and the script-driven suites (scripts/test.d).
#
# A suite that exits with 77 could not run here (Wine cannot start a program,
# say) and is counted as skipped. Under CI (CI=true) such a suite fails the
# run: what cannot be tested there has not been tested. A suite that exits
# with 78 found too little disk room for its files: skipped, under CI too.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
bash scripts/setup.sh
bash scripts/build.sh --tests
source scripts/wine-env.sh
ensure_wine_prefix
echo "Windows tests run the 32-bit programs of build/win32 under Wine"

JOBS="${OSTRAK_JOBS:-$(nproc)}"
passed=0
failed=0
skipped=0
run() {
  echo "== $*"
  local code=0 began=$SECONDS
  "$@" || code=$?
  if [ "$code" -eq 0 ]; then
    passed=$((passed + 1))
  elif [ "$code" -eq "$OSTRAK_NO_ROOM_EXIT" ]; then
    skipped=$((skipped + 1))
    echo "-- skipped for lack of disk room: $*"
  elif [ "$code" -eq "$OSTRAK_SKIP_EXIT" ] && [ "${CI:-}" != true ]; then
    skipped=$((skipped + 1))
    echo "-- skipped: $*"
  else
    failed=$((failed + 1))
    [ "$code" -eq "$OSTRAK_SKIP_EXIT" ] && echo "!! skipped under CI, which counts as a failure: $*"
    echo "!! failed: $*"
  fi
  echo "   ($((SECONDS - began)) s)"
}

run ctest --test-dir build/native --output-on-failure -j "$JOBS"
start_wine_server
run ctest --test-dir build/win32 --output-on-failure -j "$JOBS"

cmake --preset native-asan >/dev/null
cmake --build build/native-asan -j "$JOBS"
run ctest --test-dir build/native-asan --output-on-failure -j "$JOBS"

for extra in scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  run bash "$extra"
done
stop_wine_server

echo "test command took $((SECONDS - started)) s"
echo "suites: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
