# The Windows build (the `windows` preset, mingw-w64): one quorvane.exe that
# needs only Windows' own DLLs, with the data set beside it in a ZIP that runs
# from any folder it is unpacked in (cmake/WindowsInstall.cmake).
# 64-bit file offsets for the C runtime's off_t, lseek and stat.
add_compile_definitions(_FILE_OFFSET_BITS=64 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
# The C and C++ runtimes and winpthread linked in.
add_link_options(-static -static-libgcc -static-libstdc++)
# zlib from Debian's libz-mingw-w64-dev, linked in.
set(ZLIB_USE_STATIC_LIBS ON)
# The folder's layout: quorvane.exe at its top, data\ beside it (where the
# program looks for its data set), the documents as in the source tree.
set(CMAKE_INSTALL_BINDIR . CACHE PATH "Where quorvane.exe goes")
set(CMAKE_INSTALL_DOCDIR . CACHE PATH "Where the README goes")
