# vetro-check --probe - on a stream that comes through a pipe, which hands
# it over as the writer's pieces arrive, against --probe of the file itself:
# the same exit status and the same answer, the file's name aside.
#   TOOL, EMULATOR   the program and what runs it
#   FILE             the stream
#   PREFIX           what the tool needs before FILE (Z: under Wine)
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} "${TOOL}" --json --probe "${PREFIX}${FILE}"
                OUTPUT_VARIABLE from_file ERROR_VARIABLE file_err RESULT_VARIABLE file_rc)
# dd hands the bytes on in pieces of 1000.
execute_process(COMMAND dd "if=${FILE}" bs=1000 status=none COMMAND ${EMULATOR} "${TOOL}" --json --probe -
                OUTPUT_VARIABLE from_pipe ERROR_VARIABLE pipe_err RESULT_VARIABLE pipe_rc)
message(STATUS "file: exit ${file_rc}\n${from_file}${file_err}\npipe: exit ${pipe_rc}\n${from_pipe}${pipe_err}")
if(NOT file_rc STREQUAL pipe_rc)
  message(FATAL_ERROR "exit status ${pipe_rc} through the pipe, ${file_rc} from the file")
endif()
string(JSON from_file SET "${from_file}" probe file "\"-\"")
string(JSON from_pipe SET "${from_pipe}" probe file "\"-\"")
if(NOT from_file STREQUAL from_pipe)
  message(FATAL_ERROR "the pipe's answer is not the file's")
endif()
string(JSON packs GET "${from_pipe}" probe packs)
if(packs LESS 100)
  message(FATAL_ERROR "only ${packs} packs read")
endif()
