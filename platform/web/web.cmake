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
  ${CMAKE_SOURCE_DIR}/platform/web/page/quillmoor-page.js)
add_executable(quillmoor-web ${PLATFORM_WEB})
target_include_directories(quillmoor-web PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(quillmoor-web PRIVATE ${SHOW_LAYERS} quillmoor_web_player quillmoor_platform_common)
set_target_properties(quillmoor-web PROPERTIES OUTPUT_NAME quillmoor SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR}
  LINK_DEPENDS "${WEB_JS_LIBRARIES};${WEB_PRE_JS}")
set(WEB_LINK_OPTIONS
  -sENVIRONMENT=web
  # The show's waits give the page back to the browser: Asyncify unwinds and rewinds the show's stack.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  "-sASYNCIFY_IMPORTS=['WebSleepMs','WebHalt','WebMusicLoad']"
  -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_FUNCTIONS=['_main','_WebKeyEvent','_WebTakeNewestPicture','_WebSetGentle','_WebMusicStampArrived','_WebShowMusicPosition']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']")
foreach(library ${WEB_JS_LIBRARIES})
  list(APPEND WEB_LINK_OPTIONS "--js-library=${library}")
endforeach()
foreach(pre ${WEB_PRE_JS})
  list(APPEND WEB_LINK_OPTIONS "--pre-js=${pre}")
endforeach()
target_link_options(quillmoor-web PRIVATE ${WEB_LINK_OPTIONS})

# The page's other files beside the program.
set(PAGE_FILES
  ${CMAKE_SOURCE_DIR}/platform/web/page/index.html
  ${CMAKE_SOURCE_DIR}/music/worklet/quillmoor-music.js)
set(PAGE_OUTPUTS ${PAGE_DIR}/index.html ${PAGE_DIR}/quillmoor-music.js ${PAGE_DIR}/libopenmpt.worklet.js
  ${PAGE_DIR}/LICENSE-libopenmpt-chiptune3.txt)
add_custom_command(
  OUTPUT ${PAGE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E copy ${PAGE_FILES} ${LIBOPENMPT_JS} ${PAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${LIBOPENMPT_DIR}/LICENSE ${PAGE_DIR}/LICENSE-libopenmpt-chiptune3.txt
  DEPENDS ${PAGE_FILES} ${LIBOPENMPT_JS} ${LIBOPENMPT_DIR}/LICENSE
  COMMENT "Putting the page together in ${PAGE_DIR}")
add_custom_target(web-page ALL DEPENDS ${PAGE_OUTPUTS} quillmoor-web)
