# vetro-check --plot and --csv on a probe test's stream (through the
# emulator when cross-compiled), and the files checked as a person would
# see them: the SVG parses as XML and renders to a PNG of its own size by a
# second renderer; the CSV has its table; the HTML page, opened in headless
# Chromium where there is one, has a mark for each finding at its time's
# place after its script ran, and a screenshot that is not blank.
#   TOOL, EMULATOR   the program and what runs it
#   MEDIA, NAME      the folder of the streams and the stream's name
#   AS               the format it is judged as
#   RC               the exit status expected
#   TAGS             the tags that must be marked, separated by |
#   WORK             the test's own folder, emptied first
#   XMLLINT, RSVG, CHROMIUM   the programs (CHROMIUM may be empty: skipped)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The stream beside the files, named alone: both builds then write the
# same bytes.
file(COPY_FILE "${MEDIA}/${NAME}" "${WORK}/${NAME}")
get_filename_component(stem "${NAME}" NAME_WE)
emulated_run(COMMAND ${EMULATOR} "${TOOL}" --probe "${NAME}" --as ${AS} --plot "${stem}.svg" --plot "${stem}.html"
             --csv "${stem}.csv" OPTIONS WORKING_DIRECTORY "${WORK}" OUT out ERR err RC rc)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}")
endif()
foreach(made IN ITEMS svg html csv)
  if(NOT EXISTS "${WORK}/${stem}.${made}")
    message(FATAL_ERROR "no ${stem}.${made} written")
  endif()
endforeach()

execute_process(COMMAND "${XMLLINT}" --noout "${WORK}/${stem}.svg" RESULT_VARIABLE lint ERROR_VARIABLE lint_err)
if(NOT lint STREQUAL "0")
  message(FATAL_ERROR "the SVG is no well-formed XML:\n${lint_err}")
endif()
file(READ "${WORK}/${stem}.svg" svg)
if(NOT svg MATCHES "^<svg [^>]*width=\"1280\" height=\"([0-9]+)(\\.[0-9])?\"")
  message(FATAL_ERROR "the SVG does not start with its size")
endif()
set(height ${CMAKE_MATCH_1})
execute_process(COMMAND "${RSVG}" "${WORK}/${stem}.svg" -o "${WORK}/${stem}.png" RESULT_VARIABLE rendered
                ERROR_VARIABLE render_err)
if(NOT rendered STREQUAL "0")
  message(FATAL_ERROR "the SVG does not render: ${render_err}")
endif()
# The PNG header's width and height, big-endian after its signature and
# the IHDR chunk's length and type.
function(png_size file out_width out_height)
  file(READ "${file}" header HEX OFFSET 16 LIMIT 8)
  string(SUBSTRING "${header}" 0 8 w)
  string(SUBSTRING "${header}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out_width} ${w} PARENT_SCOPE)
  set(${out_height} ${h} PARENT_SCOPE)
endfunction()
png_size("${WORK}/${stem}.png" png_width png_height)
if(NOT png_width EQUAL 1280 OR NOT png_height EQUAL height)
  message(FATAL_ERROR "rendered at ${png_width}x${png_height}, not 1280x${height}")
endif()

file(STRINGS "${WORK}/${stem}.csv" rows)
list(GET rows 0 header)
if(NOT header STREQUAL "kind,index,start_s,seconds,stream,bytes,bit_s,buffer_min_bytes,buffer_max_bytes,bound_bytes,faults,pictures")
  message(FATAL_ERROR "the CSV's header is '${header}'")
endif()
list(FILTER rows INCLUDE REGEX "^second,[0-9]+,[0-9]+,1,all,[0-9]+,[0-9]+,")
list(LENGTH rows seconds)
if(seconds LESS 2)
  message(FATAL_ERROR "the CSV has ${seconds} seconds of the whole")
endif()

string(REPLACE "|" ";" tags "${TAGS}")
foreach(tag IN LISTS tags)
  if(NOT svg MATCHES "class=\"mark [a-z]+\" id=\"mark-[0-9]+\" data-tag=\"${tag}\"")
    message(FATAL_ERROR "no mark of ${tag} in the SVG")
  endif()
endforeach()

if(NOT CHROMIUM)
  message(STATUS "no chromium: the page is not opened")
  return()
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(browser "${CHROMIUM}" --headless --disable-gpu --hide-scrollbars --user-data-dir=${WORK}/chromium)
if(uid STREQUAL "0")
  list(APPEND browser --no-sandbox)
endif()
execute_process(COMMAND ${browser} --dump-dom "file://${WORK}/${stem}.html" OUTPUT_VARIABLE dom ERROR_QUIET
                RESULT_VARIABLE opened TIMEOUT 60)
if(NOT opened STREQUAL "0")
  message(FATAL_ERROR "chromium did not open the page: ${opened}")
endif()
# The script ran: it counted the marks and listed each, linked to it.
string(REGEX MATCHALL "class=\"mark [a-z]+\" id=\"mark-" marks "${svg}")
list(LENGTH marks mark_count)
if(NOT dom MATCHES "data-marks=\"${mark_count}\"")
  message(FATAL_ERROR "the page's script did not count its ${mark_count} marks")
endif()
if(NOT svg MATCHES "data-left=\"([0-9.]+)\" data-width=\"([0-9.]+)\" data-duration=\"([0-9.]+)\"")
  message(FATAL_ERROR "the marks do not say their scale")
endif()
set(left ${CMAKE_MATCH_1})
set(width ${CMAKE_MATCH_2})
set(duration ${CMAKE_MATCH_3})
foreach(tag IN LISTS tags)
  # Each finding's mark at its time's place, and the text it shows.
  if(NOT dom MATCHES "id=\"mark-([0-9]+)\" data-tag=\"${tag}\" data-time=\"([0-9.]+)\" data-x=\"([0-9.]+)\"")
    message(FATAL_ERROR "no mark of ${tag} in the page")
  endif()
  set(index ${CMAKE_MATCH_1})
  set(time ${CMAKE_MATCH_2})
  set(x ${CMAKE_MATCH_3})
  # In tenths of a pixel, in integers: left + width * time / duration.
  string(REPLACE "." "" tenths "${x}")
  string(REPLACE "." "" left10 "${left}")
  string(REPLACE "." "" width10 "${width}")
  string(REPLACE "." "" time_ms "${time}")
  string(REPLACE "." "" duration_ms "${duration}")
  math(EXPR expected "${left10} + ${width10} * ${time_ms} / ${duration_ms}")
  math(EXPR off "${tenths} - ${expected}")
  if(off GREATER 2 OR off LESS -2)
    message(FATAL_ERROR "${tag}'s mark is at x ${x}, its time ${time} s puts it at ${expected} tenths")
  endif()
  if(NOT dom MATCHES "<a href=\"#mark-${index}\" class=\"finding\" data-x=\"${x}\">${tag} at [0-9]:[0-9][0-9]:[0-9][0-9][^<]*: ${tag}:")
    message(FATAL_ERROR "the list does not link ${tag} to its mark with its text")
  endif()
endforeach()
# A screenshot of the page, and of an empty one: the page's is no blank.
execute_process(COMMAND ${browser} --window-size=1280,1400 --screenshot=${WORK}/${stem}-page.png
                "file://${WORK}/${stem}.html" OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
file(WRITE "${WORK}/blank.html" "<!DOCTYPE html><html><body></body></html>\n")
execute_process(COMMAND ${browser} --window-size=1280,1400 --screenshot=${WORK}/blank.png
                "file://${WORK}/blank.html" OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
foreach(shot ${stem}-page blank)
  if(NOT EXISTS "${WORK}/${shot}.png")
    message(FATAL_ERROR "chromium took no screenshot ${shot}.png")
  endif()
endforeach()
png_size("${WORK}/${stem}-page.png" shot_width shot_height)
file(SIZE "${WORK}/${stem}-page.png" page_bytes)
file(SIZE "${WORK}/blank.png" blank_bytes)
math(EXPR blank_bytes4 "${blank_bytes} * 4")
if(NOT shot_width EQUAL 1280 OR page_bytes LESS blank_bytes4)
  message(FATAL_ERROR "the screenshot (${shot_width}x${shot_height}, ${page_bytes} bytes) looks blank beside an empty page's (${blank_bytes} bytes)")
endif()
