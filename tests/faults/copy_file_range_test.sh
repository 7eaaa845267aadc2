#!/usr/bin/env bash
# The rebuild copies runs of unchanged objects with copy_file_range. Where the
# system refuses that call (another file system, no support, an old kernel, a
# file it will not take), copies less than asked, or is interrupted, the
# rebuilt file must still come out byte for byte as without it.
# Usage: copy_file_range_test.sh OSTRAK OSTRAK_FIXTURE SHIM_LIBRARY
set -u
OSTRAK=$(readlink -f "$1")
FIXTURE=$(readlink -f "$2")
SHIM=$(readlink -f "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

ASSET=./Brinefall_Data/resources.assets
# Objects of 3 MB, larger than the rebuild's window, with every third one
# replaced: the runs between them go through the span copier.
fresh_game() {
    rm -rf Brinefall_Data && mkdir Brinefall_Data
    "$FIXTURE" "$ASSET" --objects 9 --object-size 3000000 --unpak || exit 2
}

fresh_game
"$OSTRAK" -in "$ASSET" > /dev/null 2> err.txt || { cat err.txt; echo "FAIL: the pack without the shim"; exit 1; }
cp "$ASSET" expected.assets

for mode in EXDEV EOPNOTSUPP ENOSYS EINVAL short EINTR partway; do
    fresh_game
    rm -f calls.log
    # A sanitized build wants its runtime first; the shim goes before it here.
    ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}" OSTRAK_CFR_MODE=$mode OSTRAK_CFR_LOG=$PWD/calls.log \
        LD_PRELOAD="$SHIM" "$OSTRAK" -in "$ASSET" > out.bin 2> err.txt
    rc=$?
    [ "$rc" -eq 0 ] || fail "$mode: exit code $rc: $(cat err.txt)"
    [ -s calls.log ] || fail "$mode: copy_file_range was never called"
    cmp -s "$ASSET" expected.assets || fail "$mode: the rebuilt file differs from the one copied by the system"
    [ "$failures" -eq 0 ] && echo "ok: $mode ($(stat -c %s calls.log) calls)"
done

[ "$failures" -eq 0 ] || exit 1
echo "copy_file_range: every refusal gives the same file"
