# The package script of CPack's External generator that NorixPackCPack.cmake
# sets up: norixpack packs the staged install tree into
# <CPACK_PACKAGE_FILE_NAME>.exe, which CPack then copies to its output folder.
# The install tree as CPack staged it, below the packaging prefix when the project sets one.
set(product "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(setup "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.exe")

set(profile "${CPACK_NORIXPACK_PROFILE}")
if(NOT profile)
  # The setup profile names the brand's executable; its lines end as Windows' do.
  set(profile "${CPACK_TOPLEVEL_DIRECTORY}/default.ini")
  file(WRITE "${profile}" "[brimset]\r\nmain=${CPACK_NORIXPACK_MAIN_EXECUTABLE}\r\n")
endif()

set(command "${CPACK_NORIXPACK_EXECUTABLE}" setup --profile "${profile}" --product "${product}" -o "${setup}")
if(CPACK_NORIXPACK_ARCH)
  list(APPEND command --arch "${CPACK_NORIXPACK_ARCH}")
endif()
if(CPACK_NORIXPACK_ICON)
  list(APPEND command --name "${CPACK_PACKAGE_NAME}" --version "${CPACK_PACKAGE_VERSION}"
                      --publisher "${CPACK_PACKAGE_VENDOR}" --icon "${CPACK_NORIXPACK_ICON}")
endif()
if(CPACK_NORIXPACK_UNINSTALL_ENTRY)
  list(APPEND command --uninstall-entry)
endif()
if(CPACK_NORIXPACK_UNINSTALLER)
  list(APPEND command --uninstaller)
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "norixpack could not pack ${setup} (exit ${result})")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${setup}")
