# The recommended mux rate against a real multiplex: ffmpeg makes a few
# seconds of the largest VCD job (1151929 bit/s of CBR video, 224 kbit/s
# Layer II) from synthetic sources, muxes it at the rate vetro-check --fit
# recommends, and the delivery replay of vetro-check --probe must find no
# late access unit in it.
#   FFMPEG, TOOL, EMULATOR   the programs and what runs vetro-check
#   PREFIX                   what the tool needs before an absolute path (Z: under Wine)
cmake_minimum_required(VERSION 3.25)

set(seconds 4)
set(video_rate 1151929)
foreach(made IN ITEMS video.m1v audio.mp2 stream.mpg)
  file(REMOVE ${made})
endforeach()
set(quiet -nostdin -hide_banner -loglevel error -y)
set(video_encode -f lavfi -i testsrc=size=352x288:rate=25:duration=${seconds} -threads 2 -c:v mpeg1video
    -b:v ${video_rate} -minrate ${video_rate} -maxrate ${video_rate} -bufsize 327680 -g 15 -f mpeg1video video.m1v)
set(audio_encode -f lavfi -i sine=frequency=440:sample_rate=44100:duration=${seconds} -ac 2 -c:a mp2 -b:a 224k
    -f mp2 audio.mp2)
foreach(encode IN ITEMS video_encode audio_encode)
  execute_process(COMMAND ${FFMPEG} ${quiet} ${${encode}} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not make the stream (${rc}): ${err}")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} "${TOOL}" --json --fit --preset vcd --video-rate ${video_rate}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"recommended_mux_rate\": ([0-9]+)")
  message(FATAL_ERROR "vetro-check recommended no mux rate (${rc}): ${out}${err}")
endif()
set(units ${CMAKE_MATCH_1})
math(EXPR bit_s "${units} * 400")

execute_process(
  COMMAND ${FFMPEG} ${quiet} -i video.m1v -i audio.mp2 -c copy -f vcd -packetsize 2324 -muxpreload 0.44
          -muxrate ${bit_s} stream.mpg
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS stream.mpg)
  message(FATAL_ERROR "ffmpeg could not mux at ${units} units (${rc}): ${err}")
endif()

execute_process(COMMAND ${EMULATOR} "${TOOL}" --json --probe "${PREFIX}${CMAKE_CURRENT_BINARY_DIR}/stream.mpg"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR out MATCHES "\"D001:")
  message(FATAL_ERROR "the stream muxed at the recommended ${units} units does not play (${rc}): ${out}${err}")
endif()
message(STATUS "muxed at the recommended ${units} units, no access unit arrives late")
