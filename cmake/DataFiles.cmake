# The free data set that tools/datagen draws, by name, and where it lands: the
# one list that the data set's build, the browser build's package and the
# install read.
set(QUORVANE_DATA_DIR ${CMAKE_BINARY_DIR}/data)  # tests and the game run from it
set(QUORVANE_DATA_FILES QUORVA.INI bold.fnt alku2.pcx menu.pcx zazid2.pcx loppu.pcx)
# The pictures with words on them, in English: what a run with language en
# reads in their place (src/host/datafile.h).
list(APPEND QUORVANE_DATA_FILES alku2.en.pcx menu.en.pcx loppu.en.pcx)
# The icons: the hicolor PNGs and SVG for the desktop, the 64x64 one as C++ for the window.
set(QUORVANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(QUORVANE_ICON_SIZES 32 48 64 256)
# The page's web app manifest wants 192 and 512 pixels as well.
set(QUORVANE_WEB_ICON_SIZES 192 512)
set(QUORVANE_ICON_FILES quorvane.svg quorvane-64.inc)
foreach(size ${QUORVANE_ICON_SIZES} ${QUORVANE_WEB_ICON_SIZES})
  list(APPEND QUORVANE_ICON_FILES quorvane-${size}.png)
endforeach()
