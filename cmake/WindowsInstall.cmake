# The Windows folder, and its ZIP (cpack -G ZIP, the `windows` package preset):
#   quorvane-VERSION-win64\quorvane.exe, data\ (the data set and the bundled
#   demo), README.md, LICENSE and docs\.
list(TRANSFORM QUORVANE_DATA_FILES PREPEND ${QUORVANE_DATA_DIR}/ OUTPUT_VARIABLE data_files)
install(FILES ${data_files} data/demo.txt DESTINATION data)
install(FILES README.md LICENSE DESTINATION .)
# The README's links all work in the folder, as in the source tree.
install(FILES docs/windows.md docs/input-scripts.md docs/web.md DESTINATION docs)
install(DIRECTORY docs/screenshots DESTINATION docs FILES_MATCHING PATTERN "*.png")

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_FILE_NAME quorvane-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
