# minizip, both its zip and its unzip interface, as the target `minizip`.
# Natively Debian's libminizip; for Windows compiled from the zlib source
# package's contrib/minizip over the static zlib of Debian's mingw-w64 package.
include_guard(GLOBAL)

if(WIN32)
  set(OSTRAK_ZLIB_SOURCE_DIR "/opt/ostrak-deps/zlib" CACHE PATH
    "The zlib source package, whose contrib/minizip provides the archive reader and writer")
  set(MINIZIP_DIR ${OSTRAK_ZLIB_SOURCE_DIR}/contrib/minizip)
  find_library(OSTRAK_MINGW_ZLIB NAMES libz.a REQUIRED)
  add_library(minizip STATIC ${MINIZIP_DIR}/zip.c ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/ioapi.c
    ${MINIZIP_DIR}/iowin32.c)
  target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_DIR})
  target_compile_options(minizip PRIVATE -w)
  target_link_libraries(minizip PUBLIC ${OSTRAK_MINGW_ZLIB})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  add_library(minizip INTERFACE)
  target_link_libraries(minizip INTERFACE PkgConfig::MINIZIP)
endif()
