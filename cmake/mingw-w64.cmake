# Cross-compiling for 64-bit Windows with Debian's mingw-w64. Only the -posix
# compilers have std::thread and std::mutex; the plain names point at the
# -win32 ones by default.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVANE_MINGW_TRIPLET}-windres)
set(CMAKE_STRIP ${QUORVANE_MINGW_TRIPLET}-strip)
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVANE_MINGW_TRIPLET})
# The cross-built SDL2 and GoogleTest (tools/windows/deps.sh), or those of
# the prefix in QUORVANE_WINDOWS_DEPS.
if(DEFINED ENV{QUORVANE_WINDOWS_DEPS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{QUORVANE_WINDOWS_DEPS})
else()
  get_filename_component(QUORVANE_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QUORVANE_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The build's own tools (the data generator) and the tests run through Wine,
# in the build's own prefix (tools/windows/wine.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine.sh)
