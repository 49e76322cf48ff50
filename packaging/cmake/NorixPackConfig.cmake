# find_package(NorixPack): norixpack, the packer of NORIX setups, for a
# project's build. It runs on the build machine; in a cross build for Windows
# find it there with find_package(NorixPack REQUIRED NO_CMAKE_FIND_ROOT_PATH).
#   NorixPack::norixpack   the program, an imported target
#   NORIXPACK_EXECUTABLE   its path
#   norixpack_add_setup()  a setup packed as part of the build (below)
#   include(NorixPackCPack) cpack -G External makes a setup of the install tree
#                          (NorixPackCPack.cmake says how)
get_filename_component(_norixpack_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(NORIXPACK_EXECUTABLE "${_norixpack_prefix}/bin/norixpack")
unset(_norixpack_prefix)
if(NOT TARGET NorixPack::norixpack)
  add_executable(NorixPack::norixpack IMPORTED)
  set_target_properties(NorixPack::norixpack PROPERTIES IMPORTED_LOCATION "${NORIXPACK_EXECUTABLE}")
endif()
if(NOT "${CMAKE_CURRENT_LIST_DIR}" IN_LIST CMAKE_MODULE_PATH)
  list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
endif()

# norixpack_add_setup(<target> PRODUCT_DIR <dir> PROFILE <file> OUTPUT <file>
#                     [ARCH x86|x64] [NAME <name> VERSION <version> PUBLISHER <company> ICON <file.ico>]
#                     [DEPENDS <targets or files>...])
# The target packs OUTPUT, a setup of the folder PRODUCT_DIR with the profile
# PROFILE (default.ini), from the setup program and library of ARCH (x86 when
# not given) and the language files installed with norixpack. NAME, VERSION,
# PUBLISHER and ICON go together: the publisher's details on the setup
# program. DEPENDS names what makes the product folder, so that the setup is
# packed after it and again when it changes. Relative paths are taken from the
# current source folder, OUTPUT from the current build folder.
function(norixpack_add_setup target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "PRODUCT_DIR;PROFILE;OUTPUT;ARCH;NAME;VERSION;PUBLISHER;ICON" "DEPENDS")
  foreach(required PRODUCT_DIR PROFILE OUTPUT)
    if(NOT ARG_${required})
      message(FATAL_ERROR "norixpack_add_setup(${target}): ${required} is missing")
    endif()
  endforeach()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "norixpack_add_setup(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(product "${ARG_PRODUCT_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(profile "${ARG_PROFILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set(command "${NORIXPACK_EXECUTABLE}" setup --profile "${profile}" --product "${product}" -o "${output}")
  if(ARG_ARCH)
    list(APPEND command --arch "${ARG_ARCH}")
  endif()
  set(inputs "${NORIXPACK_EXECUTABLE}" "${profile}")
  if(ARG_NAME OR ARG_VERSION OR ARG_PUBLISHER OR ARG_ICON)
    if(NOT (ARG_NAME AND ARG_VERSION AND ARG_PUBLISHER AND ARG_ICON))
      message(FATAL_ERROR "norixpack_add_setup(${target}): NAME, VERSION, PUBLISHER and ICON go together")
    endif()
    get_filename_component(icon "${ARG_ICON}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND command --name "${ARG_NAME}" --version "${ARG_VERSION}" --publisher "${ARG_PUBLISHER}" --icon "${icon}")
    list(APPEND inputs "${icon}")
  endif()
  # The product's files as they are now; a file added later is seen at the
  # next build, which then configures again.
  file(GLOB_RECURSE product_files CONFIGURE_DEPENDS "${product}/*")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${command}
    DEPENDS ${inputs} ${product_files} ${ARG_DEPENDS}
    COMMENT "NORIX setup ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
