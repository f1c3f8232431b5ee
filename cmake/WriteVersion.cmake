# cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... [-DGIT=...] -P WriteVersion.cmake
# Writes the version header; file(CONFIGURE) leaves the file (and its time) alone when nothing changed.
set(CASHVAN_GIT_DESCRIBE "")
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --tags --always --dirty
                  OUTPUT_VARIABLE CASHVAN_GIT_DESCRIBE RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(CASHVAN_GIT_DESCRIBE "")
  endif()
endif()
# A tarball has no history: the version alone is reported.
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [[#pragma once
// Made by cmake/WriteVersion.cmake at build time.
#define CASHVAN_VERSION "@VERSION@"
#define CASHVAN_GIT_DESCRIBE "@CASHVAN_GIT_DESCRIBE@"
]])
