# Warnings and link settings shared by every target of the tree.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(WIN32)
  # The runtime goes into each binary so that the setup and its library import
  # nothing but Windows' own DLLs. A section per function and datum lets the
  # setup's link (--gc-sections) leave out whatever of a shared unit (formats/)
  # it does not call.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-static -static-libgcc -static-libstdc++)
  include(${CMAKE_CURRENT_LIST_DIR}/ShippedBinary.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/LeanRuntime.cmake)
endif()

if(NOT WIN32)
  # 64-bit file offsets and sizes in 32-bit builds too (native32): files over
  # 2 GiB must be seen, measured and refused, not reported missing.
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

if(NORIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(NORIX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
endif()
