# Install rules. Everything lands below one prefix (the program in bin/, its content in share/cashvan/,
# the desktop entry, icons, metainfo, manual page and docs in their usual places) and nothing refers
# back to the build or source tree, so the installed tree works from any prefix and from a DESTDIR.
include(GNUInstallDirs)

set(CASHVAN_APP_ID com.cashvanworks.cashvan)
set(CASHVAN_HOMEPAGE "https://cashvanworks.example/" CACHE STRING
    "The game's home page, named in the AppStream metainfo and the package")
set(CASHVAN_SCREENSHOT_URL "https://cashvanworks.example/cashvan/raw/main/docs/screenshots" CACHE STRING
    "Address that serves the repository's docs/screenshots/, for the AppStream metainfo")
set(CASHVAN_ICON_SIZES 48 64 128 256 512)

# Directories made by the install are 0755 whatever the umask: the package is built from this tree.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CASHVAN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(CASHVAN_PACKAGING_SRC ${CMAKE_SOURCE_DIR}/packaging)
find_program(CASHVAN_GZIP gzip REQUIRED)
find_program(CASHVAN_RSVG_CONVERT rsvg-convert)

# The manual page and the changelog, compressed as the Debian tools expect (-n: no name or time inside,
# so that two builds give the same bytes).
configure_file(${CASHVAN_PACKAGING_SRC}/cashvan.6.in ${CASHVAN_PACKAGING_OUT}/cashvan.6 @ONLY)
configure_file(${CASHVAN_PACKAGING_SRC}/changelog ${CASHVAN_PACKAGING_OUT}/changelog COPYONLY)
set(CASHVAN_PACKAGING_FILES ${CASHVAN_PACKAGING_OUT}/cashvan.6.gz ${CASHVAN_PACKAGING_OUT}/changelog.gz)
foreach(doc cashvan.6 changelog)
  add_custom_command(
    OUTPUT ${CASHVAN_PACKAGING_OUT}/${doc}.gz
    COMMAND ${CASHVAN_GZIP} -9 -n -k -f ${doc}
    DEPENDS ${CASHVAN_PACKAGING_OUT}/${doc}
    WORKING_DIRECTORY ${CASHVAN_PACKAGING_OUT}
    VERBATIM)
endforeach()

# The PNG icons are drawn from the one SVG at build time.
if(CASHVAN_RSVG_CONVERT)
  foreach(size IN LISTS CASHVAN_ICON_SIZES)
    set(png ${CASHVAN_PACKAGING_OUT}/icons/${size}x${size}/${CASHVAN_APP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CASHVAN_PACKAGING_OUT}/icons/${size}x${size}
      COMMAND ${CASHVAN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CASHVAN_PACKAGING_SRC}/cashvan.svg
      DEPENDS ${CASHVAN_PACKAGING_SRC}/cashvan.svg
      VERBATIM)
    list(APPEND CASHVAN_PACKAGING_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "rsvg-convert (librsvg2-bin) not found: the install carries the SVG icon only; "
                 "scripts/setup.sh --with-package installs it")
endif()
add_custom_target(cashvan_packaging ALL DEPENDS ${CASHVAN_PACKAGING_FILES})

configure_file(${CASHVAN_PACKAGING_SRC}/${CASHVAN_APP_ID}.metainfo.xml.in
               ${CASHVAN_PACKAGING_OUT}/${CASHVAN_APP_ID}.metainfo.xml @ONLY)

install(TARGETS cashvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cashvan
        PATTERN README.md EXCLUDE)
install(FILES ${CASHVAN_PACKAGING_SRC}/${CASHVAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CASHVAN_PACKAGING_OUT}/${CASHVAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CASHVAN_PACKAGING_SRC}/cashvan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${CASHVAN_APP_ID}.svg)
install(FILES ${CASHVAN_PACKAGING_OUT}/cashvan.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CASHVAN_PACKAGING_SRC}/copyright ${CASHVAN_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
