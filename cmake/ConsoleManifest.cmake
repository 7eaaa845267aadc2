# ostrak_embed_console_manifest(target): the Windows build of a console
# program gets the embedded asInvoker manifest of cmake/manifest/.
include_guard(GLOBAL)

function(ostrak_embed_console_manifest target)
  if(WIN32)
    set(rc ${PROJECT_SOURCE_DIR}/cmake/manifest/ConsoleProgram.rc)
    set_source_files_properties(${rc} PROPERTIES
      OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/manifest/ConsoleProgram.manifest)
    target_sources(${target} PRIVATE ${rc})
  endif()
endfunction()
