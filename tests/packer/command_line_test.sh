#!/usr/bin/env bash
# The program as the installer and a translator start it: its exit code, what
# it prints, and standard input through a pipe.
# Usage: command_line_test.sh OSTRAK OSTRAK_FIXTURE
set -u
OSTRAK=$1
FIXTURE=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

MENU=$'资源导入导出工具\r\n------------------\r\n 1. 解包资源\r\n 2. 打包资源\r\n 0. 退出程序\r\n \r\n请选择:'
ASSET=./Brinefall_Data/resources.assets

fresh_game() {
    rm -rf Brinefall_Data && mkdir Brinefall_Data
    "$FIXTURE" "$ASSET" --objects 12 --unpak "$@" || exit 2
    cp "$ASSET" original.assets
}

# run NAME EXPECTED_RC EXPECTED_STDOUT_WITHOUT_PROGRESS [args...] (stdin as given to run)
run() {
    local name=$1 want_rc=$2 want_out=$3
    shift 3
    timeout 20 "$OSTRAK" "$@" > out.bin 2> err.txt
    local rc=$?
    [ "$rc" -eq "$want_rc" ] || fail "$name: exit code $rc, expected $want_rc"
    # Progress texts end with a carriage return and no line feed.
    local got
    got=$(sed -E $'s/更新中\t[ 0-9]{2,3}%\r//g' out.bin; printf x)
    got=${got%x}
    [ "$got" == "$want_out" ] || fail "$name: printed $(od -c out.bin | head -5)"
}

same() { cmp -s "$1" "$2"; }
# Standard error of the last run: one reason per failed file, nothing else.
reasons() { [ "$(cat err.txt)" == "$1" ] || fail "standard error: $(cat err.txt), expected $1"; }

fresh_game
run "no arguments" 0 $'无参数!\n' < /dev/null
run "-in with no file" 0 "" -in < /dev/null
run "-out with no file" 0 "" -out < /dev/null
same "$ASSET" original.assets || fail "a start without files changed the asset file"

# --help prints the usage instead of opening the menu, even with input waiting;
# an unknown option is refused with it, on standard error.
timeout 20 "$OSTRAK" --help < <(printf '2\n') > out.bin 2> err.txt
rc=$?
[ "$rc" -eq 0 ] || fail "--help: exit code $rc"
head -1 out.bin | grep -q '^usage: ostrak -in <asset file>' || fail "--help printed $(head -3 out.bin)"
grep -q -- '--check \[--json\]' out.bin || fail "--help does not name --check"
grep -q '请选择' out.bin && fail "--help opened the menu"
[ -s err.txt ] && fail "--help wrote to standard error: $(cat err.txt)"
timeout 20 "$OSTRAK" --hlep "$ASSET" < <(printf '2\n') > out.bin 2> err.txt
rc=$?
[ "$rc" -eq 2 ] || fail "an unknown option: exit code $rc"
[ -s out.bin ] && fail "an unknown option printed $(head -3 out.bin)"
head -1 err.txt | grep -q '^usage: ostrak' || fail "an unknown option: standard error $(head -3 err.txt)"
same "$ASSET" original.assets || fail "--help or an unknown option changed the asset file"
[ -e "$ASSET"_bak ] && fail "--help or an unknown option made a backup"

# -in must end by itself while standard input stays open and silent.
exec 3< <(exec sleep 30 2>/dev/null)
silent_input=$!
run "-in packs without reading input" 0 $'完成: resources.assets\n' -in "$ASSET" <&3
kill "$silent_input" 2>/dev/null
exec 3<&-
same "$ASSET.bak" original.assets 2>/dev/null && fail "backup named with a dot"
same "$ASSET"_bak original.assets || fail "-in: backup is not the original"
same "$ASSET" original.assets && fail "-in: asset file not rebuilt"
cp "$ASSET" first.assets
run "-in a second time" 0 $'完成: resources.assets\n' -in "$ASSET" < /dev/null
same "$ASSET" first.assets || fail "second -in gave another result"
reasons ""
[ -e "$ASSET"_new ] && fail "-in left its rebuild beside the asset file"

# A game update (one object more) becomes the backup; standard error says so,
# and the result line is the usual one.
"$FIXTURE" update.assets --objects 13 || exit 2
cp update.assets "$ASSET"
run "-in after a game update" 0 $'完成: resources.assets\n' -in "$ASSET" < /dev/null
same "$ASSET"_bak update.assets || fail "the update did not become the backup"
reasons "resources.assets: the asset file $ASSET: its content is not what the last pack wrote: it is a newer original (the game was updated), becomes the backup and is rebuilt from"

# A damaged backup: the pack fails and changes neither file.
cp "$ASSET" updated-rebuilt.assets
printf 'damaged' > "$ASSET"_bak
run "-in with a damaged backup" 1 $'发生错误: resources.assets\n' -in "$ASSET" < /dev/null
same "$ASSET" updated-rebuilt.assets || fail "a failed pack changed the asset file"
reasons "resources.assets: the backup ${ASSET}_bak: nothing can be built from it: file is shorter than its 20-byte header"

# Another process holds the pack's lock on the asset file, as a second pack
# of it does (flock(1) takes the same lock): the pack refuses and changes nothing.
fresh_game
(exec 9<"$ASSET"; flock 9; exec sleep 30) &
holder=$!
for _ in $(seq 50); do flock -n "$ASSET" true || break; sleep 0.1; done
run "-in while another pack runs" 1 $'发生错误: resources.assets\n' -in "$ASSET" < /dev/null
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
same "$ASSET" original.assets || fail "a refused pack changed the asset file"
[ -e "$ASSET"_bak ] && fail "a refused pack made a backup"
reasons "resources.assets: the asset file $ASSET: another pack of it is running; nothing was done: pack again once that one has ended"
run "-in once the other has ended" 0 $'完成: resources.assets\n' -in "$ASSET" < /dev/null

fresh_game
run "menu, end of input" 0 "$MENU" "$ASSET" < /dev/null
run "menu, 0" 0 "$MENU" "$ASSET" < <(printf '0\n')
run "menu, x" 0 "$MENU" "$ASSET" < <(printf 'x\n')
same "$ASSET" original.assets || fail "menu without 2 changed the asset file"
[ -e "$ASSET"_bak ] && fail "menu without 2 made a backup"
run "menu, blanks then 2" 0 "$MENU"$'完成: resources.assets\n' "$ASSET" < <(printf ' \n\n  2\n')
same "$ASSET"_bak original.assets || fail "menu 2: backup is not the original"
same "$ASSET" first.assets || fail "menu 2 rebuilt differently from -in"

fresh_game --broken
run "-in on a broken file" 1 $'发生错误: resources.assets\n' -in "$ASSET" < /dev/null
same "$ASSET" original.assets || fail "broken file not restored"
[ -e "$ASSET"_bak ] && fail "backup left after a failed pack"
reasons "resources.assets: the asset file ${ASSET}: object table does not end before the data area"

rm -rf Brinefall_Data && mkdir Brinefall_Data
run "-in on a missing file" 1 $'发生错误: resources.assets\n' -in "$ASSET" < /dev/null
reasons "resources.assets: the asset file ${ASSET}: it could not be opened: No such file or directory"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all command-line checks passed"
