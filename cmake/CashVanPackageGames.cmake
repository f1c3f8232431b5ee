# Run by CPack between staging the install and building the package: Debian keeps a game's program in
# /usr/games. The content is still ../share/cashvan from the program's folder, as from bin/.
set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(EXISTS "${prefix}/bin/cashvan")
  file(MAKE_DIRECTORY "${prefix}/games")
  file(RENAME "${prefix}/bin/cashvan" "${prefix}/games/cashvan")
  file(GLOB left "${prefix}/bin/*")
  if(NOT left)
    file(REMOVE_RECURSE "${prefix}/bin")
  endif()
endif()
