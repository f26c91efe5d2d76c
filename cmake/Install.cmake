# What `cmake --install` puts under the prefix beside bin/quorvane and the data set.
install(FILES dist/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/io.github.quorvane.Quorvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES dist/quorvane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md docs/input-scripts.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The icons come from the data generator.
foreach(size 32 64 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/quorvane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvane.png)
endforeach()
