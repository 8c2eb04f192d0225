# Installing the show like any other program: the icon drawn from the show's
# sun emblem. Included at the end of the top-level CMakeLists.txt, once every
# program target is defined.
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/generated/packaging)

# --- the icon, drawn at build time from the show's sun emblem ----------------
add_executable(icon-convert tools/icon_convert.cpp tools/icon_render.cpp tools/png_io.cpp)
target_include_directories(icon-convert PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(icon-convert PRIVATE PNG::PNG)

set(ICON_SIZES 16 32 48 64 128 256)
set(ICON_FILES)
foreach(size ${ICON_SIZES})
  list(APPEND ICON_FILES ${PACKAGING_OUT}/icons/emblem-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_OUT}/icons
  COMMAND icon-convert ${CMAKE_SOURCE_DIR}/assets/sun_texture.png ${CMAKE_SOURCE_DIR}/assets/picture.gpl
          ${PACKAGING_OUT}/icons ${ICON_SIZES}
  DEPENDS icon-convert ${CMAKE_SOURCE_DIR}/assets/sun_texture.png ${CMAKE_SOURCE_DIR}/assets/picture.gpl
  COMMENT "Drawing the icons from the sun emblem")
add_custom_target(icons ALL DEPENDS ${ICON_FILES})
if(TARGET unit-tests)
  target_sources(unit-tests PRIVATE tools/icon_render.cpp)
endif()
