#!/usr/bin/env bash
# Installs everything the builds and tests need, from Debian's packages only.
# Safe to run again: it does nothing when everything is already in place.
set -euo pipefail

DEPS_DIR="${OSTRAK_DEPS_DIR:-/opt/ostrak-deps}"

PACKAGES=(
  cmake ninja-build g++ make pkg-config python3
  googletest
  clang-14 libclang-rt-14-dev
  g++-mingw-w64-i686 gcc-mingw-w64-i686 binutils-mingw-w64-i686
  libz-mingw-w64-dev zlib1g-dev libminizip-dev
  liblzma-dev xz-utils
  # The translator's pictures and fonts: PNG files, the DXT encoder and decoder,
  # the rasteriser and the font subsetter (ostrak-export only).
  libpng-dev libsquish-dev libfreetype-dev libharfbuzz-dev
  # UnityFS bundles' LZ4 and LZ4HC blocks; the lz4 tool is the benchmark's yardstick.
  liblz4-dev lz4
  # The native build's CRC-32C of what the repacker writes (ISA-L: folding by
  # carry-less multiplication, AVX-512 where the processor has it).
  libisal-dev
  wine wine32:i386
  xvfb xauth x11-utils imagemagick fonts-wqy-microhei python3-pil
  # Wine's own fonts, Marlett among them: the symbols of a message box's
  # title bar (the close button) in the Wine prefix of the demo and the tests.
  fonts-wine
  dpkg-dev
  strace unzip
  # msgfmt --check and msgmerge read the PO files that the strings export writes.
  gettext
  # The 64-bit server serves the 32-bit loader too (natively, where the loader
  # itself has to be emulated).
  wine64
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

enable_i386() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
}

# apt-get source needs deb-src entries; the image ships binary entries only.
enable_deb_src() {
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q 'deb-src' "$f"; then
    as_root sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    return 0
  fi
  if [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src' /etc/apt/sources.list; then
    as_root sh -c "grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >> /etc/apt/sources.list"
  fi
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  enable_i386
  enable_deb_src
  as_root apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends $missing
}

source "$(dirname "$0")/wine32/setup-32bit.sh"

# The Windows build compiles minizip's unzip from the zlib source package.
# The mirror may lack the newest source version, so every listed version is tried.
fetch_zlib_source() {
  if [ -f "$DEPS_DIR/zlib/contrib/minizip/unzip.c" ]; then return 0; fi
  enable_deb_src
  if ! apt-cache showsrc zlib >/dev/null 2>&1 || [ -z "$(apt-cache showsrc zlib 2>/dev/null)" ]; then
    as_root apt-get update -q
  fi
  as_root mkdir -p "$DEPS_DIR"
  local tmp version
  tmp=$(mktemp -d)
  for version in $(apt-cache showsrc zlib | awk '/^Version:/ {print $2}'); do
    if (cd "$tmp" && apt-get source -q --download-only "zlib=$version" >/dev/null 2>&1); then
      (cd "$tmp" && dpkg-source -x --skip-patches ./*.dsc src >/dev/null 2>&1 || dpkg-source -x ./*.dsc src >/dev/null)
      as_root rm -rf "$DEPS_DIR/zlib"
      as_root mv "$tmp/src" "$DEPS_DIR/zlib"
      rm -rf "$tmp"
      echo "zlib source $version in $DEPS_DIR/zlib"
      return 0
    fi
    rm -rf "${tmp:?}"/*
  done
  rm -rf "$tmp"
  echo "setup: could not fetch the zlib source package" >&2
  return 1
}

# Debian packages no liblzma for mingw-w64: the Windows build links a static
# one built here from Debian's xz-utils source package, with the same compiler.
fetch_source_package() {  # package folder
  local package=$1 folder=$2 tmp version
  enable_deb_src
  if [ -z "$(apt-cache showsrc "$package" 2>/dev/null)" ]; then as_root apt-get update -q; fi
  tmp=$(mktemp -d)
  for version in $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}'); do
    if (cd "$tmp" && apt-get source -q --download-only "$package=$version" >/dev/null 2>&1); then
      (cd "$tmp" && dpkg-source -x ./*.dsc src >/dev/null)
      rm -rf "$folder"
      mv "$tmp/src" "$folder"
      rm -rf "$tmp"
      echo "$package source $version"
      return 0
    fi
    rm -rf "${tmp:?}"/*
  done
  rm -rf "$tmp"
  echo "setup: could not fetch the $package source package" >&2
  return 1
}

build_mingw_liblzma() {
  local prefix="$DEPS_DIR/liblzma-mingw" work
  if [ -f "$prefix/lib/liblzma.a" ] && [ -f "$prefix/include/lzma.h" ]; then return 0; fi
  work=$(mktemp -d)
  fetch_source_package xz-utils "$work/xz"
  cmake -S "$work/xz" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchain-i686-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$work/install" >/dev/null
  cmake --build "$work/build" --target liblzma >/dev/null
  mkdir -p "$work/install/lib" "$work/install/include"
  cp "$work/build/liblzma.a" "$work/install/lib/"
  cp -r "$work/xz/src/liblzma/api/lzma.h" "$work/xz/src/liblzma/api/lzma" "$work/install/include/"
  as_root mkdir -p "$DEPS_DIR"
  as_root rm -rf "$prefix"
  as_root mv "$work/install" "$prefix"
  rm -rf "$work"
  echo "liblzma for mingw-w64 in $prefix"
}

# Nor does it package libpng, libsquish, FreeType or HarfBuzz for mingw-w64:
# ostrak-export.exe links static ones built here from Debian's source
# packages, libpng over the static zlib of Debian's mingw-w64 package. Each is
# built with the programs' own floating-point flags (SSE2), so that the DXT
# encoder gives the native build's blocks.
mingw_cmake_library() {  # source folder, build folder, cmake options...
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchain-i686-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="-msse2 -mfpmath=sse" \
    -DCMAKE_CXX_FLAGS="-msse2 -mfpmath=sse" "$@" >/dev/null
  cmake --build "$build" >/dev/null
}

build_mingw_image_libs() {
  local prefix="$DEPS_DIR/images-mingw" work lib missing=""
  for lib in png16 squish freetype harfbuzz harfbuzz-subset; do [ -f "$prefix/lib/lib$lib.a" ] || missing=1; done
  [ -z "$missing" ] && return 0
  work=$(mktemp -d)
  mkdir -p "$work/install/lib" "$work/install/include"
  fetch_source_package libpng1.6 "$work/png"
  mingw_cmake_library "$work/png" "$work/png-build" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include
  cp "$work/png-build/libpng16.a" "$work/install/lib/"
  cp "$work/png/png.h" "$work/png/pngconf.h" "$work/png-build/pnglibconf.h" "$work/install/include/"
  fetch_source_package libsquish "$work/squish"
  mingw_cmake_library "$work/squish" "$work/squish-build" -DBUILD_SQUISH_WITH_OPENMP=OFF -DBUILD_SQUISH_WITH_SSE2=ON
  cp "$work/squish-build/libsquish.a" "$work/install/lib/"
  cp "$work/squish/squish.h" "$work/install/include/"
  fetch_source_package freetype "$work/freetype"
  # Over the same zlib as libpng: its own copy's symbols would be defined twice.
  mingw_cmake_library "$work/freetype" "$work/freetype-build" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include
  cp "$work/freetype-build/libfreetype.a" "$work/install/lib/"
  mkdir -p "$work/install/include/freetype2"
  cp -r "$work/freetype/include/ft2build.h" "$work/freetype/include/freetype" "$work/install/include/freetype2/"
  fetch_source_package harfbuzz "$work/harfbuzz"
  mingw_cmake_library "$work/harfbuzz" "$work/harfbuzz-build" -DHB_BUILD_SUBSET=ON -DHB_HAVE_FREETYPE=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF
  cp "$work/harfbuzz-build/libharfbuzz.a" "$work/harfbuzz-build/libharfbuzz-subset.a" "$work/install/lib/"
  mkdir -p "$work/install/include/harfbuzz"
  cp "$work/harfbuzz/src"/hb*.h "$work/install/include/harfbuzz/"
  cp /usr/i686-w64-mingw32/lib/libz.a "$work/install/lib/"
  as_root mkdir -p "$DEPS_DIR"
  as_root rm -rf "$prefix"
  as_root mv "$work/install" "$prefix"
  rm -rf "$work"
  echo "libpng, libsquish, FreeType and HarfBuzz for mingw-w64 in $prefix"
}

# Nor liblz4: its library sources (lz4.c, lz4hc.c) built alone, as its own
# Makefile does, with the same compiler.
build_mingw_liblz4() {
  local prefix="$DEPS_DIR/liblz4-mingw" work file
  if [ -f "$prefix/lib/liblz4.a" ] && [ -f "$prefix/include/lz4hc.h" ]; then return 0; fi
  work=$(mktemp -d)
  fetch_source_package lz4 "$work/lz4"
  mkdir -p "$work/obj" "$work/install/lib" "$work/install/include"
  for file in lz4 lz4hc; do
    i686-w64-mingw32-gcc -O2 -c "$work/lz4/lib/$file.c" -o "$work/obj/$file.o"
  done
  i686-w64-mingw32-ar rcs "$work/install/lib/liblz4.a" "$work/obj/lz4.o" "$work/obj/lz4hc.o"
  cp "$work/lz4/lib/lz4.h" "$work/lz4/lib/lz4hc.h" "$work/install/include/"
  as_root mkdir -p "$DEPS_DIR"
  as_root rm -rf "$prefix"
  as_root mv "$work/install" "$prefix"
  rm -rf "$work"
  echo "liblz4 for mingw-w64 in $prefix"
}

# Wine's 32-bit loader must run before wine32's own installation scripts do.
prepare_32bit_execution
install_packages
fetch_zlib_source
build_mingw_liblzma
build_mingw_image_libs
build_mingw_liblz4
