# The Debian package (scripts/package runs CPack on it): everything `cmake --install` puts
# under the prefix, installed to /usr, with the copyright and changelog Debian asks for. The
# dependencies come from the programs' shared libraries, plus what they open by name at run time:
# the bitmap and outline fonts, the General MIDI sound font and Qt's window-system plugins.
set(VX_PACKAGE_MAINTAINER "Vextor developers <maintainers@vextor.example>")
set(VX_PACKAGE_DATE "Sat, 02 Jan 2027 12:00:00 +0000")  # the release of ${PROJECT_VERSION}

set(package_gen ${CMAKE_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/assets/package/changelog.in ${package_gen}/changelog @ONLY)
add_custom_command(OUTPUT ${package_gen}/changelog.gz
  COMMAND gzip -9nf -k ${package_gen}/changelog
  DEPENDS ${package_gen}/changelog
  COMMENT "Package changelog")
add_custom_target(vx_package_docs ALL DEPENDS ${package_gen}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/assets/package/copyright ${package_gen}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vextor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle games where you turn the stage to change where things fall")
# CPack indents every line after the first by one space, as the control file wants it.
set(CPACK_PACKAGE_DESCRIPTION "A small family of single-player puzzle games with a stage editor.
vextor3 is the turning-maze game, in full screen: turn the whole stage so
that the piece falls where you need it, collect every item and keep off the
hazards (50 stages). zolbrook, its stage editor, edits, saves and plays ten
stages of your own. Vextor2, the second game of the series, runs in a small
window: walk, flip the fall between down and up and take every star
(30 stages).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian wants X font packages recommended, not depended on: apt installs them all the same,
# and without them the text is drawn with the outline face alone.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, timgm6mb-soundfont, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-shinonome, xfonts-mplus")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
