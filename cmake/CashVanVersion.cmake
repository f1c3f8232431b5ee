# `cashvan --version`: the project's version and, in a git checkout, what `git describe` says of it. The
# header is made at every build but rewritten only when its text changes, and only the executable's own
# sources see it, so a new commit rebuilds one file of the launcher, never the core.
find_package(Git QUIET)
set(CASHVAN_VERSION_DIR ${CMAKE_BINARY_DIR}/generated/version)
set(CASHVAN_VERSION_HEADER ${CASHVAN_VERSION_DIR}/BuildVersion.h)
add_custom_target(cashvan_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${CASHVAN_VERSION_HEADER}
          -DVERSION=${PROJECT_VERSION} -DGIT=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_LIST_DIR}/WriteVersion.cmake
  BYPRODUCTS ${CASHVAN_VERSION_HEADER}
  COMMENT "Checking the version the program reports"
  VERBATIM)
# The launcher, which prints it, is compiled in the executable's own object library.
add_dependencies(cashvan_main cashvan_version)
target_include_directories(cashvan_main PRIVATE ${CASHVAN_VERSION_DIR})
if(TARGET cashvan_tests)
  target_compile_definitions(cashvan_tests PRIVATE CASHVAN_PROJECT_VERSION="${PROJECT_VERSION}")
endif()
