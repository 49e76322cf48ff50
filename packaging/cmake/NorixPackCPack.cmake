# include(NorixPackCPack), after find_package(NorixPack): `cpack -G External`
# makes <CPACK_PACKAGE_FILE_NAME>.exe, a NORIX setup of the project's install
# tree. Set these first; the include then includes CPack, which writes its
# configuration at that moment:
#   CPACK_PACKAGE_NAME, CPACK_PACKAGE_VERSION, CPACK_PACKAGE_VENDOR
#                              the publisher's details on the setup program,
#   CPACK_PACKAGE_ICON         with an .ico as its icon (without an icon the
#                              setup carries no details)
#   NORIXPACK_PROFILE          the setup profile (default.ini); when not set,
#   NORIXPACK_MAIN_EXECUTABLE  the name of the product's executable at the top
#                              of the install tree, for a profile with main=
#   NORIXPACK_ARCH             x86 (the default) or x64
#   NORIXPACK_UNINSTALL_ENTRY  ON: the setup writes the product's entry in
#                              Windows' installed programs (needs the details)
#   NORIXPACK_UNINSTALLER      ON: the setup brings norixpack's own uninstaller
if(CMAKE_VERSION VERSION_LESS 3.19)
  message(FATAL_ERROR "NorixPackCPack needs CMake 3.19 or later (CPack's External generator hands its package back)")
endif()
if(NOT NORIXPACK_EXECUTABLE)
  message(FATAL_ERROR "include(NorixPackCPack) comes after find_package(NorixPack)")
endif()
if(CPack_CMake_INCLUDED)
  message(FATAL_ERROR "include(NorixPackCPack) comes before include(CPack): CPack writes its configuration when it is included")
endif()
if(NOT NORIXPACK_PROFILE AND NOT NORIXPACK_MAIN_EXECUTABLE)
  message(FATAL_ERROR "NorixPackCPack: set NORIXPACK_PROFILE (a default.ini) or NORIXPACK_MAIN_EXECUTABLE (the product's executable)")
endif()
if(CPACK_PACKAGE_ICON AND NOT CPACK_PACKAGE_ICON MATCHES "\\.[iI][cC][oO]$")
  message(FATAL_ERROR "NorixPackCPack: CPACK_PACKAGE_ICON '${CPACK_PACKAGE_ICON}' is no .ico file")
endif()
if(NORIXPACK_UNINSTALL_ENTRY AND NOT CPACK_PACKAGE_ICON)
  message(FATAL_ERROR "NorixPackCPack: NORIXPACK_UNINSTALL_ENTRY needs the publisher's details, which need an .ico in CPACK_PACKAGE_ICON")
endif()

set(CPACK_EXTERNAL_REQUESTED_VERSIONS "1.0")
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/NorixPackCPackScript.cmake")
# The package script sees the CPACK_ variables only, with paths as they are
# here, in the project, resolved.
set(CPACK_NORIXPACK_EXECUTABLE "${NORIXPACK_EXECUTABLE}")
set(CPACK_NORIXPACK_ICON "")
if(CPACK_PACKAGE_ICON)
  get_filename_component(CPACK_NORIXPACK_ICON "${CPACK_PACKAGE_ICON}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
endif()
set(CPACK_NORIXPACK_PROFILE "")
if(NORIXPACK_PROFILE)
  get_filename_component(CPACK_NORIXPACK_PROFILE "${NORIXPACK_PROFILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
endif()
foreach(setting MAIN_EXECUTABLE ARCH UNINSTALL_ENTRY UNINSTALLER)
  set(CPACK_NORIXPACK_${setting} "${NORIXPACK_${setting}}")
endforeach()
include(CPack)
