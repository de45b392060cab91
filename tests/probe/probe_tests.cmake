# vetro-check --probe on streams made by real multiplexers: the setup test
# makes them once per build tree, every probe test reads them.
find_program(VETRO_BASH bash REQUIRED)
set(probe_media ${CMAKE_CURRENT_BINARY_DIR}/probe-media)
add_test(NAME vetro_probe_media
         COMMAND ${VETRO_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/probe/make_streams.sh ${probe_media})
set_tests_properties(vetro_probe_media PROPERTIES FIXTURES_SETUP vetro_probe_media)

# Wine sees the build tree under Z:.
set(media_prefix "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(media_prefix "Z:")
endif()

# NAME FILE RC JOB...: the job's fields as key=value.
function(vetro_probe_test name file rc)
  cmake_parse_arguments(PARSE_ARGV 3 P "" "REJECT" "JOB;EXTRA;EXPECT")
  string(REPLACE ";" "|" job "${P_JOB}")
  string(REPLACE ";" "@@" expect "${P_EXPECT}")
  string(REPLACE ";" "|" extra "${P_EXTRA}")
  add_test(NAME vetro_probe_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DFILE=${probe_media}/${file}
            -DPREFIX=${media_prefix} -DRC=${rc} -DJOB=${job} -DEXTRA=${extra} -DREJECT=${P_REJECT}
            -DEXPECT=${expect}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/probe/probe_stream.cmake)
  set_property(TEST vetro_probe_${name} APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
  vetro_test_environment(vetro_probe_${name})
endfunction()

set(vcd_audio audio_type=2 bitrate_index=11 sample_rate=44100)
# What a stream that plays must not show: late units after start-up.
set(no_late "\"late_after_startup\": [1-9]|D001")
vetro_probe_test(ffmpeg_vcd ffmpeg_vcd.mpg 0 JOB video_type=1 video_rate_bit_s=1150000 ${vcd_audio}
  mux_type=1 mux_rate_units=3528 pack_size=2324 packets_per_pack=1 align_sequence_headers=0 REJECT "${no_late}")
vetro_probe_test(ffmpeg_svcd ffmpeg_svcd.mpg 0 JOB video_type=3 video_rate_bit_s=2516000 ${vcd_audio}
  mux_type=3 mux_rate_units=7218 pack_size=2324 packets_per_pack=1 align_sequence_headers=0 REJECT "${no_late}")
vetro_probe_test(ffmpeg_dvd ffmpeg_dvd.vob 0 JOB video_type=4 video_rate_bit_s=9000000 audio_type=5
  ac3_rate_index=15 sample_rate=48000 mux_type=4 mux_rate_units=25200 pack_size=2048 packets_per_pack=1
  align_sequence_headers=1 REJECT "${no_late}")
# 9 Mbit/s of video and 1.536 Mbit/s of LPCM do not fit 10.08 Mbit/s: C001.
vetro_probe_test(ffmpeg_dvd_lpcm ffmpeg_dvd_lpcm.vob 1 JOB video_type=4 audio_type=4 channel_flag=1
  sample_rate=48000 mux_type=4 mux_rate_units=25200 pack_size=2048 packets_per_pack=1)
vetro_probe_test(ffmpeg_vob ffmpeg_vob.mpg 0 JOB video_type=2 video_rate_bit_s=6000000 audio_type=2
  bitrate_index=10 sample_rate=48000 mux_type=2 mux_rate_units=20000 pack_size=2048 packets_per_pack=1)
vetro_probe_test(ffmpeg_mpeg ffmpeg_mpeg.mpg 0 JOB video_type=0 video_rate_bit_s=1000000 audio_type=2
  bitrate_index=8 sample_rate=44100 mux_type=0 mux_rate_units=5000 pack_size=2048 packets_per_pack=1)
vetro_probe_test(mplex_vcd mplex_1.mpg 0 JOB video_type=1 video_rate_bit_s=1150000 ${vcd_audio}
  mux_type=1 mux_rate_units=3528 pack_size=2324 packets_per_pack=1 align_sequence_headers=0 REJECT "${no_late}")
vetro_probe_test(mplex_svcd mplex_4.mpg 0 JOB video_type=3 video_rate_bit_s=2200000 ${vcd_audio}
  mux_type=3 mux_rate_units=6972 pack_size=2324 packets_per_pack=1 align_sequence_headers=1 REJECT "${no_late}")
vetro_probe_test(mplex_dvd mplex_8.mpg 0 JOB video_type=4 video_rate_bit_s=8000000 audio_type=5
  ac3_rate_index=15 sample_rate=48000 mux_type=4 mux_rate_units=25200 pack_size=2048 packets_per_pack=1
  align_sequence_headers=1 REJECT "${no_late}")
# Their delivery: the targets' and mplex's defaults deliver every access
# unit in time; the same elementary streams muxed at a third of what they
# need are refused for it, at 5 % above it they play (the DVD one is still
# refused by the library, for its declared 8 Mbit/s at that mux rate: C001).
vetro_probe_test(lpcm_mono_delivery ffmpeg_dvd_lpcm_mono.vob 0 JOB audio_type=4 channel_flag=0 REJECT "${no_late}")
# Three seconds of LPCM are 1800 units of 1/600 s, whatever the layout:
# 320 bytes each in stereo, 160 in mono.
set(lpcm_units "\"codec\": \"lpcm\"[^}]*\"bytes\": BYTES, \"units\": 1800,")
string(REPLACE BYTES 576000 lpcm_stereo_units "${lpcm_units}")
string(REPLACE BYTES 288000 lpcm_mono_units "${lpcm_units}")
vetro_probe_test(lpcm_stereo_units ffmpeg_dvd_lpcm.vob 1 JOB audio_type=4 channel_flag=1 EXPECT "${lpcm_stereo_units}")
vetro_probe_test(lpcm_mono_units ffmpeg_dvd_lpcm_mono.vob 0 JOB audio_type=4 channel_flag=0 EXPECT "${lpcm_mono_units}")
set(d001 "\"code\": null, \"message\": \"D001:Delivery of stream 0x")
vetro_probe_test(dvd_third ffmpeg_dvd_third.mpg 1 JOB video_type=2 audio_type=5 EXPECT "${d001}E0 \\(mpeg2video\\) has [0-9]+ access units")
vetro_probe_test(dvd_ample ffmpeg_dvd_ample.mpg 1 JOB video_type=2 audio_type=5 REJECT "${no_late}")
vetro_probe_test(vcd_third ffmpeg_vcd_third.mpg 1 JOB video_type=0 audio_type=2 EXPECT "${d001}C0 \\(mp2\\) has [0-9]+ access units")
vetro_probe_test(vcd_ample ffmpeg_vcd_ample.mpg 0 JOB video_type=1 audio_type=2 REJECT "${no_late}")

# Files as people have them. Joined files: each part is replayed afresh,
# and the whole is as clean as its parts, which are named.
set(clean "${no_late}|overflows while")
foreach(joined joined_vcd.mpg joined_svcd.mpg joined_dvd.vob joined_mplex.mpg)
  vetro_probe_test(${joined} ${joined} 0 REJECT "${clean}" EXPECT "\"part_count\": 2"
    "the file joins 2 parts on clocks of their own, each replayed afresh: at byte offset 0, 0.000 to [0-9.]+ s. at byte offset [1-9][0-9]* \\((the SCR goes back|after a program end code)\\), [0-9.]+ to [0-9.]+ s")
endforeach()
# mplex stamps one picture a GOP: the others are timed by the decoding-time
# rule, repeat_first_field counted, without false overflows; starved, the
# same pictures are late.
vetro_probe_test(pulldown mplex_pulldown.mpg 0 JOB video_type=4 REJECT "${clean}")
vetro_probe_test(pulldown_starved mplex_pulldown_starved.mpg 1 EXPECT "${d001}E0 \\(mpeg2video\\) has [0-9]+ access units")
# DTS is read and replayed, and named as what the record cannot carry.
vetro_probe_test(dvd_dts ffmpeg_dvd_dts.vob 0 JOB audio_type=0 video_type=4
  EXPECT "audio stream 0xBD/0x88 is DTS \\(1536 kbit/s, 48000 Hz, 2 channels\\), which the record cannot carry: the job has no audio"
         "\"delivery\": \\[[^]]*\"substream\": 136, \"units\": 28[0-9]"
         "with the audio the record does not carry \\(1536000 bit/s\\), the declared rates \\(10536000 bit/s\\) exceed the mux rate \\(10080000 bit/s\\)")
# A VOB that starts before its system header: the header's bounds hold from
# the start; a stream it does not bound takes DVD's own, with a warning.
vetro_probe_test(second_vob second_vob.vob 0 JOB video_type=4
  EXPECT "\"delivery\": \\[{\"id\": 224, [^}]*\"buffer_bound\": 235520}"
         "stream 0xBD/0x80 \\(ac3\\) declares no buffer bound \\(no system header or P-STD field names one\\): judged against the DVD's own, 59392 bytes"
  REJECT "0xE0 \\(mpeg2video\\) declares no buffer bound|${no_late}")
# LPCM: mplex's first-unit pointers are used; ffmpeg's constant is named.
vetro_probe_test(mplex_lpcm mplex_lpcm.mpg 0 JOB audio_type=4 REJECT "point to no unit|${no_late}"
  EXPECT "\"pointers_on_grid\": [1-9][0-9]*, \"pointers_off_grid\": 0")
vetro_probe_test(ffmpeg_lpcm_pointers ffmpeg_dvd_lpcm.vob 1 JOB audio_type=4
  EXPECT "stream 0xBD/0xA0: [0-9]+ of [0-9]+ LPCM packets with a PTS point to no unit of 1/600 s")
# The disc's pace as a cap: ffmpeg's VCD and SVCD deliver in time, with no
# overflow, at a pace no faster than the disc's; the drift is reported.
foreach(disc vcd svcd)
  vetro_probe_test(${disc}_capped ffmpeg_${disc}.mpg 0 REJECT "\"capped\": \\[[^]]*\"(overflows|late_units)\": [1-9]"
    EXPECT "\"capped\": \\[{\"id\": 224" "\"drift_s\": -?[0-9]")
endforeach()

# Options after --probe change the probed job, as after --preset.
vetro_probe_test(then_options ffmpeg_vcd.mpg 1 EXTRA --mux-units 3000 JOB video_type=1 mux_rate_units=3000)

# Through a pipe as from the file.
foreach(file IN ITEMS ffmpeg_svcd.mpg ffmpeg_dvd.vob)
  add_test(NAME vetro_probe_pipe_${file}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DFILE=${probe_media}/${file}
            -DPREFIX=${media_prefix} -P ${CMAKE_CURRENT_SOURCE_DIR}/probe/probe_pipe.cmake)
  set_property(TEST vetro_probe_pipe_${file} APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
  vetro_test_environment(vetro_probe_pipe_${file})
endforeach()

# What vetro-check says of files it cannot take.
function(vetro_probe_tool_test name rc)
  vetro_tool_test(${name} ${rc} ${ARGN})
  set_property(TEST vetro_check_${name} APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
endfunction()
set(m ${media_prefix}${probe_media})
vetro_probe_tool_test(probe_missing 2 ARGS --probe ${m}/no-such.mpg EXPECT "--probe: cannot open '.*no-such.mpg'")
vetro_probe_tool_test(probe_empty 2 ARGS --probe ${m}/empty.mpg EXPECT "the input is empty")
vetro_probe_tool_test(probe_video_es 2 ARGS --probe ${m}/vcd.m1v
  EXPECT "video elementary stream \\(a sequence header at byte offset 0\\)")
vetro_probe_tool_test(probe_audio_es 2 ARGS --probe ${m}/audio.ac3 EXPECT "audio elementary stream")
# Late delivery in a plain file of 56 packets a pack: remultiplexed at the
# rate its streams need in packs of one packet, which --fit recommends.
vetro_probe_tool_test(remedy_d001_plain 1 ARGS --probe ${m}/ffmpeg_mpeg1_slow.mpg
  EXPECT "\nD001:Delivery of stream 0xE0" "\nremedy: D001 alone: stream copy: a stream copy into a multiplex declaring 942000 bit/s"
         "-c:1 copy -f mpeg -muxrate 942000 -packetsize 2048 ")
vetro_probe_tool_test(remedy_d001_plain_fit 0 ARGS --preset mpeg1 --video-rate 800000 --audio mp2:128 --sample-rate 44.1k
  --pack-size 2048 --packets-per-pack 1 --fit EXPECT "fit: recommended mux rate: 2355 units \\(942000 bit/s\\)")
# Other video codecs named as what they are, in --show, in the job's
# warning and in the judge's F010.
foreach(pair IN ITEMS "h264|h264|H.264" "hevc|hevc|HEVC" "mpeg4|mpeg4|MPEG-4 Part 2 video")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 name)
  list(GET pair 2 title)
  vetro_probe_tool_test(probe_${file}_named 1 ARGS --probe ${m}/${file}.vob --as dvd --show
    EXPECT "probe: stream 0xE[0-9]: ${name}, " "video stream 0xE[0-9] is ${title}, not MPEG-1 or MPEG-2 video"
           "F010:Video of a codec DVD does not take in stream 0xE[0-9]: ${title}; DVD carries MPEG video")
endforeach()
# dvdauthor times 16-bit 48 kHz LPCM right: no F027 for it.
vetro_probe_tool_test(probe_lpcm16_no_f027 1 ARGS --probe ${m}/ffmpeg_dvd_lpcm.vob --as dvd REJECT "F027")
# 24-bit LPCM is a DVD's own: the file is judged, the job leaves the stream
# out and says so, and --fit counts it beside the video.
vetro_probe_tool_test(probe_lpcm24 0 ARGS --probe ${m}/lpcm24.vob
  EXPECT "warning: audio stream 0xBD/0xA0 is LPCM of 2 channels of 24 bits \\(48 bits per sample period\\), which the record cannot carry[^\n]*the job leaves it out"
         "with the audio the record does not carry \\(2304000 bit/s\\)")
vetro_probe_tool_test(probe_lpcm24_fit 1 ARGS --probe ${m}/lpcm24.vob --as dvd --fit
  EXPECT "fit: most video a real multiplex carries: [0-9]+ bit/s within 25200 units \\(10080000 bit/s\\), the job's mux rate, counting the video and 1 audio stream")
vetro_probe_tool_test(probe_lpcm24_audio_given 1 ARGS --probe ${m}/lpcm24.vob --audio pcm32 --fit
  EXPECT "C001:Video \\(9000000\\) and audio \\(1536000\\)" "counting the video and 1 audio stream by")
vetro_probe_tool_test(probe_stdin 0 ARGS --probe - --show INPUT ${probe_media}/ffmpeg_dvd.vob
  EXPECT "probe: -: MPEG-2 packs, [0-9]+ of 2048 bytes, 1 packet each, navigation packs"
         "probe: stream 0xBD/0x80: ac3, 448 kbit/s \\(frmsizecod 30\\), 48000 Hz, 1 channel"
         "probe: system header: rate bound 25200 units, 1 audio and 1 video streams at most"
         "video: dvd \\(4\\), 9000000 bit/s")
vetro_probe_tool_test(probe_unstamped_video 0 ARGS --probe ${m}/unstamped_video.vob
  EXPECT "warning: stream 0xE0 \\(mpeg2video\\) has no time stamp to time its units by: its delivery is not judged")
# Pictures without a time are judged in their own GOPs all the same.
vetro_probe_tool_test(probe_unstamped_video_as_dvd 1 ARGS --probe ${m}/unstamped_video.vob --as dvd
  EXPECT "refused: 1 failure" REJECT "F014")
vetro_probe_tool_test(probe_cut_start 0 ARGS --probe ${m}/cut_start.vob
  EXPECT "warning: the input does not start with a pack header: 1048 bytes skipped, the first is at byte offset 1048")
# A folder that is no disc is named as a folder, in both builds.
vetro_probe_tool_test(probe_directory 2 ARGS --probe ${m}
  EXPECT "--probe '[^']*probe-media': a folder without VIDEO_TS.IFO")
vetro_probe_tool_test(probe_m2ts 2 ARGS --probe ${m}/transport.m2ts
  EXPECT "a transport stream of 192-byte packets .*no pack header at byte offset 0")
# A second audio track is no fault: it is said as information.
vetro_probe_tool_test(probe_second_audio_noted 0 ARGS --probe ${m}/two_audio.mpg
  REJECT "warning: a second" EXPECT "vetro-check: note: a second audio stream, 0xC1, which the cross-check cannot count: it judges the first, 0xC0, alone; --fit and the disc answers count 0xC1 too")
# A probed file's further streams are the job's: a DVD's second AC-3 track
# and spumux's subpicture stream counted, 9 Mbit/s of video with AC-3 448
# and 192 costing ceil((9,000,000 + 640,000) * 1,017,300 / 400,000,000) +
# 122 = 24639 units, the subpicture 39 more on the disc; an
# MPEG-1 file's second Layer II track counted as the rules count video.
vetro_probe_tool_test(probe_two_audio_fitted 0 ARGS --json --probe ${m}/dvd_two_audio_subpicture.vob --duration 1:00:00 --disc dvd5
  EXPECT "it judges the first, 0xBD/0x80, alone; --fit and the disc answers count 0xBD/0x81 too"
         "\"needed_mux_rate\": 24043, " "\"recommended_mux_rate\": 24639, "
         "\"streams\": {\"extra_audio\": \\[{\"audio\": \"ac3:192\", \"bit_s\": 192000}\\], \"subpictures\": 1, \"subpicture_bit_s\": 15565}"
         "\"pace_mux_rate\": 24678, ")
vetro_probe_tool_test(probe_two_layer2_fitted 0 ARGS --probe ${m}/two_audio.mpg --fit
  EXPECT "fit: needed mux rate: 2862 units"
         "fit: recommended mux rate: 3187 units \\(1274800 bit/s\\), for a real MPEG-1 multiplex of the video and 2 audio streams needs what the rules count for them all")

# The reader itself: bad inputs, cuts, zero sectors and CDXA sectors, on
# the same streams.
vetro_add_gtest(vetro_program_stream_tests probe/program_stream_test.cpp probe/start_code_scan_test.cpp
  probe/header_fields_test.cpp probe/clock_test.cpp probe/input_layer_test.cpp
  probe/replay_startup_test.cpp probe/timing_test.cpp)
target_link_libraries(vetro_program_stream_tests PRIVATE vetro_program_stream)
set_property(TEST vetro_program_stream_tests APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
# A reader that spins on some input fails here rather than hanging the run.
set_tests_properties(vetro_program_stream_tests PROPERTIES TIMEOUT 120)
set_property(TEST vetro_program_stream_tests APPEND PROPERTY ENVIRONMENT "VETRO_PROBE_MEDIA=${media_prefix}${probe_media}")

# --as judges the file of the --probe before it as that disc, whose job it
# then is; it needs one, and a format it knows.
vetro_probe_test(as_dvd ffmpeg_vob.mpg 1 EXTRA --as DVD JOB video_type=4 mux_type=4
  EXPECT "\"code\": null, \"message\": \"F004:No VOBU starts with a navigation pack")
vetro_probe_tool_test(as_without_probe 2 ARGS --as dvd EXPECT "--as .dvd. judges the stream of a --probe or an input beside it")
# Before an input given as an operand, as after it.
vetro_probe_tool_test(as_before_input 1 ARGS --as dvd ${m}/ffmpeg_vob.mpg EXPECT "F004:No VOBU starts with a navigation pack")
vetro_probe_tool_test(as_unknown 2 ARGS --probe ${m}/ffmpeg_dvd.vob --as dvdd EXPECT "--as: 'dvdd' is no disc format.*did you mean dvd\\?")
vetro_probe_tool_test(as_replaced 0 ARGS --probe ${m}/ffmpeg_vob.mpg --as dvd --probe ${m}/ffmpeg_vob.mpg
  EXPECT "F040:The file looks like DVD but is not one")
