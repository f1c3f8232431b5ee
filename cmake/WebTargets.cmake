# Targets of the browser build. The game's code is the desktop's (its layers' libraries); what is added
# here is the browser's entry points and the files of the pages.

# C++ exceptions in every object and at link: the game's errors are exceptions.
# Its clang 14 warns on every coroutine that it finds them under std::experimental: known, and the only way.
add_compile_options(-fexceptions)
target_compile_options(cashvan_engine PUBLIC -fexceptions -Wno-deprecated-experimental-coroutine)

set(CASHVAN_WEB_SHELL "${CMAKE_SOURCE_DIR}/web")
set(CASHVAN_WEB_LINK_COMMON
    -fexceptions
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content")

# The test build's driver: `cashvan drive` as the JavaScript function cashvanDrive(line), in a page or in Node.
add_executable(cashvan_drive ${CMAKE_SOURCE_DIR}/app/web/WebDrive.cpp)
target_include_directories(cashvan_drive PRIVATE ${CASHVAN_LAYER_ROOTS}/app)
target_link_libraries(cashvan_drive PRIVATE cashvan_app ${CASHVAN_CORE_LIBS})
set_target_properties(cashvan_drive PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/drive"
    LINK_DEPENDS "${CASHVAN_WEB_SHELL}/drive-api.js")
target_link_options(cashvan_drive PRIVATE ${CASHVAN_WEB_LINK_COMMON}
    -sENVIRONMENT=web,node
    # The test build is linked, not shipped: wasm-opt's light passes only (seconds instead of a minute and
    # a half; its code is as fast, its file a little larger).
    -O1
    "-sEXPORTED_FUNCTIONS=['_main','_cashvan_drive_line','_cashvan_drive_ready']"
    "-sEXPORTED_RUNTIME_METHODS=['cwrap']"
    "--post-js=${CASHVAN_WEB_SHELL}/drive-api.js")
# A content change must reach the data file.
file(GLOB_RECURSE CASHVAN_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET cashvan_drive APPEND PROPERTY LINK_DEPENDS "${CASHVAN_WEB_CONTENT}")

# A page of ours that makes an SDL2 window with a WebGL2 context from the cached SDL2: the ground the
# browser's window and renderer stand on.
add_executable(webgl_probe ${CMAKE_SOURCE_DIR}/web/probe/WebGlProbe.cpp)
target_link_libraries(webgl_probe PRIVATE cashvan_web_sdl2 cashvan_warnings)
set_target_properties(webgl_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/probe")
target_link_options(webgl_probe PRIVATE -fexceptions -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web)

# The player's build: the window front end on WebGL2, in the page's canvas, with its saves on IndexedDB.
# The desktop's font is packed at the path the text painter looks for it.
set(CASHVAN_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
file(GLOB_RECURSE CASHVAN_WEB_RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/render/*.cpp)
cashvan_layer_library(cashvan_web_render render ${CASHVAN_WEB_RENDER_SOURCES} ${CMAKE_SOURCE_DIR}/app/web/StbImageWrite.cpp)
target_link_libraries(cashvan_web_render PUBLIC cashvan_game cashvan_web_imgui cashvan_web_sdl2)
target_include_directories(cashvan_web_render SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(cashvan_web_render PUBLIC CASHVAN_HAS_WINDOW=1)
# The window loop and its input mapping, as on the desktop; the page calls one frame at a time.
file(GLOB CASHVAN_WEB_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/window/*.cpp)
list(REMOVE_ITEM CASHVAN_WEB_WINDOW_SOURCES ${CMAKE_SOURCE_DIR}/app/window/WindowStub.cpp)
cashvan_layer_library(cashvan_web_window app ${CASHVAN_WEB_WINDOW_SOURCES})
target_link_libraries(cashvan_web_window PUBLIC cashvan_app cashvan_web_render)
add_executable(cashvan_web ${CMAKE_SOURCE_DIR}/app/web/WebMain.cpp)
target_include_directories(cashvan_web PRIVATE ${CASHVAN_LAYER_ROOTS}/app)
target_link_libraries(cashvan_web PRIVATE cashvan_web_window cashvan_web_render cashvan_app ${CASHVAN_CORE_LIBS})
set_target_properties(cashvan_web PROPERTIES OUTPUT_NAME cashvan RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/player")
target_link_options(cashvan_web PRIVATE ${CASHVAN_WEB_LINK_COMMON}
    "--preload-file=${CASHVAN_WEB_FONT}@${CASHVAN_WEB_FONT}"
    -sENVIRONMENT=web
    # -O3 at link time took twice as long for a file no smaller once compressed.
    -O2
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -lidbfs.js
    "--js-library=${CASHVAN_WEB_SHELL}/player/sdl-deps.js"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['cashvan_sdl_deps']"
    "-sEXPORTED_FUNCTIONS=['_main','_cashvan_web_cover','_cashvan_web_back','_cashvan_web_tilt']")
set_property(TARGET cashvan_web APPEND PROPERTY LINK_DEPENDS "${CASHVAN_WEB_CONTENT}"
                                                          "${CASHVAN_WEB_SHELL}/player/sdl-deps.js")

# The headers nearly every file reads, parsed once per library: the browser's compiler spends most of a
# file's time in them (nlohmann/json, fmt), far more than in optimising.
foreach(lib IN ITEMS cashvan_engine cashvan_kits cashvan_game cashvan_app cashvan_web_render cashvan_web_window)
  target_precompile_headers(${lib} PRIVATE ${CASHVAN_COMMON_HEADERS})
endforeach()
