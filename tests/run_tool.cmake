# Runs vetro-check as a process (through the emulator when cross-compiled)
# and checks its exit status and output.
#   TOOL, EMULATOR   the program and what runs it
#   ARGS             its arguments, separated by |
#   RC               the exit status expected
#   EXPECT           regular expressions the output must match, separated by @@
#   REJECT           a regular expression the output must not match
#   MODULES_FROM, LIBRARY, LIBRARY_NAME   copy these fixture modules, and the
#                    library under that name, into ./full/ first
cmake_minimum_required(VERSION 3.25)

if(MODULES_FROM)
  file(REMOVE_RECURSE full)
  file(MAKE_DIRECTORY full)
  file(GLOB modules "${MODULES_FROM}/*")
  file(COPY ${modules} DESTINATION full)
  file(COPY_FILE "${LIBRARY}" "full/${LIBRARY_NAME}")
endif()

string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${EMULATOR} "${TOOL}" ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}")
endif()
string(REPLACE "@@" ";" patterns "${EXPECT}")
foreach(pattern IN LISTS patterns)
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "output does not match '${pattern}'")
  endif()
endforeach()
if(REJECT AND "${out}${err}" MATCHES "${REJECT}")
  message(FATAL_ERROR "output matches '${REJECT}'")
endif()
