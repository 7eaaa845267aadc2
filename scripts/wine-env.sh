# Sourced by the scripts that run Windows programs under Wine: the shipped
# 32-bit programs of build/win32, in a 32-bit prefix, with Wine's 32-bit loader.
#
# Where the kernel cannot execute 32-bit code, scripts/setup.sh has registered
# qemu-user for 32-bit programs; the library it built is then preloaded into
# Wine's processes by scripts/wine32/wine (the 32-bit ones load the fix, the
# 64-bit server an empty twin: ld.so expands $LIB per process).
OSTRAK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

export OSTRAK_WINE_BIN="$OSTRAK_ROOT/build/win32/bin"
export WINEPREFIX="${WINEPREFIX:-$OSTRAK_ROOT/build/wineprefix-win32}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The wine wrapper would pick a loader by itself; the 32-bit one is named,
# through our launcher that adds the trap-number fix where it is needed.
export OSTRAK_WINE="$OSTRAK_ROOT/scripts/wine32/wine"
export WINELOADER=/usr/lib/wine/wine

# Exit code of a suite that could not run its Windows programs.
export OSTRAK_SKIP_EXIT=77
# Exit code of a suite that found too little disk room (or memory) for its
# files: skipped, and not a failure under CI either, since the room is the
# machine's and not the program's.
export OSTRAK_NO_ROOM_EXIT=78

ensure_wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    echo "wine: creating the 32-bit prefix $WINEPREFIX (about a minute)" >&2
    timeout 600 "$OSTRAK_WINE" wineboot -i >/dev/null 2>&1 || true
    timeout 120 wineserver -w || true
  fi
  # Wine draws the symbols on title-bar buttons (a message box's close button)
  # with the Marlett font. Debian ships it in fonts-wine (scripts/setup.sh),
  # outside the folders Wine reads its fonts from; the prefix gets a copy.
  local marlett=/usr/share/wine/fonts/marlett.ttf fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -f "$marlett" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp "$marlett" "$fonts/"
  fi
}

# A server that stays up between programs spares each program the server's
# start (seconds where the loader is emulated). It ends by itself half a minute
# after its last program, or at once by stop_wine_server.
start_wine_server() {
  ensure_wine_prefix
  wineserver -p30 >/dev/null 2>&1 || true
}

stop_wine_server() {
  wineserver -k >/dev/null 2>&1 || true
  timeout 60 wineserver -w >/dev/null 2>&1 || true
}

# Every program the Wine tests start is one that we ship as it is built: a
# 32-bit x86 PE file (machine 0x14c, optional header magic 0x10b).
is_win32_program() {  # file
  local file=$1 pe
  [ -f "$file" ] || return 1
  [ "$(od -An -c -N2 "$file" | tr -d ' ')" = MZ ] || return 1
  pe=$(od -An -tu4 -j60 -N4 "$file" 2>/dev/null | tr -d ' ')
  [ -n "$pe" ] || return 1
  [ "$(od -An -tx1 -j"$pe" -N6 "$file" 2>/dev/null | tr -d ' \n')" = 504500004c01 ] || return 1
  [ "$(od -An -tx2 -j$((pe + 24)) -N2 "$file" 2>/dev/null | tr -d ' ')" = 010b ]
}

require_win32_programs() {  # file...
  local file
  for file in "$@"; do
    if ! is_win32_program "$file"; then
      echo "wine: $file is not a 32-bit x86 Windows program; the Wine tests run only those" >&2
      return 1
    fi
  done
}
