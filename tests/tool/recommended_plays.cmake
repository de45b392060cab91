# The recommended mux rate against real multiplexes: ffmpeg makes a few
# seconds of each job from synthetic pictures (CBR video), ffmpeg and
# mplex mux it at the rate vetro-check --fit recommends, and both must play:
# the delivery replay of vetro-check --probe finds no late access unit in
# either, and mplex ends without an under-run. The jobs: the standard VCD
# (1150 kbit/s of video, 224 kbit/s Layer II), an SVCD of two Layer II
# tracks and a DVD with 8 Mbit/s of video, AC-3 448 and a second AC-3
# track of 192, whose recommended rates count both tracks, and the most
# video a real DVD multiplex with AC-3 448 carries, muxed at the format's
# own rate.
#   FFMPEG, MPLEX, TOOL, EMULATOR   the programs and what runs vetro-check
#   PREFIX                          what the tool needs before an absolute path (Z: under Wine)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)

set(quiet -nostdin -hide_banner -loglevel error -y)

function(ffmpeg_run what)
  execute_process(COMMAND ${FFMPEG} ${quiet} ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not ${what} (${rc}): ${err}")
  endif()
endfunction()

# Pictures: a moving test card under fresh noise each frame, and a
# softened fractal zoom. (Noisy MPEG-2 is no case for mplex: its first
# picture outgrows mplex's fixed run-in at any rate near the need.)
set(noisy testsrc2=size=SIZE:rate=25,noise=alls=20:allf=t+u)
set(detailed mandelbrot=size=SIZE:rate=25,gblur=sigma=2)

# PATH SOURCE CODEC SIZE BIT_S SECONDS: CBR video, groups of 15 pictures.
function(video_stream path source codec size bit_s seconds)
  if(codec STREQUAL mpeg1video)
    set(vbv 327680)
  else()
    set(vbv 1835008)
  endif()
  string(REPLACE SIZE ${size} source "${source}")
  ffmpeg_run("make ${path}" -f lavfi -i ${source} -t ${seconds} -threads 2
             -c:v ${codec} -b:v ${bit_s} -minrate ${bit_s} -maxrate ${bit_s} -bufsize ${vbv} -g 15 -f ${codec} ${path})
endfunction()

function(audio_stream path codec rate kbit seconds)
  ffmpeg_run("make ${path}" -f lavfi -i sine=frequency=440:sample_rate=${rate}:duration=${seconds} -ac 2 -c:a ${codec}
             -b:a ${kbit}k -f ${codec} ${path})
endfunction()

# The replay of a multiplex finds no access unit late.
function(replay_plays name file units)
  emulated_run(COMMAND ${EMULATOR} "${TOOL}" --json --probe "${PREFIX}${CMAKE_CURRENT_BINARY_DIR}/${file}"
               OUT out ERR err RC rc)
  if(NOT rc EQUAL 0 OR out MATCHES "\"D001:")
    message(FATAL_ERROR "${name} muxed at ${units} units does not play (${rc}): ${out}${err}")
  endif()
endfunction()

# NAME UNITS "FFMPEG VIDEO INPUT" "FFMPEG MUX ARGS" MPLEX_FORMAT VIDEO AUDIO_PATHS...:
# muxes with both muxers at UNITS and holds both to playing.
function(both_play name units video_input mux_args mplex_format video)
  math(EXPR bit_s "${units} * 400")
  set(inputs ${video_input})
  set(maps -map 0:v)
  set(index 1)
  foreach(audio IN LISTS ARGN)
    list(APPEND inputs -i ${audio})
    list(APPEND maps -map ${index}:a)
    math(EXPR index "${index} + 1")
  endforeach()
  file(REMOVE ${name}-ffmpeg.mpg ${name}-mplex.mpg)
  ffmpeg_run("mux ${name} at ${units} units" ${inputs} ${maps} -c copy ${mux_args} -muxrate ${bit_s}
             ${name}-ffmpeg.mpg)
  replay_plays("${name} (ffmpeg)" ${name}-ffmpeg.mpg ${units})
  # mplex takes whole kbit/s: the next one up.
  math(EXPR kbit_s "(${units} * 400 + 999) / 1000")
  execute_process(COMMAND ${MPLEX} -v 1 -f ${mplex_format} -r ${kbit_s} -o ${name}-mplex.mpg ${video} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "Frame data under-runs")
    message(FATAL_ERROR "${name}: mplex at ${kbit_s} kbit/s under-runs (${rc}): ${out}${err}")
  endif()
  replay_plays("${name} (mplex)" ${name}-mplex.mpg ${units})
  message(STATUS "${name}: ffmpeg and mplex at ${units} units both play")
endfunction()

# NAME FIT_ARGS FIELD: the --fit answer's FIELD, in OUT_VAR.
function(fit_field out_var name fit_args field)
  emulated_run(COMMAND ${EMULATOR} "${TOOL}" --json --fit ${fit_args} OUT out ERR err RC rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\"${field}\": ([0-9]+)")
    message(FATAL_ERROR "${name}: vetro-check answered no ${field} (${rc}): ${out}${err}")
  endif()
  set(${out_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# The standard VCD job: 20 seconds at the format's own picture size.
video_stream(vcd.m1v ${noisy} mpeg1video 352x288 1150000 20)
audio_stream(vcd.mp2 mp2 44100 224 20)
fit_field(units vcd "--preset;vcd;--video-rate;1150k" recommended_mux_rate)
both_play(vcd ${units} "-i;vcd.m1v" "-f;vcd;-packetsize;2324;-muxpreload;0.44" 2 vcd.m1v vcd.mp2)

# An SVCD of two Layer II tracks, the second counted too.
video_stream(svcd.m2v ${detailed} mpeg2video 480x576 2000000 4)
audio_stream(svcd-224.mp2 mp2 44100 224 4)
fit_field(units svcd_two_audio "--preset;svcd;--video-rate;2M;--extra-audio;mp2:224" recommended_mux_rate)
both_play(svcd_two_audio ${units} "-fflags;+genpts;-i;svcd.m2v" "-f;svcd;-packetsize;2324" 5 svcd.m2v svcd-224.mp2
          svcd-224.mp2)

# ffmpeg reads no time stamps from a raw MPEG-2 video stream: genpts makes them.
set(dvd_input -fflags;+genpts;-i;dvd.m2v)
set(dvd_mux -f;dvd;-packetsize;2048)
video_stream(dvd.m2v ${detailed} mpeg2video 720x576 8000000 4)
audio_stream(dvd-448.ac3 ac3 48000 448 4)
audio_stream(dvd-192.ac3 ac3 48000 192 4)
fit_field(units dvd_two_audio "--preset;dvd;--extra-audio;ac3:192" recommended_mux_rate)
both_play(dvd_two_audio ${units} "${dvd_input}" "${dvd_mux}" 8 dvd.m2v dvd-448.ac3 dvd-192.ac3)

# The most video a real multiplex carries, at the format's own rate.
fit_field(video dvd_most "--preset;dvd" real_max_video_rate)
fit_field(units dvd_most "--preset;dvd" real_max_video_mux_rate)
video_stream(dvd.m2v ${detailed} mpeg2video 720x576 ${video} 4)
both_play(dvd_most_video ${units} "${dvd_input}" "${dvd_mux}" 8 dvd.m2v dvd-448.ac3)
