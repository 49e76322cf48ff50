# norix_ship_stripped(TARGET): the program or DLL that ships is stripped after
# each link; its symbols and debug information go to <file>.debug beside it,
# which the stripped file names in a .gnu_debuglink section so that gdb (and
# winedbg) find them.
function(norix_ship_stripped target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE_NAME:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Stripping ${target}; symbols in $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
endfunction()
