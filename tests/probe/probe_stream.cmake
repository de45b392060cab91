# Probes one stream with vetro-check --json --probe (through the emulator
# when cross-compiled) and checks the job it read, and that each audio and
# video stream's codec, sample rate and channels agree with ffprobe's
# reading of the same file.
#   TOOL, EMULATOR   the program and what runs it
#   FILE             the stream
#   PREFIX           what the tool needs before FILE (Z: under Wine)
#   RC               the exit status expected
#   JOB              key=value pairs the "job" object must hold, separated by |
#   EXTRA            further arguments after --probe FILE, separated by |
#   EXPECT           regular expressions the output must match, separated by @@
#   REJECT           a regular expression the output must not match
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)

string(REPLACE "|" ";" extra "${EXTRA}")
emulated_run(COMMAND ${EMULATOR} "${TOOL}" --json --probe "${PREFIX}${FILE}" ${extra}
             OUT out ERR err RC rc)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}")
endif()
# Split by hand: a list would not split where a pattern holds a bracket.
set(rest "${EXPECT}")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "@@" at)
  if(at LESS 0)
    set(expect "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${at} expect)
    math(EXPR at "${at} + 2")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endif()
  if(NOT "${out}${err}" MATCHES "${expect}")
    message(FATAL_ERROR "output does not match '${expect}'")
  endif()
endwhile()
if(REJECT AND "${out}${err}" MATCHES "${REJECT}")
  message(FATAL_ERROR "output matches '${REJECT}'")
endif()

string(REPLACE "|" ";" pairs "${JOB}")
foreach(pair IN LISTS pairs)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
  string(JSON value GET "${out}" job ${CMAKE_MATCH_1})
  if(NOT value STREQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "job.${CMAKE_MATCH_1} is ${value}, expected ${CMAKE_MATCH_2}")
  endif()
endforeach()

# Both readings as sorted lists of codec/rate/channels.
set(ours "")
string(JSON count LENGTH "${out}" probe streams)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON codec GET "${out}" probe streams ${i} codec)
  if(codec MATCHES "video$")
    list(APPEND ours "${codec}")
  elseif(codec MATCHES "^(mp1|mp2|mp3|ac3|lpcm|dts)$")
    string(JSON rate GET "${out}" probe streams ${i} sample_rate)
    string(JSON channels GET "${out}" probe streams ${i} channels)
    string(REPLACE "lpcm" "pcm_dvd" codec "${codec}")
    list(APPEND ours "${codec}/${rate}/${channels}")
  endif()
endforeach()
file(READ "${FILE}.ffprobe" probed)
set(theirs "")
string(JSON count LENGTH "${probed}" streams)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON type GET "${probed}" streams ${i} codec_type)
  string(JSON codec GET "${probed}" streams ${i} codec_name)
  if(type STREQUAL "video")
    list(APPEND theirs "${codec}")
  elseif(type STREQUAL "audio")
    string(JSON rate GET "${probed}" streams ${i} sample_rate)
    string(JSON channels GET "${probed}" streams ${i} channels)
    list(APPEND theirs "${codec}/${rate}/${channels}")
  endif()
endforeach()
list(SORT ours)
list(SORT theirs)
if(NOT ours STREQUAL theirs)
  message(FATAL_ERROR "streams read as '${ours}', ffprobe reads '${theirs}'")
endif()
