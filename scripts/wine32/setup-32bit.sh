# Sourced by scripts/setup.sh: makes 32-bit x86 Linux programs, Wine's 32-bit
# loader among them, run on this machine.
#
# Where the kernel executes 32-bit code itself nothing is done. Where it does
# not (some paravirtualised guests), qemu's user-mode emulator from Debian's
# bookworm-backports is registered for 32-bit ELF programs through binfmt_misc,
# and a small library of ours, preloaded into the emulated processes, gives
# Wine the trap numbers of fault signals that qemu leaves out (trapno.c).
# Bookworm's own qemu 7.2 is not usable: it treats MAP_FIXED_NOREPLACE as a
# hint, and Wine's reservation of its address space then crawls for minutes.
#
# Expects as_root and DEPS_DIR from setup.sh. Safe to run again.

WINE32_DIR="$DEPS_DIR/wine32"
# ld.so replaces $LIB by lib/i386-linux-gnu in 32-bit processes and by
# lib/x86_64-linux-gnu in 64-bit ones, which load an empty twin.
TRAPNO_LIBRARY="$WINE32_DIR/\$LIB/libostrak-trapno.so"
BINFMT=/proc/sys/fs/binfmt_misc
QEMU_ENTRY=qemu-i386

mount_binfmt_misc() {
  [ -e "$BINFMT/register" ] && return 0
  as_root mount -t binfmt_misc binfmt_misc "$BINFMT"
}

qemu_registered() {
  [ -e "$BINFMT/$QEMU_ENTRY" ] && grep -qx enabled "$BINFMT/$QEMU_ENTRY"
}

# Asked before anything is registered: once qemu is registered it runs every
# 32-bit program, natively capable kernel or not.
kernel_runs_32bit_code() {
  local probe=$WINE32_DIR/probe32
  mkdir -p "$WINE32_DIR"
  # A static program of two instructions: exit(0) through int 0x80.
  printf '.globl _start\n_start: movl $1, %%eax\nxorl %%ebx, %%ebx\nint $0x80\n' > "$probe.s"
  as --32 -o "$probe.o" "$probe.s" && ld -m elf_i386 -o "$probe" "$probe.o" || return 1
  "$probe" 2>/dev/null
}

mirror_of_debian() {
  local uri
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
  [ -z "$uri" ] && uri=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  echo "${uri:-http://deb.debian.org/debian}"
}

install_backports_qemu() {
  local list=/etc/apt/sources.list.d/bookworm-backports.sources
  if [ ! -f "$list" ]; then
    as_root sh -c "printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' '$(mirror_of_debian)' > $list"
    as_root apt-get update -q
  fi
  if [ ! -x /usr/bin/qemu-i386 ] || ! /usr/bin/qemu-i386 --version | grep -qE 'version ([89]|[1-9][0-9])\.'; then
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends \
      -t bookworm-backports qemu-user
  fi
}

# The same magic and mask as Debian's qemu-user-binfmt; F opens the emulator
# once at registration, so it is found from any mount namespace.
register_qemu() {
  qemu_registered && return 0
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  [ -e "$BINFMT/$QEMU_ENTRY" ] && as_root sh -c "echo -1 > $BINFMT/$QEMU_ENTRY"
  as_root sh -c "printf '%s\n' ':$QEMU_ENTRY:M::$magic:$mask:/usr/bin/qemu-i386:F' > $BINFMT/register"
}

build_trapno_library() {
  local src
  src="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/trapno.c"
  local lib32=$WINE32_DIR/lib/i386-linux-gnu/libostrak-trapno.so
  local lib64=$WINE32_DIR/lib/x86_64-linux-gnu/libostrak-trapno.so
  if [ -f "$lib32" ] && [ -f "$lib64" ] && [ "$lib32" -nt "$src" ]; then return 0; fi
  as_root mkdir -p "$(dirname "$lib32")" "$(dirname "$lib64")"
  as_root gcc -m32 -O2 -fPIC -fno-stack-protector -nostdlib -shared -o "$lib32" "$src"
  printf 'int ostrak_trapno_twin;\n' > "$WINE32_DIR/twin.c"
  as_root gcc -O2 -fPIC -nostdlib -shared -o "$lib64" "$WINE32_DIR/twin.c"
}

prepare_32bit_execution() {
  as_root mkdir -p "$WINE32_DIR"
  mount_binfmt_misc || true
  if ! qemu_registered && kernel_runs_32bit_code; then
    echo "setup: the kernel runs 32-bit programs itself"
    return 0
  fi
  echo "setup: 32-bit programs run through qemu-user (binfmt_misc) with $TRAPNO_LIBRARY preloaded"
  install_backports_qemu
  register_qemu
  build_trapno_library
}
