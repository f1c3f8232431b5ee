# The Debian package, made by CPack from the install rules: `cpack --config <build>/CPackConfig.cmake`.
# Its library dependencies come from dpkg-shlibdeps (dpkg-dev); the font the window draws with is named
# by hand, as no library link shows it.
set(CASHVAN_PACKAGE_CONTACT "Cash Van Works <games@cashvanworks.example>" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cashvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Cash Van Works")
set(CPACK_PACKAGE_CONTACT ${CASHVAN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "driving game: park, carry the cash and drive on against the clock")
set(CPACK_PACKAGE_DESCRIPTION
    "Cash Van is a single-player driving game of ten levels. In each stage the\n"
    "player parks a cash van in the marked spot, walks out to pick up or drop\n"
    "off a bag of cash, walks back and drives on before the level clock runs\n"
    "out. Gangs ambush the van from the second stage on, and in three levels\n"
    "the van drives itself while the player shoots back.\n"
    "\n"
    "The game plays with the keyboard, the mouse or a gamepad. Its\n"
    "advertisements and reward offers are simulated inside the game.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CASHVAN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# Web addresses are handed to xdg-open; without it the game plays on and opens nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CashVanPackageGames.cmake)
include(CPack)

if(CASHVAN_TESTS)
  # Installs into a DESTDIR, validates what is installed, builds and lints the package and, as root,
  # installs, plays and purges it. Exit 77 (skipped) when a tool is missing.
  add_test(NAME packaging.install_and_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(packaging.install_and_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 LABELS packaging)
endif()
