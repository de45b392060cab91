# Several inputs, each with its own --plot and --csv file named after it:
# the files are there, under those names, and none under the name given.
#   TOOL, EMULATOR, MEDIA, WORK   as plot_files.cmake
#   NAMES                         the inputs, separated by |
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE "|" ";" names "${NAMES}")
foreach(name IN LISTS names)
  file(COPY_FILE "${MEDIA}/${name}" "${WORK}/${name}")
endforeach()
emulated_run(COMMAND ${EMULATOR} "${TOOL}" --plot p.svg --csv p.csv ${names} OPTIONS WORKING_DIRECTORY "${WORK}"
             OUT out ERR err RC rc)
message(STATUS "exit ${rc}\n${out}${err}")
foreach(name IN LISTS names)
  get_filename_component(stem "${name}" NAME_WE)
  foreach(made p-${stem}.svg p-${stem}.csv)
    if(NOT EXISTS "${WORK}/${made}")
      message(FATAL_ERROR "no ${made} written")
    endif()
  endforeach()
endforeach()
foreach(given p.svg p.csv)
  if(EXISTS "${WORK}/${given}")
    message(FATAL_ERROR "${given} written: each input's file has its own name")
  endif()
endforeach()
