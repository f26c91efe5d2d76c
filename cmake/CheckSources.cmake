# Checks of the sources that the compiler can't make, run as build steps:
#
#   cmake -DCHECK=layers -DSOURCE_DIR=<src> -P CheckSources.cmake
#     host/ includes only host/; host/, game/, gfx/ and keyboard/ include nothing
#     of platform/, and of host/ the program (game/, gfx/, keyboard/) includes
#     host/host.h alone; the platform kit's shared parts (the files at the top
#     of platform/, live/ and session/) include no backend's folder (sdl/, web/,
#     headless/, posix/, windows/); picture/ includes nothing of platform/'s
#     folders but its own; live/ and session/ include nothing of each other,
#     and no header of theirs or picture/'s includes run.h or backend.h (the run
#     includes them); no include is written relative ("./", "../"),
#     which would slip past these names; SDL and Xlib (X11/) are included only under platform/sdl/,
#     Emscripten only under platform/web/, Windows' own headers only under
#     platform/windows/ and FFmpeg's libraries (libav*/) only by
#     platform/session/video.*.
#   cmake -DCHECK=exceptions -DSOURCE_DIR=<src> -DFILES=<a|b|...> -P CheckSources.cmake
#     the files of src/ that throw or catch (platform/sdl/ aside, which the
#     browser build has not) are exactly FILES (paths under src/), the files
#     the browser build compiles with exceptions.
#   cmake -DCHECK=globals -DNM=<nm> -DLIBRARIES=<a|b|...> -DALLOWED=<x|y|...> -P CheckSources.cmake
#     the objects of LIBRARIES (the program's static libraries) define no
#     writable variable (.data, .bss, thread-local or common) but ALLOWED:
#     the program's memory is those values and nothing beside them, so that a
#     checkpoint's copy of them is the whole program. Names the compiler makes
#     for itself (a leading "__", "." or "DW.ref.") are not the program's.
#
# Each check prints every file that breaks it and fails.

cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(failures "")

# The quoted and angled includes of `file`, one "name" per entry.
function(includes_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "layers")
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
  foreach(rel IN LISTS sources)
    includes_of(${SOURCE_DIR}/${rel} names)
    foreach(name IN LISTS names)
      if(rel MATCHES "^(host|game|gfx|keyboard)/" AND name MATCHES "^platform/")
        list(APPEND failures "${rel}: includes ${name}: the program and the machine never see the platform")
      endif()
      if(rel MATCHES "^host/" AND name MATCHES "^(game|gfx|keyboard|platform)/")
        list(APPEND failures "${rel}: includes ${name}: the machine includes only host/")
      endif()
      if(rel MATCHES "^(game|gfx|keyboard)/" AND name MATCHES "^host/" AND NOT name STREQUAL "host/host.h")
        list(APPEND failures "${rel}: includes ${name}: the program sees the machine through host/host.h alone")
      endif()
      if(rel MATCHES "^platform/([^/]*|(live|session)/.*)$" AND name MATCHES "^platform/(sdl|web|headless|posix|windows)/")
        list(APPEND failures "${rel}: includes ${name}: the platform kit's shared parts include no backend's folder")
      endif()
      if(rel MATCHES "^platform/picture/" AND name MATCHES "^platform/[^/]+/" AND NOT name MATCHES "^platform/picture/")
        list(APPEND failures "${rel}: includes ${name}: the picture's parts stand on the machine alone, for live/ and session/ both")
      endif()
      if(rel MATCHES "^platform/live/" AND name MATCHES "^platform/session/")
        list(APPEND failures "${rel}: includes ${name}: live/ and session/ share through picture/ and the top of platform/, never each other")
      endif()
      if(rel MATCHES "^platform/session/" AND name MATCHES "^platform/live/")
        list(APPEND failures "${rel}: includes ${name}: live/ and session/ share through picture/ and the top of platform/, never each other")
      endif()
      if(rel MATCHES "^platform/(session|picture|live)/.*\\.h$" AND name MATCHES "^platform/(run|backend)\\.h$")
        list(APPEND failures "${rel}: includes ${name}: the run includes the session's headers, never the other way round")
      endif()
      if(name MATCHES "^\\.\\.?/")
        list(APPEND failures "${rel}: includes ${name}: an include names its file from src/, never relative")
      endif()
      if(name MATCHES "^SDL" AND NOT rel MATCHES "^platform/sdl/")
        list(APPEND failures "${rel}: includes ${name}: SDL belongs to platform/sdl/ alone")
      endif()
      if(name MATCHES "^X11/" AND NOT rel MATCHES "^platform/sdl/")
        list(APPEND failures "${rel}: includes ${name}: Xlib belongs to platform/sdl/ alone")
      endif()
      if(name MATCHES "^emscripten" AND NOT rel MATCHES "^platform/web/")
        list(APPEND failures "${rel}: includes ${name}: Emscripten belongs to platform/web/ alone")
      endif()
      if(name MATCHES "^(windows|shellapi|shlobj)\\.h$" AND NOT rel MATCHES "^platform/windows/")
        list(APPEND failures "${rel}: includes ${name}: Windows' own headers belong to platform/windows/ alone")
      endif()
      if(name MATCHES "^libav" AND NOT rel MATCHES "^platform/session/video\\.(cpp|h)$")
        list(APPEND failures "${rel}: includes ${name}: FFmpeg's libraries belong to platform/session/video.* alone")
      endif()
    endforeach()
  endforeach()
elseif(CHECK STREQUAL "exceptions")
  string(REPLACE "|" ";" FILES "${FILES}")
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^platform/sdl/")
  set(throwing "")
  foreach(rel IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "(throw|catch)")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "(^|[^A-Za-z0-9_])(throw|catch)([^A-Za-z0-9_]|$)")
        list(APPEND throwing ${rel})
        break()
      endif()
    endforeach()
  endforeach()
  foreach(rel IN LISTS throwing)
    if(NOT rel IN_LIST FILES)
      list(APPEND failures "${rel}: throws or catches but is not compiled with exceptions in the browser build")
    endif()
  endforeach()
  foreach(rel IN LISTS FILES)
    if(NOT rel IN_LIST throwing)
      list(APPEND failures "${rel}: compiled with exceptions in the browser build but neither throws nor catches")
    endif()
  endforeach()
elseif(CHECK STREQUAL "globals")
  string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
  string(REPLACE "|" ";" ALLOWED "${ALLOWED}")
  foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${NM} -f sysv -C ${library} OUTPUT_VARIABLE listing ERROR_VARIABLE error
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      list(APPEND failures "${library}: ${NM} failed: ${error}")
      continue()
    endif()
    string(REPLACE ";" "," listing "${listing}")
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    set(object "${library}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^Symbols from .*\\[(.*)\\]:$")
        set(object "${CMAKE_MATCH_1}")
        continue()
      endif()
      # Name|Value|Class|Type|Size|Line|Section
      if(NOT line MATCHES "^(.*)\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\|[^|]*\\|([^|]*)$")
        continue()
      endif()
      string(STRIP "${CMAKE_MATCH_1}" name)
      string(STRIP "${CMAKE_MATCH_2}" section)
      if(section MATCHES "^\\.data\\.rel\\.ro" OR NOT section MATCHES "^(\\.(data|bss|tdata|tbss)|\\*COM\\*)")
        continue()
      endif()
      if(name IN_LIST ALLOWED OR name MATCHES "^(__|\\.|DW\\.ref\\.)")
        continue()
      endif()
      list(APPEND failures "${object}: ${name} (${section}): a variable outside the program's memory, which is one Memory value a module: make it a field of its module's Memory")
    endforeach()
  endforeach()
else()
  message(FATAL_ERROR "CheckSources.cmake: CHECK must be layers, exceptions or globals, not '${CHECK}'")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Source check '${CHECK}' failed:\n  ${text}")
endif()
