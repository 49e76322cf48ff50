# GoogleTest for every preset: the host's packaged build natively, and the
# sources of Debian's googletest package compiled with the cross compiler for
# the Windows presets (Debian ships no MinGW build of it) and for native32
# (the packaged libraries are 64-bit).
if(WIN32 OR NORIX_GTEST_FROM_SOURCE)
  set(NORIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${NORIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# norix_add_test(NAME SOURCES... [LIBS ...]): one GoogleTest executable, its
# tests registered with ctest one by one, linked with the test support
# (tests/support, and tests/win/support under a Windows preset). Under a
# Windows preset ctest runs them through the Wine wrapper
# (CMAKE_CROSSCOMPILING_EMULATOR).
function(norix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main test_support ${ARG_LIBS})
  if(WIN32)
    target_link_libraries(${name} PRIVATE win_test_files)
  endif()
  if(WIN32 OR CMAKE_CROSSCOMPILING_EMULATOR)
    # Listing the tests at build time would start Wine (or qemu) for every build; the
    # discovery runs when ctest starts instead.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in
# name order: each test area keeps its tests in a folder of its own.
function(norix_add_test_areas)
  file(GLOB areas LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(area ${areas})
    if(IS_DIRECTORY ${area} AND EXISTS ${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()
