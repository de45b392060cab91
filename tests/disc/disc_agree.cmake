# Reads several inputs in one vetro-check --json call (through the
# emulator when cross-compiled) and checks that the answers agree where
# they must: each group's lines have the same job, packs, duration and
# streams (codec, packets, bytes, units per stream).
#   TOOL, EMULATOR   the program and what runs it
#   DIR, PREFIX      where the inputs lie, and what the tool needs before it
#   INPUTS           the inputs, relative to DIR, separated by |
#   RC               the exit status expected
#   LINES            the count of answers expected
#   GROUPS           groups of answer indices (from 0) separated by |, the
#                    indices of a group by commas
#   LSDVD            when set, lsdvd's XML: its titles' lengths must be the
#                    IFO times of the first input's titles
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)

string(REPLACE "|" ";" inputs "${INPUTS}")
set(args "")
foreach(input IN LISTS inputs)
  list(APPEND args "${PREFIX}${DIR}/${input}")
endforeach()
emulated_run(COMMAND ${EMULATOR} "${TOOL}" --json ${args} OUT out ERR err RC rc)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}")
endif()
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL LINES)
  message(FATAL_ERROR "${count} answers, expected ${LINES}")
endif()

set(signatures "")
foreach(line IN LISTS lines)
  string(JSON job GET "${line}" job)
  string(JSON packs GET "${line}" probe packs)
  string(JSON duration GET "${line}" probe duration_s)
  set(sig "${job} packs=${packs} duration=${duration}")
  string(JSON streams LENGTH "${line}" probe streams)
  math(EXPR last "${streams} - 1")
  foreach(i RANGE ${last})
    foreach(key codec packets bytes units)
      string(JSON v GET "${line}" probe streams ${i} ${key})
      string(APPEND sig " ${key}=${v}")
    endforeach()
  endforeach()
  string(REPLACE ";" "," sig "${sig}")
  list(APPEND signatures "${sig}")
endforeach()

string(REPLACE "|" ";" groups "${GROUPS}")
foreach(group IN LISTS groups)
  string(REPLACE "," ";" members "${group}")
  list(GET members 0 first)
  list(GET signatures ${first} want)
  foreach(m IN LISTS members)
    list(GET signatures ${m} got)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "answer ${m} differs from answer ${first}:\n${got}\n${want}")
    endif()
  endforeach()
endforeach()

if(LSDVD)
  file(READ "${LSDVD}" xml)
  # Both as numbers without trailing zeros: "2.000" and 2.0 are "2".
  string(REGEX MATCHALL "<length>[0-9.]+</length>" tagged "${xml}")
  set(lengths "")
  foreach(t IN LISTS tagged)
    string(REGEX REPLACE "<length>([0-9.]+)</length>" "\\1" n "${t}")
    string(REGEX REPLACE "(\\.[0-9]*[1-9])0+$" "\\1" n "${n}")
    string(REGEX REPLACE "\\.0*$" "" n "${n}")
    list(APPEND lengths "${n}")
  endforeach()
  list(GET lines 0 first_line)
  string(JSON disc_streams LENGTH "${first_line}" disc streams)
  set(ours "")
  math(EXPR last "${disc_streams} - 1")
  foreach(i RANGE ${last})
    string(JSON menu GET "${first_line}" disc streams ${i} menu)
    if(NOT menu)
      string(JSON seconds GET "${first_line}" disc streams ${i} ifo_seconds)
      string(REGEX REPLACE "(\\.[0-9]*[1-9])0+$" "\\1" seconds "${seconds}")
      string(REGEX REPLACE "\\.0*$" "" seconds "${seconds}")
      list(APPEND ours "${seconds}")
    endif()
  endforeach()
  if(NOT ours STREQUAL lengths)
    message(FATAL_ERROR "lsdvd's titles ${lengths}, ours ${ours}")
  endif()
endif()
