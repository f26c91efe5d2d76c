# Finishes the page's folder after a build (cmake -P, from the web build):
# writes the service worker with the version, a digest of every file, and the
# list of files to keep offline (all but the install icons); then puts a precompressed .gz (and a .br, when
# Debian's brotli is there) beside each file that compresses, for a server to
# send as it is. Inputs: SITE (the folder), TEMPLATE (web/sw.js), STAMP.
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(FILTER files EXCLUDE REGEX "\\.(gz|br)$")
list(REMOVE_ITEM files sw.js)
list(SORT files)

set(digests "")
set(listed "'./'")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  # The icons are fetched when the page is installed, and the video muxer when
  # a video is made, not to play: neither is kept, so a first visit stays small.
  if(NOT f MATCHES "\\.png$" AND NOT f MATCHES "^mediabunny")
    string(APPEND listed ", '${f}'")
  endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "@FILES@" "${listed}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")

# Copies of files that are gone (renamed, removed) go too.
file(GLOB compressed RELATIVE ${SITE} ${SITE}/*.gz ${SITE}/*.br)
foreach(c ${compressed})
  string(REGEX REPLACE "\\.(gz|br)$" "" original ${c})
  if(NOT EXISTS ${SITE}/${original})
    file(REMOVE ${SITE}/${c})
  endif()
endforeach()

find_program(GZIP gzip REQUIRED)
find_program(BROTLI brotli)
foreach(f ${files} sw.js)
  if(f MATCHES "\\.png$")
    continue()  # already compressed
  endif()
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${SITE}/${f} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${SITE}/${f}")
  endif()
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${SITE}/${f} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli failed on ${SITE}/${f}")
    endif()
  endif()
endforeach()
file(TOUCH ${STAMP})
