# A real multiplex against the predicted size: ffmpeg makes 30 seconds of
# CBR VCD (its VCD target muxes at 3528 units, 2324-byte packs) from
# synthetic sources, and vetro-check's --duration answer for the same job
# must agree with the file's size within 0.5 %.
#   FFMPEG, TOOL, EMULATOR   the programs and what runs vetro-check
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)

set(stream real-vcd.mpg)
file(REMOVE ${stream})
execute_process(
  COMMAND ${FFMPEG} -nostdin -hide_banner -loglevel error -y
          -f lavfi -i testsrc=size=352x288:rate=25:duration=30
          -f lavfi -i sine=frequency=440:sample_rate=44100:duration=30
          -target pal-vcd -threads 2 ${stream}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${stream})
  message(FATAL_ERROR "ffmpeg could not make the stream (${rc}): ${err}")
endif()
file(SIZE ${stream} actual)

emulated_run(COMMAND ${EMULATOR} "${TOOL}" --json --preset vcd --duration 30 OUT out ERR err RC rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"stream\": {[^}]*\"bytes\": ([0-9]+)")
  message(FATAL_ERROR "vetro-check gave no stream size (${rc}): ${out}${err}")
endif()
set(predicted ${CMAKE_MATCH_1})

math(EXPR difference "${actual} - ${predicted}")
if(difference LESS 0)
  math(EXPR difference "-${difference}")
endif()
message(STATUS "${stream}: ${actual} bytes, predicted ${predicted}, off by ${difference} bytes")
math(EXPR limit "${predicted} / 200")
if(difference GREATER limit)
  message(FATAL_ERROR "the stream has ${actual} bytes, ${difference} from the predicted ${predicted}: more than 0.5 %")
endif()
