#!/usr/bin/env bash
# Runs every test: set-up, both builds, the native tests, the same tests under
# Wine, the sanitizer build, the fuzzer for a bounded time, and the Windows
# programs' own tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
source scripts/wine-env.sh
ensure_wine_build
ensure_wine_prefix
echo "Windows tests run the $OSTRAK_WINE_BUILD build under Wine"

JOBS="${OSTRAK_JOBS:-$(nproc)}"
failed=0
suites_passed=0
suites_failed=0
run() {
  echo "== $*"
  if "$@"; then
    suites_passed=$((suites_passed + 1))
  else
    failed=1
    suites_failed=$((suites_failed + 1))
    echo "!! failed: $*"
  fi
}

run ctest --test-dir build/native --output-on-failure -j "$JOBS"
run ctest --test-dir "build/$OSTRAK_WINE_BUILD" --output-on-failure -j "$JOBS"

cmake --preset native-asan >/dev/null
cmake --build build/native-asan -j "$JOBS"
run ctest --test-dir build/native-asan --output-on-failure -j "$JOBS"

for extra in scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  run bash "$extra"
done

echo "test suites: $suites_passed passed, $suites_failed failed"
if [ "$failed" -ne 0 ]; then
  echo "some tests failed"
  exit 1
fi
echo "all tests passed"
