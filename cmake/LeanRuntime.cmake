# norix_lean_runtime(TARGET SOURCE UNITS...): links SOURCE into TARGET as its
# replacement of C++ runtime functions (see setup/startup/lean_runtime.cpp for
# why), and with them of the runtime's UNITS (archive members) as a whole. The
# functions are those named by SOURCE's LEAN_REPLACEMENT lines, read here so
# that the list is written once; each is linked through --wrap=<symbol>.
# After each link, CheckLeanRuntime.cmake compares the link map with this
# compiler's runtime and fails the build, naming SOURCE, when they no longer
# match.
function(norix_lean_runtime target source)
  set(units ${ARGN})
  # Editing the list runs CMake again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} lines REGEX "^LEAN_REPLACEMENT\\(")
  set(symbols)
  foreach(line ${lines})
    string(REGEX REPLACE "^LEAN_REPLACEMENT\\(([A-Za-z0-9_]+)\\).*" "\\1" symbol "${line}")
    list(APPEND symbols ${symbol})
    target_link_options(${target} PRIVATE "LINKER:--wrap=${symbol}")
  endforeach()
  set(archives)
  foreach(library libstdc++.a libsupc++.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE archive OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND archives ${archive})
  endforeach()
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  target_sources(${target} PRIVATE ${source})
  target_link_options(${target} PRIVATE "LINKER:-Map=${map}")
  string(REPLACE ";" "," symbol_list "${symbols}")
  string(REPLACE ";" "," archive_list "${archives}")
  string(REPLACE ";" "," unit_list "${units}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DMAP=${map} -DNM=${CMAKE_NM}
            -DARCHIVES=${archive_list} -DSYMBOLS=${symbol_list} -DUNITS=${unit_list} -DSOURCE=${source}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLeanRuntime.cmake
    VERBATIM)
endfunction()
