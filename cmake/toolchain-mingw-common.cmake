# What the mingw-w64 cross builds share; the including file sets TOOLCHAIN_PREFIX,
# CMAKE_SYSTEM_PROCESSOR and OSTRAK_WINE_LOADER_NAMES first.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix compilers carry the standard thread library that GoogleTest needs.
set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Wine loader named directly: the wine wrapper prefers the 32-bit one.
find_program(OSTRAK_WINE NAMES ${OSTRAK_WINE_LOADER_NAMES} PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTRAK_WINE})
