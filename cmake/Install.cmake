# What `cmake --install` puts under the prefix beside bin/quorvane and the data set.
# The Windows build has a folder of its own (cmake/Windows.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstall.cmake)
  return()
endif()
install(FILES dist/io.github.quorvane.Quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/io.github.quorvane.Quorvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The Debian package has its manual page compressed, and a changelog and a
# copyright file beside the README (cmake/Debian.cmake).
if(QUORVANE_DEBIAN)
  install(FILES ${QUORVANE_DEBIAN_DIR}/quorvane.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${QUORVANE_DEBIAN_DIR}/changelog.gz ${QUORVANE_DEBIAN_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES dist/quorvane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
# The documentation keeps the tree's layout, so that every link of the README
# (the screenshots, the input script format, the bundled demo) works in the
# installed copy as it does here.
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/input-scripts.md docs/web.md docs/windows.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")
install(FILES data/demo.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/data)
# The video module, where the program looks for it from bin/ (src/CMakeLists.txt).
if(TARGET quorvane_video)
  install(TARGETS quorvane_video LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvane)
endif()
# The data set and the icons come from the data generator.
list(TRANSFORM QUORVANE_DATA_FILES PREPEND ${QUORVANE_DATA_DIR}/ OUTPUT_VARIABLE data_files)
install(FILES ${data_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane)
foreach(size ${QUORVANE_ICON_SIZES})
  install(FILES ${QUORVANE_ICON_DIR}/quorvane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvane.png)
endforeach()
install(FILES ${QUORVANE_ICON_DIR}/quorvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
