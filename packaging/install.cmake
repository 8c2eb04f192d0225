# Installing the show like any other program: the executables, the desktop entry
# with its icons, the AppStream metainfo, the manual pages and the documents, and
# the Debian package over them (`cpack --preset release`, see README "Installing").
# Included at the end of the top-level CMakeLists.txt, once every program target
# is defined.
include(GNUInstallDirs)

# The reverse-DNS name the desktop entry, the icons and the metainfo share.
set(QUILLMOOR_APP_ID io.github.quillmoor.quillmoor)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/generated/packaging)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
find_program(GZIP_PROGRAM gzip REQUIRED)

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
if(TARGET unit-tests)
  target_sources(unit-tests PRIVATE tools/icon_render.cpp)
endif()

# --- manual pages and the Debian changelog, compressed as Debian wants them ---
# gzip -n keeps name and time out of the file, so every build gives the same bytes.
set(SHOW_MAN_PAGES quillmoor-intro quillmoor-headless)
set(MAN_PAGES ${SHOW_MAN_PAGES})
if(TARGET quillmoor-capture)
  list(APPEND MAN_PAGES quillmoor-capture)
endif()
set(COMPRESSED_FILES)
foreach(page ${MAN_PAGES})
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.6)
  set(copy ${PACKAGING_OUT}/man/${page}.6)
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GZIP_PROGRAM} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}(6)")
  list(APPEND COMPRESSED_FILES ${copy}.gz)
endforeach()
add_custom_command(
  OUTPUT ${PACKAGING_OUT}/debian/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/debian/changelog
          ${PACKAGING_OUT}/debian/changelog.Debian
  COMMAND ${GZIP_PROGRAM} -9nf ${PACKAGING_OUT}/debian/changelog.Debian
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
list(APPEND COMPRESSED_FILES ${PACKAGING_OUT}/debian/changelog.Debian.gz)
add_custom_target(install-files ALL DEPENDS ${ICON_FILES} ${COMPRESSED_FILES})

# --- the package's fields ------------------------------------------------------
set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR "The Quillmoor team")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/quillmoor/quillmoor)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quillmoor team <quillmoor@example.org>")
# Each package's description: its summary line, then the long text.
set(CPACK_DEBIAN_SHOW_DESCRIPTION
  "demoscene intro of 1995 with VGA effects and tracker music
Quillmoor is a self-contained audiovisual show of about two and a quarter
minutes, written in 1995 for a PC with a VGA card, here as a native program:
the same 320x200 pictures in 256 colours, paced on the same 70 Hz refresh and
cued by its own Scream Tracker 3 module. A turning sun emblem, a title
picture, credit pages beside a waving mascot, a rotating object of translucent
triangles with glowing trails and a low-resolution finale under cycling colour
ramps.

The package holds the show in a window with sound (quillmoor-intro) and the
show on a virtual clock writing pictures and a WAV file (quillmoor-headless).
The recorder to video files, quillmoor-capture, is a package of its own, so
that the show does not bring the FFmpeg libraries.")

# The copyright file in Debian's machine-readable format, made from LICENSE so
# that the licence text is written once.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE QUILLMOOR_COPYRIGHT REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" QUILLMOOR_COPYRIGHT "${QUILLMOOR_COPYRIGHT}")
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" license "${license}")
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " QUILLMOOR_LICENSE_TEXT " ${license}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in ${PACKAGING_OUT}/debian/copyright @ONLY)

# --- what is installed -------------------------------------------------------
# In a plain install every program goes to bin/ (component "programs") beside
# everything else ("data", and "capture-data" for the recorder's own page). The
# Debian packages take the programs in games/, as Debian wants for section games,
# with Debian's copyright file, changelog and lintian notes: "debian" for the show's
# package, "capture-debian" for the recorder's (both excluded from a plain install).
set(SHOW_PROGRAMS quillmoor-intro quillmoor-headless)
set(PROGRAMS ${SHOW_PROGRAMS})
if(TARGET quillmoor-capture)
  list(APPEND PROGRAMS quillmoor-capture)
endif()
foreach(program ${PROGRAMS})
  target_link_options(${program} PRIVATE LINKER:-z,now)  # a read-only GOT from the start
endforeach()
install(TARGETS ${PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS ${SHOW_PROGRAMS} RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
if(TARGET quillmoor-capture)
  install(TARGETS quillmoor-capture RUNTIME DESTINATION games COMPONENT capture-debian EXCLUDE_FROM_ALL)
endif()
# Stripped as Debian strips (after CPack's own strip): without the compiler's notes.
foreach(program ${PROGRAMS})
  set(component debian)
  if(program STREQUAL quillmoor-capture)
    set(component capture-debian)
  endif()
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/${program}\" COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# The metainfo names every program installed with the show.
set(metainfo_source ${CMAKE_SOURCE_DIR}/packaging/${QUILLMOOR_APP_ID}.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${metainfo_source})
file(READ ${metainfo_source} metainfo)
if(NOT TARGET quillmoor-capture)
  string(REPLACE "    <binary>quillmoor-capture</binary>\n" "" metainfo "${metainfo}")
endif()
file(GENERATE OUTPUT ${PACKAGING_OUT}/${QUILLMOOR_APP_ID}.metainfo.xml CONTENT "${metainfo}")

install(FILES packaging/${QUILLMOOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT data)
install(FILES ${PACKAGING_OUT}/${QUILLMOOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT data)
foreach(size ${ICON_SIZES})
  install(FILES ${PACKAGING_OUT}/icons/emblem-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QUILLMOOR_APP_ID}.png COMPONENT data)
endforeach()
foreach(page ${SHOW_MAN_PAGES})
  install(FILES ${PACKAGING_OUT}/man/${page}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT data)
endforeach()
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT data)
install(FILES ${PACKAGING_OUT}/debian/copyright ${PACKAGING_OUT}/debian/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quillmoor COMPONENT debian EXCLUDE_FROM_ALL)
if(TARGET quillmoor-capture)
  install(FILES ${PACKAGING_OUT}/man/quillmoor-capture.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
          COMPONENT capture-data)
  # Every Debian package carries the copyright file and the changelog in its own folder.
  install(FILES ${PACKAGING_OUT}/debian/copyright ${PACKAGING_OUT}/debian/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmoor-capture COMPONENT capture-debian EXCLUDE_FROM_ALL)
  install(FILES packaging/debian/lintian-overrides-capture DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME quillmoor-capture COMPONENT capture-debian EXCLUDE_FROM_ALL)
endif()

# --- the Debian packages -------------------------------------------------------
# "quillmoor": the show, the headless program and everything around them;
# "quillmoor-capture": the recorder and its page, depending on the show's package
# of the same version. Each package's libraries come from dpkg-shlibdeps, so the
# FFmpeg libraries go with the recorder alone.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL data debian)
set(CPACK_COMPONENT_DATA_GROUP show)
set(CPACK_COMPONENT_DEBIAN_GROUP show)
set(CPACK_DEBIAN_SHOW_PACKAGE_NAME quillmoor)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
if(TARGET quillmoor-capture)
  list(APPEND CPACK_COMPONENTS_ALL capture-data capture-debian)
  set(CPACK_COMPONENT_CAPTURE-DATA_GROUP capture)
  set(CPACK_COMPONENT_CAPTURE-DEBIAN_GROUP capture)
  set(CPACK_DEBIAN_CAPTURE_PACKAGE_NAME quillmoor-capture)
  set(CPACK_DEBIAN_CAPTURE_PACKAGE_DEPENDS
      "quillmoor (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
  set(CPACK_DEBIAN_CAPTURE_DESCRIPTION
    "recorder of the Quillmoor intro to video files
quillmoor-capture renders the Quillmoor show, or a stretch of it, on the
virtual clock of quillmoor-headless, far faster than real time, to a video
file with its music through the FFmpeg libraries: a lossless archive copy
(FFV1 and FLAC in Matroska) or a compact one (H.264 and AAC in MP4, VP9 and
Opus in WebM), at any size and frame rate.")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/build-")
include(CPack)
