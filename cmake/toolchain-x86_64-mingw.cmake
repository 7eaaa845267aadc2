# Cross build for 64-bit Windows. Only for tests: where 32-bit code cannot run,
# the same sources run under Wine this way.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(OSTRAK_WINE_LOADER_NAMES wine64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
