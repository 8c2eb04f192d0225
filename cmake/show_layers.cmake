# The show's layers, one object library each, for the desktop, headless and web
# builds alike. Each layer compiles against an include view that holds only the
# folders below it (links under build/include-views/), so a header included from
# a layer above fails to compile:
#
#   state  <-  video  <-  assets  <-  effects  <-  show
#
# with the seam headers of platform/ (platform/*.h: declarations only) visible to
# all of them. music/ (the player over libopenmpt) and platform/common/ (what every
# back end shares) sit beside the show, above state and video.
#
# quillmoor_show_layers(CONVERTER) converts the assets with CONVERTER (the
# asset-convert target, or the native program's path in the web build), defines
# the targets and sets SHOW_LAYERS (the object libraries a program links) in the
# caller's scope.

file(GLOB QUILLMOOR_SEAM_HEADERS RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/*.h)

# quillmoor_include_view(TARGET ENTRY...): TARGET compiles against a folder of links
# to the given source folders (or single files), nothing else of the project.
function(quillmoor_include_view target)
  set(view ${CMAKE_BINARY_DIR}/include-views/${target})
  file(REMOVE_RECURSE ${view})
  foreach(entry ${ARGN})
    get_filename_component(parent ${view}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${entry} ${view}/${entry} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# quillmoor_layer(NAME SOURCES file... SEES folder... [HEADERS folder...]): one
# layer's object library. Each header in the HEADERS folders (those the layer owns)
# is also compiled alone against the same view (NAME_headers, built but never
# linked), so a header that only other layers include cannot reach upward either.
function(quillmoor_layer name)
  cmake_parse_arguments(layer "" "" "SOURCES;SEES;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${layer_SOURCES})
  quillmoor_include_view(${name} ${layer_SEES} ${QUILLMOOR_SEAM_HEADERS})
  set(checks "")
  foreach(folder ${layer_HEADERS})
    file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} check)
      set(check ${CMAKE_BINARY_DIR}/header-checks/${name}/${check}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
      list(APPEND checks ${check})
    endforeach()
  endforeach()
  if(checks)
    add_library(${name}_headers OBJECT ${checks})
    quillmoor_include_view(${name}_headers ${layer_SEES} ${QUILLMOOR_SEAM_HEADERS})
  endif()
endfunction()

function(quillmoor_show_layers converter)
  # The embedded blocks, made at build time from the PNG, GPL and S3M files.
  file(GLOB asset_files CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/assets/*.png ${CMAKE_SOURCE_DIR}/assets/*.gpl ${CMAKE_SOURCE_DIR}/assets/*.s3m)
  set(embedded_assets ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
  add_custom_command(
    OUTPUT ${embedded_assets}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${converter} ${CMAKE_SOURCE_DIR}/assets ${embedded_assets}
    DEPENDS ${converter} ${asset_files}
    COMMENT "Converting the show's assets into embedded blocks")

  file(GLOB state_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/state/*.cpp)
  file(GLOB video_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/video/*.cpp)
  file(GLOB assets_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.cpp)
  file(GLOB effects_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/effects/*.cpp)
  file(GLOB show_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/show/*.cpp)

  quillmoor_layer(quillmoor_state SOURCES ${state_sources} SEES state HEADERS state)
  quillmoor_layer(quillmoor_video SOURCES ${video_sources} SEES state video HEADERS video)
  quillmoor_layer(quillmoor_assets SOURCES ${assets_sources} ${embedded_assets} SEES state video assets HEADERS assets)
  quillmoor_layer(quillmoor_effects SOURCES ${effects_sources} SEES state video assets effects HEADERS effects)
  # The show drives the player through platform/player.h and starts the module from
  # the copy assets/ makes; it never sees music/ or the back ends.
  quillmoor_layer(quillmoor_show SOURCES ${show_sources} SEES state video assets effects show HEADERS show)

  # The effects' inner loops are a few instructions each: aligned to 32 bytes they never
  # straddle a fetch block, so their speed does not change with where the linker happens
  # to place them (unaligned, one zoom frame took 60 % longer after an unrelated change).
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-falign-loops=32 QUILLMOOR_ALIGN_LOOPS)
  if(QUILLMOOR_ALIGN_LOOPS)
    foreach(layer quillmoor_state quillmoor_video quillmoor_assets quillmoor_effects quillmoor_show)
      target_compile_options(${layer} PRIVATE -falign-loops=32)
    endforeach()
  endif()

  set(SHOW_LAYERS quillmoor_state quillmoor_video quillmoor_assets quillmoor_effects quillmoor_show
    PARENT_SCOPE)
endfunction()

# The player's sources common to the desktop's libopenmpt player and the page's
# worklet player (music/worklet/), and the shared platform code; both above the
# show's layers, beside each other.
# quillmoor_music_layer(NAME SOURCES file... [HEADERS folder...])
function(quillmoor_music_layer name)
  quillmoor_layer(${name} ${ARGN} SEES state music)
endfunction()
function(quillmoor_platform_common_layer name)
  file(GLOB common_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/common/*.cpp)
  quillmoor_layer(${name} SOURCES ${common_sources} SEES state video platform/common HEADERS platform/common)
endfunction()
