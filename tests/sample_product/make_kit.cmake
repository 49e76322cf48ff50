# Assembles the sample product folder and packs the kit's archives:
#   KIT_DIR/product/        Uninstall.exe, NORIX.exe, bin, locale, skin, sound, update,
#                           and names in Chinese, full-width and accented letters (说明.txt, 帮助/)
#   KIT_DIR/product.nzip    the product archive (sub-folders as .dir members)
#   KIT_DIR/languages.nzip  the language files
#   KIT_DIR/default.ini     the setup profile as shipped
set(product ${KIT_DIR}/product)
file(REMOVE_RECURSE ${product})
file(MAKE_DIRECTORY ${product})
file(COPY ${FILES_DIR}/ DESTINATION ${product})

# One program under the names of the product's executables; First.exe is the
# first-run program that puts the brand's desktop shortcut in place.
file(COPY_FILE ${PROGRAM} ${product}/NORIX.exe)
file(COPY_FILE ${PROGRAM} ${product}/Uninstall.exe)
file(COPY_FILE ${PROGRAM} ${product}/bin/NORIX.exe)
file(COPY_FILE ${PROGRAM} ${product}/update/selfhood.exe)
file(COPY_FILE ${FIRST_RUN} ${product}/bin/First.exe)

file(WRITE ${KIT_DIR}/default.ini "[brimset]\r\nmain=NORIX.exe\r\n")

if(EXISTS ${HOST_NORIXPACK})
  set(norixpack ${HOST_NORIXPACK})
else()
  set(norixpack ${EMULATOR} ${WINDOWS_NORIXPACK})
endif()
foreach(pair "${product};product.nzip" "${LANGUAGE_DIR};languages.nzip")
  list(GET pair 0 folder)
  list(GET pair 1 archive)
  execute_process(COMMAND ${norixpack} archive ${folder} ${KIT_DIR}/${archive}
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "norixpack archive ${folder} failed (${result})")
  endif()
endforeach()
