# Runs vetro-check as a process (through the emulator when cross-compiled)
# and checks its exit status and output.
#   TOOL, EMULATOR   the program and what runs it
#   ARGS             its arguments, separated by |
#   RC               the exit status expected
#   EXPECT           regular expressions the output must match, separated by @@
#   REJECT           a regular expression the output must not match
#   INPUT            a file to give it as standard input
#   STDOUT_BYTES     standard output must be exactly this many bytes (it is
#                    then not matched against EXPECT, which sees stderr)
#   ABSENT           a file that must not exist afterwards
#   STDOUT           "full": standard output is /dev/full (every write fails
#                    for want of space); "closed": it is not open at all
#   MODULES_FROM, LIBRARY, LIBRARY_NAME, SETUP_DIR   copy the library under
#                    that name into ./SETUP_DIR/ first, and the modules of
#                    MODULES_FROM beside it (none when it is "none")
#   BREAK            FILE|HOW: then make the module FILE there unusable, HOW
#                    being garbage, empty, folder, or the name of another
#                    module whose file it becomes
#   MKFIFO           a FIFO to make first, which must still be one afterwards
#   PREPARE          arguments of a run before, separated by |, that ends
#                    with "--dump FILE": FILE must then hold a whole record
# The working directory is the test's own: whatever an earlier run left in
# it is removed first.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/match_output.cmake)

get_filename_component(work_parent "${CMAKE_CURRENT_BINARY_DIR}" DIRECTORY)
if(NOT work_parent MATCHES "/tool-work$")
  message(FATAL_ERROR "runs only in a test's own directory under tool-work/, which it empties first")
endif()
file(GLOB leftovers LIST_DIRECTORIES true "*")
if(leftovers)
  file(REMOVE_RECURSE ${leftovers})
endif()

if(SETUP_DIR)
  file(REMOVE_RECURSE "${SETUP_DIR}")
  file(MAKE_DIRECTORY "${SETUP_DIR}")
  if(NOT MODULES_FROM MATCHES "/none$")
    file(GLOB modules "${MODULES_FROM}/*")
    file(COPY ${modules} DESTINATION "${SETUP_DIR}")
  endif()
  file(COPY_FILE "${LIBRARY}" "${SETUP_DIR}/${LIBRARY_NAME}")
endif()
if(PREPARE)
  string(REPLACE "|" ";" prepare "${PREPARE}")
  list(FIND prepare "--dump" at)
  math(EXPR at "${at} + 1")
  list(GET prepare ${at} record)
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${prepare} OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS "${record}")
    message(FATAL_ERROR "the run before wrote no '${record}'")
  endif()
  file(SIZE "${record}" size)
  if(NOT size EQUAL 1033)
    message(FATAL_ERROR "the run before wrote ${size} bytes to '${record}', not 1033")
  endif()
endif()
if(BREAK)
  string(REPLACE "|" ";" break_spec "${BREAK}")
  list(GET break_spec 0 broken)
  list(GET break_spec 1 how)
  set(broken "${SETUP_DIR}/${broken}")
  file(REMOVE "${broken}")
  if(how STREQUAL "garbage")
    file(WRITE "${broken}" "not a library at all\n")
  elseif(how STREQUAL "empty")
    file(WRITE "${broken}" "")
  elseif(how STREQUAL "folder")
    file(MAKE_DIRECTORY "${broken}")
  else()
    file(COPY_FILE "${SETUP_DIR}/${how}" "${broken}")
  endif()
endif()
if(MKFIFO)
  execute_process(COMMAND mkfifo "${MKFIFO}" COMMAND_ERROR_IS_FATAL ANY)
endif()

string(REPLACE "|" ";" args "${ARGS}")
set(redirect "")
if(INPUT)
  list(APPEND redirect INPUT_FILE "${INPUT}")
endif()
set(command ${EMULATOR} "${TOOL}" ${args})
set(capture OUT out)
if(STDOUT_BYTES)
  list(APPEND redirect OUTPUT_FILE stdout.bin)
  set(capture "")
elseif(STDOUT STREQUAL "full")
  list(APPEND redirect OUTPUT_FILE /dev/full)
  set(capture "")
elseif(STDOUT STREQUAL "closed")
  set(command sh -c "exec \"$@\" >&-" sh ${command})
endif()
emulated_run(COMMAND ${command} OPTIONS ${redirect} ${capture} ERR err RC rc)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}")
endif()
if(STDOUT_BYTES)
  file(SIZE stdout.bin size)
  if(NOT size EQUAL STDOUT_BYTES)
    message(FATAL_ERROR "standard output has ${size} bytes, expected ${STDOUT_BYTES}")
  endif()
endif()
vetro_match_output("${out}${err}" "${EXPECT}" "${REJECT}")
if(ABSENT AND EXISTS "${ABSENT}")
  message(FATAL_ERROR "'${ABSENT}' exists, and should not")
endif()
if(MKFIFO)
  execute_process(COMMAND test -p "${MKFIFO}" RESULT_VARIABLE not_fifo)
  if(not_fifo)
    message(FATAL_ERROR "'${MKFIFO}' is no longer a FIFO")
  endif()
endif()
