# The browser build's libraries, from the cache that scripts/web/deps.sh fills (nothing is fetched here).
# Defines the same targets the desktop build finds on the system, so the rest of the build is shared.
set(CASHVAN_WEB_DEPS "$ENV{CASHVAN_WEB_DEPS}" CACHE PATH "Cache of the browser build's libraries")
if(NOT CASHVAN_WEB_DEPS)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(CASHVAN_WEB_DEPS "$ENV{XDG_CACHE_HOME}/cashvan/web-deps")
  else()
    set(CASHVAN_WEB_DEPS "$ENV{HOME}/.cache/cashvan/web-deps")
  endif()
endif()
set(_web_list "${CASHVAN_WEB_DEPS}/emscripten-${EMSCRIPTEN_VERSION}/deps.cmake")
if(NOT EXISTS "${_web_list}")
  message(FATAL_ERROR "The browser build's libraries are not in ${CASHVAN_WEB_DEPS} for emscripten "
                      "${EMSCRIPTEN_VERSION}: run `bash scripts/web/deps.sh` first (or `bash scripts/web.sh --build-only`).")
endif()
include("${_web_list}")

# A static library of the cache, as an imported target; every path is checked so that a half-filled cache
# says what is missing instead of failing at link time.
function(cashvan_web_library target prefix)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  set(incs)
  foreach(i IN LISTS W_INCLUDES)
    if(NOT EXISTS "${prefix}/${i}")
      message(FATAL_ERROR "${target}: ${prefix}/${i} is missing; run `bash scripts/web/deps.sh`")
    endif()
    list(APPEND incs "${prefix}/${i}")
  endforeach()
  set(libs)
  foreach(l IN LISTS W_LIBS)
    if(NOT EXISTS "${prefix}/lib/lib${l}.a")
      message(FATAL_ERROR "${target}: ${prefix}/lib/lib${l}.a is missing; run `bash scripts/web/deps.sh`")
    endif()
    list(APPEND libs "${prefix}/lib/lib${l}.a")
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # SYSTEM: the libraries' own warnings are not the game's.
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${incs}"
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${incs}")
  if(libs)
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${libs}")
  endif()
  if(W_DEFINES)
    set_property(TARGET ${target} PROPERTY INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
  endif()
endfunction()

cashvan_web_library(SQLite::SQLite3 "${CASHVAN_WEB_SQLITE3_PREFIX}" INCLUDES include LIBS sqlite3)
cashvan_web_library(nlohmann_json::nlohmann_json "${CASHVAN_WEB_NLOHMANN_JSON_PREFIX}" INCLUDES include)
cashvan_web_library(fmt::fmt "${CASHVAN_WEB_FMT_PREFIX}" INCLUDES include DEFINES FMT_HEADER_ONLY)
# Debian's spdlog is set to use the external fmt; without SPDLOG_COMPILED_LIB it is header-only.
cashvan_web_library(spdlog::spdlog "${CASHVAN_WEB_SPDLOG_PREFIX}" INCLUDES include)
set_property(TARGET spdlog::spdlog APPEND PROPERTY INTERFACE_LINK_LIBRARIES fmt::fmt)
cashvan_web_library(CLI11::CLI11 "${CASHVAN_WEB_CLI11_PREFIX}" INCLUDES include)
cashvan_web_library(PkgConfig::BULLET "${CASHVAN_WEB_BULLET_PREFIX}" INCLUDES include/bullet
                    LIBS BulletDynamics BulletCollision LinearMath)
cashvan_web_library(recast_detour "${CASHVAN_WEB_RECASTNAVIGATION_PREFIX}" INCLUDES include/recastnavigation
                    LIBS DetourCrowd Detour Recast)
cashvan_web_library(cashvan_web_sdl2 "${CASHVAN_WEB_SDL2_PREFIX}" INCLUDES include/SDL2 LIBS SDL2)
cashvan_web_library(cashvan_web_imgui "${CASHVAN_WEB_IMGUI_PREFIX}" INCLUDES include/imgui LIBS imgui)
set_property(TARGET cashvan_web_imgui APPEND PROPERTY INTERFACE_LINK_LIBRARIES cashvan_web_sdl2)
# A page without cross-origin isolation has no threads: the build is single-threaded.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
