# cmake -DFILE=<path> -DMAX_BYTES=<n> [-DHINT=<text>] -P CheckShippedSize.cmake:
# fails when the file is larger than MAX_BYTES, and says by how much (and HINT).
file(SIZE "${FILE}" size)
if(size GREATER MAX_BYTES)
  math(EXPR over "${size} - ${MAX_BYTES}")
  get_filename_component(name "${FILE}" NAME)
  # The output file would otherwise look up to date on the next build.
  file(REMOVE "${FILE}")
  set(hint)
  if(HINT)
    set(hint " (${HINT})")
  endif()
  message(FATAL_ERROR "${name} is ${size} bytes, ${over} over its limit of ${MAX_BYTES}${hint}")
endif()
