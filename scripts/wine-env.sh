# Sourced by the scripts that run Windows programs under Wine.
#
# The shipped programs are 32-bit. Some kernels (paravirtualised guests among
# them) cannot run 32-bit code at all, and Wine's 32-bit loader with them; there
# the same sources are built for 64-bit Windows (build/win64) and that build is
# what runs under Wine. OSTRAK_WINE_BUILD names the build the Wine tests use.
OSTRAK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

can_run_32bit_code() {
  /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

if [ -z "${OSTRAK_WINE_BUILD:-}" ]; then
  if can_run_32bit_code; then OSTRAK_WINE_BUILD=win32; else OSTRAK_WINE_BUILD=win64; fi
fi
export OSTRAK_WINE_BUILD
export OSTRAK_WINE_BIN="$OSTRAK_ROOT/build/$OSTRAK_WINE_BUILD/bin"
export WINEPREFIX="${WINEPREFIX:-$OSTRAK_ROOT/build/wineprefix-$OSTRAK_WINE_BUILD}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The wine wrapper prefers the 32-bit loader whenever it is installed, so the
# loader is named directly: run Windows programs as "$OSTRAK_WINE" prog.exe.
if [ "$OSTRAK_WINE_BUILD" = win32 ]; then
  export WINEARCH=win32
  export OSTRAK_WINE=/usr/lib/wine/wine
else
  unset WINEARCH
  export OSTRAK_WINE=/usr/lib/wine/wine64
  export WINELOADER="$OSTRAK_WINE"
  # Plain "wine" (and the tools that call it) reach the 64-bit loader too.
  OSTRAK_WINE_SHIMS="$OSTRAK_ROOT/build/wine-shims"
  if [ ! -x "$OSTRAK_WINE_SHIMS/wine" ]; then
    mkdir -p "$OSTRAK_WINE_SHIMS"
    for name in wine wine-stable; do
      printf '#!/bin/sh\nexec %s "$@"\n' "$OSTRAK_WINE" > "$OSTRAK_WINE_SHIMS/$name"
      chmod +x "$OSTRAK_WINE_SHIMS/$name"
    done
  fi
  case ":$PATH:" in *":$OSTRAK_WINE_SHIMS:"*) ;; *) export PATH="$OSTRAK_WINE_SHIMS:$PATH" ;; esac
fi

ensure_wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    timeout 300 "$OSTRAK_WINE" wineboot -i >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
  fi
}

# Builds the Windows programs that the Wine tests run, when that is not the
# shipped 32-bit build itself.
ensure_wine_build() {
  [ "$OSTRAK_WINE_BUILD" = win32 ] && return 0
  cmake --preset "$OSTRAK_WINE_BUILD" -DOSTRAK_HOST_BIN="$OSTRAK_ROOT/build/native/bin" >/dev/null
  cmake --build "$OSTRAK_ROOT/build/$OSTRAK_WINE_BUILD" -j "${OSTRAK_JOBS:-$(nproc)}"
}
