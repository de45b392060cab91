# The recommended mux rate against real multiplexes: ffmpeg makes a few
# seconds of each job from synthetic sources (CBR video), muxes it at the
# rate vetro-check --fit recommends, and the delivery replay of
# vetro-check --probe must find no late access unit in it. The jobs: the
# largest VCD (1151929 bit/s of video, 224 kbit/s Layer II), and a DVD with
# 8 Mbit/s of video, AC-3 448 and a second AC-3 track of 192, whose
# recommended rate counts both tracks.
#   FFMPEG, TOOL, EMULATOR   the programs and what runs vetro-check
#   PREFIX                   what the tool needs before an absolute path (Z: under Wine)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)

set(seconds 4)
set(quiet -nostdin -hide_banner -loglevel error -y)

function(ffmpeg_run what)
  execute_process(COMMAND ${FFMPEG} ${quiet} ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not ${what} (${rc}): ${err}")
  endif()
endfunction()

function(audio_stream path codec rate kbit)
  ffmpeg_run("make ${path}" -f lavfi -i sine=frequency=440:sample_rate=${rate}:duration=${seconds} -ac 2 -c:a ${codec}
             -b:a ${kbit}k -f ${codec} ${path})
endfunction()

# NAME "VIDEO INPUT" "FIT ARGS" "MUX ARGS" AUDIO_PATHS...: muxes the video
# and the audio at the recommended rate and replays the result.
function(plays name video_input fit_args mux_args)
  emulated_run(COMMAND ${EMULATOR} "${TOOL}" --json --fit ${fit_args} OUT out ERR err RC rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\"recommended_mux_rate\": ([0-9]+)")
    message(FATAL_ERROR "${name}: vetro-check recommended no mux rate (${rc}): ${out}${err}")
  endif()
  set(units ${CMAKE_MATCH_1})
  math(EXPR bit_s "${units} * 400")
  set(inputs ${video_input})
  set(maps -map 0:v)
  set(index 1)
  foreach(audio IN LISTS ARGN)
    list(APPEND inputs -i ${audio})
    list(APPEND maps -map ${index}:a)
    math(EXPR index "${index} + 1")
  endforeach()
  file(REMOVE ${name}.mpg)
  ffmpeg_run("mux ${name} at ${units} units" ${inputs} ${maps} -c copy ${mux_args} -muxrate ${bit_s} ${name}.mpg)
  emulated_run(COMMAND ${EMULATOR} "${TOOL}" --json --probe "${PREFIX}${CMAKE_CURRENT_BINARY_DIR}/${name}.mpg"
               OUT out ERR err RC rc)
  if(NOT rc EQUAL 0 OR out MATCHES "\"D001:")
    message(FATAL_ERROR "${name} muxed at the recommended ${units} units does not play (${rc}): ${out}${err}")
  endif()
  message(STATUS "${name}: muxed at the recommended ${units} units, no access unit arrives late")
endfunction()

set(vcd_video 1151929)
ffmpeg_run("make the VCD video" -f lavfi -i testsrc=size=352x288:rate=25:duration=${seconds} -threads 2
           -c:v mpeg1video -b:v ${vcd_video} -minrate ${vcd_video} -maxrate ${vcd_video} -bufsize 327680 -g 15
           -f mpeg1video vcd.m1v)
audio_stream(vcd.mp2 mp2 44100 224)
plays(vcd "-i;vcd.m1v" "--preset;vcd;--video-rate;${vcd_video}" "-f;vcd;-packetsize;2324;-muxpreload;0.44" vcd.mp2)

ffmpeg_run("make the DVD video" -f lavfi -i testsrc=size=720x576:rate=25:duration=${seconds} -threads 2
           -c:v mpeg2video -b:v 8M -minrate 8M -maxrate 8M -bufsize 1835008 -g 15 -f mpeg2video dvd.m2v)
audio_stream(dvd-448.ac3 ac3 48000 448)
audio_stream(dvd-192.ac3 ac3 48000 192)
# ffmpeg reads no time stamps from a raw MPEG-2 video stream: genpts makes them.
plays(dvd_two_audio "-fflags;+genpts;-i;dvd.m2v" "--preset;dvd;--extra-audio;ac3:192" "-f;dvd;-packetsize;2048"
      dvd-448.ac3 dvd-192.ac3)
