# norix_ship_stripped(TARGET [MAX_BYTES N [HINT TEXT]]): the program or DLL
# that ships is stripped after each link; its symbols and debug information go
# to <file>.debug beside it, which the stripped file names in a .gnu_debuglink
# section so that gdb (and winedbg) find them. With MAX_BYTES the link fails
# when the stripped file is larger, so that growth is noticed when it is made,
# not when a publisher sees the setup's size; its message adds HINT, where to
# look first.
function(norix_ship_stripped target)
  cmake_parse_arguments(PARSE_ARGV 1 SHIP "" "MAX_BYTES;HINT" "")
  set(size_check)
  if(SHIP_MAX_BYTES)
    set(size_check COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DMAX_BYTES=${SHIP_MAX_BYTES}
      "-DHINT=${SHIP_HINT}" -P ${CMAKE_SOURCE_DIR}/cmake/CheckShippedSize.cmake)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE_NAME:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
    ${size_check}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Stripping ${target}; symbols in $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
endfunction()
