# The Debian package's documents (cmake/Debian.cmake), in OUT_DIR:
#   changelog.gz   one entry per release of the metainfo, newest first
#   copyright      LICENSE in Debian's machine-readable form
#   quorvane.6.gz  the manual page
# Run as `cmake -DSOURCE_DIR=… -DOUT_DIR=… -DVERSION=… -DMAINTAINER=… -P DebianDocs.cmake`.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${OUT_DIR})

# gzip -9n: no name or time stamp in the header, so that the same input always
# makes the same file.
function(compress from to)
  execute_process(COMMAND gzip -9nc ${from} OUTPUT_FILE ${to} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${from}")
  endif()
endfunction()

# The paragraph `text` as changelog lines: "  * " before the first, four
# spaces before the rest, none longer than 80 columns.
function(bullet text out)
  string(REGEX REPLACE "[ \t\r\n]+" ";" words "${text}")
  set(lines "")
  set(line "  *")
  foreach(word ${words})
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 80 AND NOT line MATCHES "^ *\\*?$")
      string(APPEND lines "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  set(${out} "${lines}${line}\n" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE_DIR}/dist/io.github.quorvane.Quorvane.metainfo.xml metainfo)
string(REGEX MATCH "<releases>.*</releases>" releases "${metainfo}")
# One list item from each release's start to the next one's, whether it has a
# description (<release …>…</release>) or none (<release …/>).
# A ';' in the text would split CMake's lists: it is carried as a record
# separator and put back at the end.
string(ASCII 30 semicolon)
string(REPLACE ";" "${semicolon}" releases "${releases}")
string(REPLACE "<release " ";<release " releases_list "${releases}")
set(changelog "")
set(newest "")
foreach(item ${releases_list})
  if(NOT item MATCHES "<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
    continue()
  endif()
  set(version ${CMAKE_MATCH_1})
  set(date ${CMAKE_MATCH_2})
  if(newest STREQUAL "")
    set(newest ${version})
  endif()
  execute_process(COMMAND date -u -R -d "${date} 00:00:00 UTC" OUTPUT_VARIABLE when
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the metainfo's release ${version} has a date that date(1) can't read: ${date}")
  endif()
  string(APPEND changelog "quorvane (${version}) unstable; urgency=medium\n\n")
  string(REGEX MATCHALL "<p>[^<]*</p>" paragraphs "${item}")
  if(NOT paragraphs)
    set(paragraphs "<p>Release ${version}.</p>")
  endif()
  foreach(p ${paragraphs})
    string(REGEX REPLACE "</?p>" "" p "${p}")
    string(REPLACE "&lt;" "<" p "${p}")
    string(REPLACE "&gt;" ">" p "${p}")
    string(REPLACE "&amp;" "&" p "${p}")
    string(STRIP "${p}" p)
    bullet("${p}" lines)
    string(APPEND changelog "${lines}")
  endforeach()
  string(APPEND changelog "\n -- ${MAINTAINER}  ${when}\n\n")
endforeach()
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "the metainfo's newest release is '${newest}', the program is ${VERSION}")
endif()
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
string(REPLACE "${semicolon}" ";" changelog "${changelog}")
file(WRITE ${OUT_DIR}/changelog "${changelog}")
compress(${OUT_DIR}/changelog ${OUT_DIR}/changelog.gz)

# The licence text as the copyright file's License: paragraph: every line one
# space in, an empty line a lone dot.
file(READ ${SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^MIT License\n\n(Copyright [^\n]*)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
endif()
set(notice ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n" "\n " terms "${terms}")
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" holder "${notice}")
file(WRITE ${OUT_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: quorvane\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${terms}\n")

compress(${SOURCE_DIR}/dist/quorvane.6 ${OUT_DIR}/quorvane.6.gz)
