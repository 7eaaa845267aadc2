# ostrak_embed_console_manifest(target): the Windows build of a console
# program gets the embedded asInvoker manifest of cmake/manifest/.
include_guard(GLOBAL)

function(ostrak_embed_console_manifest target)
  if(WIN32)
    set(rc ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/manifest/ConsoleProgram.rc)
    set_source_files_properties(${rc} PROPERTIES
      OBJECT_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/manifest/ConsoleProgram.manifest)
    target_sources(${target} PRIVATE ${rc})
  endif()
endfunction()
