# Debian's MinGW-w64 cross compilers (the posix thread model, which GoogleTest
# and std::thread need; its runtime is linked statically).
set(CMAKE_C_COMPILER   ${NORIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NORIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${NORIX_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NORIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of the 64-bit build run under Wine; the 32-bit build is only compiled
# and linked, since the host kernel runs no 32-bit code.
if(NORIX_MINGW_TRIPLE STREQUAL "x86_64-w64-mingw32")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
