# The Debian package: `cmake --workflow --preset package` (or `./setup.sh package`)
# builds build/package/quorvane_VERSION_amd64.deb.
#
# It is made by CPack's DEB generator from the install rules that `cmake
# --install` already follows (cmake/Install.cmake), so there is one list of
# what gets installed, not a second one in a debian/ folder to keep in step;
# it needs no debhelper and no source package, only dpkg-dev for
# dpkg-shlibdeps and `file`. What Debian asks of a binary package beyond the
# plain install is switched on by QUORVANE_DEBIAN: the manual page and the
# changelog compressed, a copyright file, and Debian's hardening flags.

# Debian puts a game's program in /usr/games (its data stays in share/quorvane,
# where the program looks beside its own folder).
set(CMAKE_INSTALL_BINDIR games CACHE PATH "User executables (bin)")

# Debian's hardening flags, all of them (fortified functions, a relocation
# table read-only from the start, stack protector and clash protection), as
# dpkg-buildflags hands them to a Debian build. Its -g and -O2 are left out:
# the build type chooses those, so that the packaged program is built as the
# tested Release build is.
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          dpkg-buildflags --get ${kind} OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "QUORVANE_DEBIAN needs dpkg-buildflags (the dpkg-dev package)")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(REMOVE_ITEM flags -g -O2)
  list(JOIN flags " " debian_${kind})
endforeach()
string(APPEND CMAKE_C_FLAGS " ${debian_CPPFLAGS} ${debian_CFLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
foreach(kind EXE MODULE SHARED)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${debian_LDFLAGS}")
endforeach()

set(QUORVANE_DEBIAN_MAINTAINER "The Quorvane developers <developers@quorvane.invalid>"
    CACHE STRING "The Maintainer of the Debian package: a packager puts their own name and address here")

# The package's own documents, made at build time (cmake/DebianDocs.cmake):
# the changelog from the metainfo's releases, the copyright from LICENSE, and
# the manual page, compressed as Debian wants them.
set(QUORVANE_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
set(debian_docs ${QUORVANE_DEBIAN_DIR}/changelog.gz ${QUORVANE_DEBIAN_DIR}/copyright ${QUORVANE_DEBIAN_DIR}/quorvane.6.gz)
add_custom_command(
  OUTPUT ${debian_docs}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT_DIR=${QUORVANE_DEBIAN_DIR}
          -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${QUORVANE_DEBIAN_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/cmake/DebianDocs.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/DebianDocs.cmake ${PROJECT_SOURCE_DIR}/dist/io.github.quorvane.Quorvane.metainfo.xml
          ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/dist/quorvane.6
  COMMENT "Writing the Debian package's changelog, copyright and manual page"
  VERBATIM)
add_custom_target(quorvane_debian_docs ALL DEPENDS ${debian_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${QUORVANE_DEBIAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "steer a worm that never stops moving (VGA action game)")
# Lines of at most 80 columns, as dpkg shows them; CPack puts the space in
# front of each and a dot on the empty one.
set(CPACK_PACKAGE_DESCRIPTION [[Quorvane is a small VGA action game: a worm that never stops moving,
nine levels, 320x200 in 256 colours at the VGA's 70 Hz. Turn left and
right, keep clear of the walls and of your own trail, and grow past a
thousand points to reach the next level.

It comes with a free data set of its own, shows a sharp 4:3 picture in a
resizable window, reads real keyboard layouts, runs headless for tests,
records sessions that replay bit-exactly, and turns a recording into a
video.]])
# quorvane_VERSION_amd64.deb, Debian's own name for it.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the shared libraries that the program and the video module
# link (dpkg-shlibdeps), so it always names what this build really needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
include(CPack)
