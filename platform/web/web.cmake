# The show as a web page, built with Emscripten (scripts/build-web.sh runs this):
# the unchanged layers of the show, the web back end and the
# page's music player, in one quillmoor.js and one quillmoor.wasm, beside the page,
# the music worklet and libopenmpt for the browser (from the npm package chiptune3,
# kept in platform/web/vendor/chiptune3/ so that the build needs no network).

set(QUILLMOOR_ASSET_CONVERT "" CACHE FILEPATH "The native asset-convert program (scripts/build-web.sh builds it)")
if(NOT QUILLMOOR_ASSET_CONVERT OR NOT EXISTS "${QUILLMOOR_ASSET_CONVERT}")
  message(FATAL_ERROR "The web build needs the native asset converter: build it first "
    "(cmake --build --preset release --target asset-convert) and pass "
    "-DQUILLMOOR_ASSET_CONVERT=build/release/asset-convert, or run scripts/build-web.sh.")
endif()
# The native headless program lists where the scenes start, for the page's seek bar.
get_filename_component(NATIVE_BUILD_DIR "${QUILLMOOR_ASSET_CONVERT}" DIRECTORY)
set(QUILLMOOR_HEADLESS "${NATIVE_BUILD_DIR}/quillmoor-headless" CACHE FILEPATH
  "The native quillmoor-headless program (scripts/build-web.sh builds it)")
if(NOT EXISTS "${QUILLMOOR_HEADLESS}")
  message(FATAL_ERROR "The web build needs the native quillmoor-headless program beside the asset converter: build it "
    "first (cmake --build --preset release --target quillmoor-headless) or pass -DQUILLMOOR_HEADLESS=..., "
    "or run scripts/build-web.sh.")
endif()
# Debian's Emscripten runs its JavaScript optimizer on the system's Node.js, which
# finds Debian's acorn only through NODE_PATH.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs")
endif()

set(PAGE_DIR ${CMAKE_BINARY_DIR}/page)
file(MAKE_DIRECTORY ${PAGE_DIR})

# libopenmpt for the browser, the files of chiptune3 0.8.4 (see the folder's README).
set(LIBOPENMPT_DIR ${CMAKE_SOURCE_DIR}/platform/web/vendor/chiptune3)
set(LIBOPENMPT_JS ${LIBOPENMPT_DIR}/libopenmpt.worklet.js)

# The show's layers and the shared platform code, as in the desktop build.
include(${CMAKE_SOURCE_DIR}/cmake/show_layers.cmake)
quillmoor_show_layers(${QUILLMOOR_ASSET_CONVERT})
quillmoor_platform_common_layer(quillmoor_platform_common)
quillmoor_music_layer(quillmoor_web_player SOURCES music/error_text.cpp music/player_memory.cpp
  music/stamp_ring.cpp music/module_load.cpp music/player_fail.cpp music/worklet/player_worklet.cpp
  HEADERS music/worklet)
file(GLOB PLATFORM_WEB CONFIGURE_DEPENDS platform/web/*.cpp)

set(WEB_JS_LIBRARIES ${CMAKE_SOURCE_DIR}/platform/web/library_web.js ${CMAKE_SOURCE_DIR}/music/worklet/library_music.js)
set(WEB_PRE_JS ${CMAKE_SOURCE_DIR}/music/worklet/music_page.js ${CMAKE_SOURCE_DIR}/platform/web/page/gentle-card.js
  ${CMAKE_SOURCE_DIR}/platform/web/page/page-viewer.js ${CMAKE_SOURCE_DIR}/platform/web/page/quillmoor-page.js)
# The command line's strict number reader, for the test mode's seed.
add_executable(quillmoor-web ${PLATFORM_WEB} ${CMAKE_SOURCE_DIR}/programs/web/main.cpp
  ${CMAKE_SOURCE_DIR}/programs/common/command_line.cpp)
target_include_directories(quillmoor-web PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(quillmoor-web PRIVATE ${SHOW_LAYERS} quillmoor_web_player quillmoor_platform_common)
set_target_properties(quillmoor-web PROPERTIES OUTPUT_NAME quillmoor SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR}
  LINK_DEPENDS "${WEB_JS_LIBRARIES};${WEB_PRE_JS};${CMAKE_SOURCE_DIR}/platform/web/merge_wasm_data.mjs;${CMAKE_SOURCE_DIR}/platform/web/wasm_data.mjs;${CMAKE_SOURCE_DIR}/platform/web/minify_scripts.mjs")
set(WEB_LINK_OPTIONS
  # The program's code optimized for size at the link (its functions are compiled for speed).
  -Oz
  -sENVIRONMENT=web
  # The show's waits give the page back to the browser: Asyncify unwinds and rewinds the show's stack.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  "-sASYNCIFY_IMPORTS=['WebSleepMs','WebHalt','WebHoldPaused','WebMusicLoad']"
  -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_FUNCTIONS=['_main','_WebKeyEvent','_WebTakeNewestPicture','_WebSetGentle','_WebGentleConversions','_WebMusicStampArrived','_WebMusicWorkletFailed','_WebShowMusicPosition','_WebViewerControlOfKey','_WebApplyViewerControl','_WebModuleBytes','_WebModuleSize']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']")
foreach(library ${WEB_JS_LIBRARIES})
  list(APPEND WEB_LINK_OPTIONS "--js-library=${library}")
endforeach()
foreach(pre ${WEB_PRE_JS})
  list(APPEND WEB_LINK_OPTIONS "--pre-js=${pre}")
endforeach()
target_link_options(quillmoor-web PRIVATE ${WEB_LINK_OPTIONS})
find_program(NODE_PROGRAM NAMES node nodejs REQUIRED)
# Debian's terser, for the page's scripts, is found through NODE_PATH.
set(NODE_WITH_DEBIAN_MODULES ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${NODE_PROGRAM})
set(MINIFY_SCRIPTS ${CMAKE_SOURCE_DIR}/platform/web/minify_scripts.mjs)
# The program's data in few segments, its script made small (minify_scripts.mjs).
add_custom_command(TARGET quillmoor-web POST_BUILD
  COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/platform/web/merge_wasm_data.mjs ${PAGE_DIR}/quillmoor.wasm
  COMMAND ${NODE_WITH_DEBIAN_MODULES} ${MINIFY_SCRIPTS} ${PAGE_DIR} ${PAGE_DIR}/quillmoor.js
  VERBATIM)

# The page's other files beside the program: its page scripts, style and icon, the
# music worklet, libopenmpt, and the licences page.
set(PAGE_SOURCE ${CMAKE_SOURCE_DIR}/platform/web/page)
set(PAGE_FILES ${PAGE_SOURCE}/index.html ${PAGE_SOURCE}/page.css ${PAGE_SOURCE}/favicon.svg
  ${PAGE_SOURCE}/page-scale.js ${PAGE_SOURCE}/page-timer.js ${PAGE_SOURCE}/page-loading.js ${PAGE_SOURCE}/page-cards.js
  ${CMAKE_SOURCE_DIR}/music/worklet/quillmoor-music.js)
set(PAGE_OUTPUTS)
foreach(file ${PAGE_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND PAGE_OUTPUTS ${PAGE_DIR}/${name})
endforeach()
add_custom_command(
  OUTPUT ${PAGE_OUTPUTS}
  COMMAND ${NODE_WITH_DEBIAN_MODULES} ${MINIFY_SCRIPTS} ${PAGE_DIR} ${PAGE_FILES}
  DEPENDS ${PAGE_FILES} ${MINIFY_SCRIPTS}
  COMMENT "Putting the page together in ${PAGE_DIR}")
# libopenmpt's WebAssembly as a file of its own beside the rest of chiptune3's script,
# without what the music worklet never calls (Binaryen's wasm-opt drops its code),
# then cut to the functions the page's music runs (trim_libopenmpt.mjs plays the
# show's module through it). The whole library stays in build/web/libopenmpt/ for
# the test that compares the two.
find_program(WASM_OPT_PROGRAM wasm-opt REQUIRED)
find_program(WASM_SPLIT_PROGRAM wasm-split REQUIRED)
set(WORKLET_SOURCE ${CMAKE_SOURCE_DIR}/music/worklet)
set(SPLIT_DIR ${CMAKE_BINARY_DIR}/libopenmpt)
add_custom_command(
  OUTPUT ${PAGE_DIR}/libopenmpt.worklet.js ${PAGE_DIR}/libopenmpt.wasm ${SPLIT_DIR}/libopenmpt.full.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SPLIT_DIR}
  COMMAND ${NODE_PROGRAM} ${WORKLET_SOURCE}/split_libopenmpt.mjs ${LIBOPENMPT_JS} ${WORKLET_SOURCE}/quillmoor-music.js
    ${SPLIT_DIR}/libopenmpt.worklet.js ${SPLIT_DIR}/libopenmpt.full.wasm ${WASM_OPT_PROGRAM}
  COMMAND ${NODE_PROGRAM} ${WORKLET_SOURCE}/trim_libopenmpt.mjs ${SPLIT_DIR}/libopenmpt.full.wasm
    ${SPLIT_DIR}/libopenmpt.worklet.js ${WORKLET_SOURCE}/quillmoor-music.js ${CMAKE_SOURCE_DIR}/assets/quillmoor.s3m
    ${WASM_SPLIT_PROGRAM} ${WASM_OPT_PROGRAM} ${PAGE_DIR}/libopenmpt.wasm
  COMMAND ${NODE_WITH_DEBIAN_MODULES} ${MINIFY_SCRIPTS} ${PAGE_DIR} ${SPLIT_DIR}/libopenmpt.worklet.js
  DEPENDS ${WORKLET_SOURCE}/split_libopenmpt.mjs ${WORKLET_SOURCE}/trim_libopenmpt.mjs ${WORKLET_SOURCE}/music_path.mjs
    ${WORKLET_SOURCE}/music_script.mjs ${CMAKE_SOURCE_DIR}/platform/web/wasm_data.mjs ${MINIFY_SCRIPTS} ${LIBOPENMPT_JS}
    ${WORKLET_SOURCE}/quillmoor-music.js ${CMAKE_SOURCE_DIR}/assets/quillmoor.s3m
  COMMENT "Taking libopenmpt's WebAssembly out of its script and cutting it to what the page's music runs")
list(APPEND PAGE_OUTPUTS ${PAGE_DIR}/libopenmpt.worklet.js ${PAGE_DIR}/libopenmpt.wasm)
set(LICENCE_TEXTS ${CMAKE_SOURCE_DIR}/LICENSE ${LIBOPENMPT_DIR}/LICENSE)
file(GLOB BUNDLED_LICENCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/licences/*.txt)
add_custom_command(
  OUTPUT ${PAGE_DIR}/licences.html
  COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/platform/web/make_licences.mjs ${PAGE_DIR}/licences.html
    ${LICENCE_TEXTS} ${CMAKE_SOURCE_DIR}/platform/web/licences
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/make_licences.mjs ${LICENCE_TEXTS} ${BUNDLED_LICENCES}
  COMMENT "Writing the page's licences")
add_custom_command(
  OUTPUT ${PAGE_DIR}/scene-table.js
  COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/platform/web/make_scene_table.mjs ${QUILLMOOR_HEADLESS} ${PAGE_DIR}/scene-table.js
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/make_scene_table.mjs ${QUILLMOOR_HEADLESS}
  COMMENT "Writing the page's scene table")
list(APPEND PAGE_OUTPUTS ${PAGE_DIR}/scene-table.js)
add_custom_target(web-page ALL DEPENDS ${PAGE_OUTPUTS} ${PAGE_DIR}/licences.html quillmoor-web)

# The bundle for any static host: content-hashed names and an offline copy (a service
# worker), as a folder and as one zip.
find_program(ZIP_PROGRAM zip REQUIRED)
set(BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle)
set(BUNDLE_ZIP ${CMAKE_BINARY_DIR}/quillmoor-web.zip)
add_custom_command(
  OUTPUT ${BUNDLE_ZIP}
  COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/platform/web/make_bundle.mjs ${PAGE_DIR} ${BUNDLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${BUNDLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${BUNDLE_DIR} ${ZIP_PROGRAM} -qrX ${BUNDLE_ZIP} .
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/make_bundle.mjs ${PAGE_OUTPUTS} ${PAGE_DIR}/licences.html
    $<TARGET_FILE:quillmoor-web>
  COMMENT "Making the page's bundle for a static host")
add_custom_target(web-bundle ALL DEPENDS ${BUNDLE_ZIP})
add_dependencies(web-bundle web-page)
