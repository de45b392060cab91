# vetro-check's tests: its parts linked into test programs, and the tool
# run as a process. Included by tests/CMakeLists.txt, whose folder the
# paths are from.
# vetro-check as a host runs it. (Several EXPECT patterns are a CMake list:
# keep square brackets out of those.)
if(TARGET vetro-check)
  add_subdirectory(fake_library)
  vetro_add_gtest(vetro_tool_tests tool/tool_options_test.cpp tool/fit_disc_test.cpp tool/extra_streams_test.cpp tool/replace_file_test.cpp
    tool/format_test.cpp tool/progress_line_test.cpp tool/split_inputs_test.cpp)
  target_link_libraries(vetro_tool_tests PRIVATE vetro_check_answers vetro_static)

  # The recommended mux rate against the table of needs measured in real
  # multiplexes, which the test reads where it lies (Wine sees it under Z:).
  vetro_add_gtest(vetro_margin_tests tool/margin_model_test.cpp)
  target_link_libraries(vetro_margin_tests PRIVATE vetro_check_fit vetro_check_options vetro_static)
  set(wine_drive "")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(wine_drive Z:)
  endif()
  target_compile_definitions(vetro_margin_tests PRIVATE
    VETRO_MARGIN_TABLE="${wine_drive}${PROJECT_SOURCE_DIR}/programs/vetro-check/margins.tsv")

  # Each test runs in a directory of its own under tool-work, emptied first,
  # so that no test reads what another wrote.
  # SETUP VARIANT DIR: a copy of the library in DIR, with the fixture
  # modules of VARIANT (or none) beside it.
  # PREPARE ARGS...: a run of the tool with these arguments first, whose
  # --dump must leave a whole record.
  function(vetro_tool_test name rc)
    cmake_parse_arguments(PARSE_ARGV 2 T "" "REJECT;INPUT;STDOUT_BYTES;ABSENT;STDOUT;BREAK;MKFIFO"
                          "ARGS;EXPECT;SETUP;PREPARE")
    set(work ${CMAKE_CURRENT_BINARY_DIR}/tool-work/${name})
    file(MAKE_DIRECTORY ${work})
    string(REPLACE ";" "|" args "${T_ARGS}")
    string(REPLACE ";" "@@" expect "${T_EXPECT}")
    set(extra "")
    if(T_SETUP)
      list(GET T_SETUP 0 variant)
      list(GET T_SETUP 1 dir)
      list(APPEND extra -DMODULES_FROM=${CMAKE_BINARY_DIR}/bin/fixtures/${variant} -DSETUP_DIR=${dir}
                        -DLIBRARY=$<TARGET_FILE:vetro> -DLIBRARY_NAME=$<TARGET_FILE_NAME:vetro>)
    endif()
    if(T_PREPARE)
      string(REPLACE ";" "|" prepare "${T_PREPARE}")
      list(APPEND extra -DPREPARE=${prepare})
    endif()
    foreach(key IN ITEMS INPUT STDOUT_BYTES ABSENT STDOUT BREAK MKFIFO)
      if(T_${key})
        list(APPEND extra -D${key}=${T_${key}})
      endif()
    endforeach()
    add_test(NAME vetro_check_${name}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator}
              -DARGS=${args} -DRC=${rc} -DEXPECT=${expect} -DREJECT=${T_REJECT} ${extra}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/tool/run_tool.cmake
      WORKING_DIRECTORY ${work})
    vetro_test_environment(vetro_check_${name})
  endfunction()

  set(c000 "C000:Invalid multiplex type for MPEG2 video, must be MPEG2 \\[0x8001A\\]")
  set(c003 "C003:Invalid multiplex type for SVCD video, should be SVCD \\[0x2007\\]")
  set(lib_name $<TARGET_FILE_NAME:vetro>)
  if(WIN32)
    set(pic_file "norvpic\\.dll")
  else()
    set(pic_file "libnorvpic\\.so")
  endif()
  vetro_tool_test(accepted_dvd 0 ARGS --preset dvd EXPECT "^accepted\n$")
  vetro_tool_test(svcd_four_failures 1
    ARGS --preset svcd --mux-type vcd --video-rate 2.7M
    EXPECT "^${c000}\nC001:Video \\(2700000\\) and audio \\(224000\\) bitrates are too high for the User mux rate \\(2788800\\) \\[0x8001B\\]\n${c003}\nC004:Video \\(2700000\\) and audio \\(224000\\) bitrates are too high for the SVCD mux rate with aligned sequence headers \\[0x8001B\\]\nrefused: 4 failures\n$")
  vetro_tool_test(first_only 1 ARGS --first --preset svcd --mux-type vcd EXPECT "^${c000}\nrefused: 1 failure\n$")
  vetro_tool_test(json 1 ARGS --json --preset dvd --mux-rate 8.5988M
    EXPECT "^{\"accepted\": false, \"result\": 524315, \"failures\": .{\"code\": 524315, \"message\": \"C001:"
           "User mux rate \\(8598800\\)\"}., \"job\": {\"video_type\": 4, "
           "\"mux_rate_units\": 21497, \"mux_rate_bit_s\": 8598800, ")
  vetro_tool_test(json_warnings 0 ARGS --json --preset dvd --mux-rate 1k --packets-per-pack 0
    EXPECT "^{\"accepted\": true, [^\n]*\"job\": {[^}]*}, \"warnings\": .\"--mux-rate 1k: rounded up to 3 units of 400 bit/s \\(1200 bit/s\\)\", \"0 packets per pack: the library counts no payload, so C001 cannot fail\"., \"findings\": [^\n]*, \"schema\": 2}\n$")
  vetro_tool_test(json_beside_dump_is_one_document 0 ARGS --json --dump - --preset dvd --packets-per-pack 0
    STDOUT_BYTES 1033 EXPECT "^{\"accepted\": true, [^\n]*, \"warnings\": .\"0 packets per pack[^\n]*\"., \"findings\": .{\"tag\": null, \"family\": \"note\", \"severity\": \"warning\", \"message\": \"0 packets per pack[^\n]*, \"schema\": 2}\n$")
  vetro_tool_test(json_no_warnings 0 ARGS --json --preset dvd EXPECT "}, \"warnings\": .., \"findings\": .., \"schema\": 2}\n$")
  vetro_tool_test(exact_rate_is_refused_as_12M 1 ARGS --preset dvd --video-rate 12000000.000000000001
    EXPECT "^C001:Video \\(12000000\\) and audio \\(448000\\)[^\n]*\nrefused: 1 failure\n$")
  vetro_tool_test(overflowing_rate 2 ARGS --preset dvd --sample-rate 10000000000000M
    EXPECT "^vetro-check: --sample-rate: '10000000000000M' is 2\\^31 \\(2147483648\\) or more; the library counts in 32 bits\n$")
  vetro_tool_test(show 0 ARGS --preset vcd --show
    EXPECT "video: vcd \\(1\\), 1150000 bit/s"
           "audio: layer2 \\(2\\), 224000 bit/s \\(bitrate_index 11\\), sample rate 44100 Hz"
           "mux:   vcd \\(1\\), mux rate 3528 units \\(1411200 bit/s\\), packs of 2324 bytes")
  vetro_tool_test(rounded_mux_rate 0 ARGS --preset dvd --mux-rate 10.0799M
    EXPECT "--mux-rate 10.0799M: rounded up to 25200 units of 400 bit/s \\(10080000 bit/s\\)")
  vetro_tool_test(dump 1 ARGS --preset dvd --mux-units 21497 --dump roundtrip.rec EXPECT "8598800")
  set(slow_dvd PREPARE --preset dvd --mux-units 21497 --dump roundtrip.rec)
  vetro_tool_test(record 1 ${slow_dvd} ARGS --record roundtrip.rec
    EXPECT "User mux rate \\(8598800\\) \\[0x8001B\\]\nrefused: 1 failure")
  vetro_tool_test(record_stdin 1 ${slow_dvd} ARGS --record - INPUT roundtrip.rec EXPECT "User mux rate \\(8598800\\)")
  vetro_tool_test(record_overridden 0 ${slow_dvd} ARGS --record roundtrip.rec --mux-units 21498 EXPECT "^accepted\n$")
  vetro_tool_test(preset_replaces_record 0 ${slow_dvd} ARGS --record roundtrip.rec --preset dvd EXPECT "^accepted\n$")
  vetro_tool_test(record_replaces_preset 1 ${slow_dvd} ARGS --preset dvd --record=roundtrip.rec EXPECT "refused: 1 failure")
  vetro_tool_test(dump_stdout 0 ARGS --preset dvd --dump - STDOUT_BYTES 1033 EXPECT "^accepted\n$")
  vetro_tool_test(dump_failure_leaves_nothing 2 ARGS --preset dvd --dump no-such-dir/job.rec
    ABSENT no-such-dir/job.rec EXPECT "--dump 'no-such-dir/job.rec': cannot create")
  vetro_tool_test(dump_even_if_library_fails 2 ARGS --preset dvd --dump kept.rec --library no-such/${lib_name}
    EXPECT "cannot load the library")
  vetro_tool_test(record_from_dump_of_failed_run 0 PREPARE --preset dvd --dump kept.rec --library no-such/${lib_name}
    ARGS --record kept.rec EXPECT "^accepted\n$")
  vetro_tool_test(record_directory 2 ARGS --record . EXPECT "--record '.': is a directory")
  vetro_tool_test(record_wrong_size 2 ARGS --record ../../CTestTestfile.cmake
    EXPECT "--record '../../CTestTestfile.cmake': holds (more than 1033 bytes|[0-9]+ bytes, not 1033)")
  vetro_tool_test(record_missing 2 ARGS --record no-such.rec EXPECT "--record 'no-such.rec': ")
  vetro_tool_test(full_with_modules 1 SETUP full full
    ARGS --full --library full/${lib_name} --preset svcd --mux-type vcd --video-rate 2424000
    EXPECT "^${c000}\n${c003}\nC004:Video \\(2424000\\)[^\n]+\nrefused: 3 failures\n$")
  vetro_tool_test(full_without_modules 2 SETUP none bare-library ARGS --full --preset dvd --library bare-library/${lib_name}
    EXPECT "--full needs the five encoder modules beside the library. missing from '[^']*bare-library': "
           "${pic_file}, ")
  # A module file that is there but cannot serve is a set-up error, not a
  # refusal.
  set(pic_name $<TARGET_FILE_NAME:fixture_full_norvpic>)
  foreach(broken IN ITEMS "garbage|cannot be loaded: " "empty|cannot be loaded: " "folder|a directory, not a library"
                          "other|has no entry norvPicCheckSettings \\(another module's file\\?\\)")
    string(REPLACE "|" ";" broken "${broken}")
    list(GET broken 0 how)
    list(GET broken 1 why)
    if(how STREQUAL "other")
      set(how $<TARGET_FILE_NAME:fixture_full_norvtone>)
    endif()
    list(GET broken 0 dir)
    vetro_tool_test(full_module_${dir} 2 SETUP full module_${dir} BREAK "${pic_name}|${how}"
      ARGS --full --library module_${dir}/${lib_name} --preset dvd
      EXPECT "^vetro-check: --full needs the five encoder modules beside the library. unusable in '[^']*module_${dir}': ${pic_file} \\(${why}")
  endforeach()
  # Whether the cross-check ran follows from the library's answers, not from
  # a module's text that looks like the cross-check's.
  foreach(job IN ITEMS "four_failures|2.7M" "three_failures|2424000")
    string(REPLACE "|" ";" job "${job}")
    list(GET job 0 name)
    list(GET job 1 rate)
    vetro_tool_test(full_module_text_like_c000_${name} 1 SETUP refusing refusing_${name}
      ARGS --full --library refusing_${name}/${lib_name} --preset svcd --mux-type vcd --video-rate ${rate}
      EXPECT "^C000:Vid[^\n]* refused by its module [^\n]* \\[0x8001A\\]\nrefused: 1 failure\n$")
  endforeach()
  vetro_tool_test(full_module_text_in_json 1 SETUP refusing refusing_json
    ARGS --json --full --library refusing_json/${lib_name} --preset svcd --mux-type vcd
    EXPECT "^{\"accepted\": false, \"result\": 524314, \"failures\": .{\"code\": 524314, \"message\": \"C000:Vidéo refused by its module \\(Vid\\\\u00e9o in Latin-1\\)\"}., ")
  vetro_tool_test(walk_is_bounded 2 ARGS --preset dvd --library $<TARGET_FILE:fake_endless_vetro>
    EXPECT "the library reported more than four failures")
  vetro_tool_test(full_walk_is_bounded 2 ARGS --full --preset dvd --library $<TARGET_FILE:fake_endless_vetro>
    EXPECT "the library reported more than four failures")
  vetro_tool_test(walk_of_five_is_bounded 2 ARGS --preset dvd --library $<TARGET_FILE:fake_five_vetro>
    EXPECT "the library reported more than four failures")
  vetro_tool_test(full_walk_of_five_is_bounded 2 ARGS --full --preset dvd --library $<TARGET_FILE:fake_five_vetro>
    EXPECT "the library reported more than four failures")
  add_dependencies(vetro_tool_tests fake_endless_vetro fake_five_vetro)
  vetro_tool_test(warning 0 ARGS --preset dvd --packets-per-pack 0
    EXPECT "^accepted\n" "vetro-check: warning: 0 packets per pack: the library counts no payload, so C001 cannot fail\n$")
  vetro_tool_test(fit_dvd 1 ARGS --preset dvd --video-rate 9.8M --audio ac3:448 --fit
    EXPECT "refused: 1 failure\nfit: needed mux rate: 26079 units \\(10431600 bit/s\\)\n"
           "fit: no DVD mux rate carries this job"
           "fit: max video rate: 9454815 bit/s at 25200 units \\(10080000 bit/s\\), the rules' maximum there\n"
           "fit: most video a real multiplex carries: 9412611 bit/s within 25200 units \\(10080000 bit/s\\), the job's mux rate"
           "fit: audio rates that fit: 32, 40, 48, 56, 64, 80, 96 kbit/s\n")
  vetro_tool_test(fit_svcd_c004 1 ARGS --preset svcd --video-rate 2.5M --fit
    EXPECT "fit: C004 applies at 6972 units: there, only a lower combined rate"
           "fit: max video rate: 2422855 bit/s")
  vetro_tool_test(fit_vcd_margin 0 ARGS --preset vcd --mux-units 3480 --fit
    EXPECT "^accepted\nfit: needed mux rate: 3480 units"
           "fit: accepted by the rules, but a real VCD multiplex of this job needs about 1.2 % more")
  vetro_tool_test(fit_json 1 ARGS --json --fit --preset svcd --mux-type vcd
    EXPECT ", \"fit\": {\"needed_mux_rate\": 6664, \"needed_mux_rate_bit_s\": 2665600, \"mux_rate_fixed\": false, \"recommended_mux_rate\": 6727, \"max_video_rate\": 2422855, \"real_max_video_rate\": 1152243, \"real_max_video_mux_rate\": 3528, \"audio_rates_that_fit\": .32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224., \"type_rules_fail\": true, \"not_steady\": .., \"streams\": {\"extra_audio\": .., \"subpictures\": 0, \"subpicture_bit_s\": 15565}}, \"findings\": [^\n]*\"schema\": 2}\n$")
  vetro_tool_test(fit_vcd_cd74_72_minutes 0 ARGS --preset vcd --duration 72:00 --disc cd74
    EXPECT "fit: stream for 1:12:00 \\(4320 s\\): 752976000 bytes \\(718.0 MiB\\), 324000 sectors of 2324 bytes"
           "fit: fits cd74: 8400 sectors left, 19521600 bytes \\(18.6 MiB\\)\n"
           "fit: longest duration that fits cd74: 1:13:52 \\(4432 s\\)")
  vetro_tool_test(fit_vcd_cd74_74_minutes 0 ARGS --preset vcd --duration 74:00 --disc cd74
    EXPECT "fit: does not fit cd74: 600 sectors over, 1394400 bytes \\(1.3 MiB\\); the stream's 333000 sectors would fill the disc's 333000, but not beside the 600 kept back; 1:13:52 \\(4432 s\\) of it fits")
  vetro_tool_test(fit_dvd5_json 0 ARGS --json --preset dvd --duration 1:30:00 --disc dvd5
    EXPECT "\"stream\": {\"kind\": \"DVD\", \"pace_mux_rate\": 21608, \"pace_bit_s\": 8643200, \"bytes\": 5834160128, "
           "\"disc\": {\"sector_bytes\": 2048, \"capacity_sectors\": 2295104, \"reserve_sectors\": 2048, "
           "\"fits\": false, \"left_sectors\": -555655, \"left_bytes\": -1137981440, "
           "\"most_video_rate\": 6342917}}, \"findings\": .., \"schema\": 2}\n$")
  vetro_tool_test(fit_video_type_5 0 ARGS --preset dvd --video-type 5 --fit
    EXPECT "fit: max video rate: none: the verdict does not grow steadily with the video rate")
  vetro_tool_test(fit_video_type_5_json 0 ARGS --json --preset dvd --video-type 5 --fit
    EXPECT "\"max_video_rate\": null, " "\"not_steady\": .\"max_video_rate\", \"real_max_video_rate\"., ")
  vetro_tool_test(fit_bad_duration 2 ARGS --preset vcd --duration 1:75 EXPECT "--duration: '1:75' has 60 seconds or more")
  if(VETRO_CONFORMANCE_MODULES)
    # The modules beside the library are the conformance ones.
    vetro_tool_test(fit_full_vcd 0 ARGS --preset vcd --fit --full
      EXPECT "fit: needed mux rate: fixed at 3528 units \\(1411200 bit/s\\): the modules accept no other VCD mux rate"
             "fit: max video rate: 1151929 bit/s at 3528 units"
             "fit: audio rates that fit: 224 kbit/s\n")
    vetro_tool_test(fit_full_json 0 ARGS --json --preset vcd --fit --full
      EXPECT "\"needed_mux_rate\": 3528, \"needed_mux_rate_bit_s\": 1411200, \"mux_rate_fixed\": true, "
             "\"max_video_rate\": 1151929, \"real_max_video_rate\": 1151929, \"real_max_video_mux_rate\": 3528, \"audio_rates_that_fit\": .224.")
  endif()
  find_program(VETRO_FFMPEG ffmpeg)
  if(VETRO_FFMPEG)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tool-work/real_vcd_size)
    add_test(NAME vetro_check_real_vcd_size
      COMMAND ${CMAKE_COMMAND} -DFFMPEG=${VETRO_FFMPEG} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/tool/real_vcd_size.cmake
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tool-work/real_vcd_size)
    vetro_test_environment(vetro_check_real_vcd_size)
  else()
    message(STATUS "ffmpeg not found: the real multiplex tests are left out")
  endif()
  find_program(VETRO_MPLEX mplex)
  if(VETRO_FFMPEG AND VETRO_MPLEX)
    # The recommended mux rate, muxed by both muxers and replayed (Wine sees
    # the files under Z:).
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tool-work/recommended_plays)
    add_test(NAME vetro_check_recommended_plays
      COMMAND ${CMAKE_COMMAND} -DFFMPEG=${VETRO_FFMPEG} -DMPLEX=${VETRO_MPLEX} -DTOOL=$<TARGET_FILE:vetro-check>
              -DEMULATOR=${emulator} -DPREFIX=${wine_drive} -P ${CMAKE_CURRENT_SOURCE_DIR}/tool/recommended_plays.cmake
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tool-work/recommended_plays)
    vetro_test_environment(vetro_check_recommended_plays)
  else()
    message(STATUS "ffmpeg or mplex not found: the recommended rate is not muxed")
  endif()
  vetro_tool_test(no_fit_unasked 0 ARGS --json --preset dvd EXPECT "\"job\"" REJECT "fit")
  # A report that cannot be written is an error, whatever the report.
  foreach(output IN ITEMS "json|--json --preset dvd" "refusal|--preset dvd --mux-units 1" "help|--help"
                          "version|--version" "fit|--fit --preset dvd")
    string(REPLACE "|" ";" output "${output}")
    list(POP_FRONT output what)
    string(REPLACE " " ";" output "${output}")
    vetro_tool_test(${what}_onto_full_disk 2 ARGS ${output} STDOUT full
      EXPECT "^vetro-check: cannot write to standard output: No space left on device\n$")
    vetro_tool_test(${what}_onto_closed_output 2 ARGS ${output} STDOUT closed
      EXPECT "^vetro-check: cannot write to standard output: Bad file descriptor\n$")
  endforeach()
  vetro_tool_test(dump_record_onto_full_disk 2 ARGS --preset dvd --dump - STDOUT full
    EXPECT "^vetro-check: --dump: cannot write the record to standard output: No space left on device\n$")
  # What is not a regular file is never replaced, nor loaded.
  if(WIN32)
    vetro_tool_test(dump_onto_device_name 2 ARGS --preset dvd --dump NUL
      EXPECT "^vetro-check: --dump 'NUL': names a device on this system, not a file. nothing is written\n$")
    vetro_tool_test(dump_onto_device_name_with_extension 2 ARGS --preset dvd --dump sub/con.rec
      EXPECT "^vetro-check: --dump 'sub/con.rec': names a device")
  else()
    vetro_tool_test(dump_onto_fifo 2 MKFIFO dump.fifo ARGS --preset dvd --dump dump.fifo
      EXPECT "^vetro-check: --dump 'dump.fifo': is not a regular file \\(a device, a FIFO or a socket\\) and is left as it is\n$")
    vetro_tool_test(library_fifo 2 MKFIFO library.fifo ARGS --preset dvd --library library.fifo
      EXPECT "^vetro-check: --library 'library.fifo': is not a regular file, so not a library\n$")
    set_tests_properties(vetro_check_library_fifo PROPERTIES TIMEOUT 30)
  endif()
  vetro_tool_test(help 0 ARGS -h EXPECT "--mux-rate RATE" "Exit status")
  vetro_tool_test(version 0 ARGS --version EXPECT "^vetro-check ${PROJECT_VERSION}\nlibrary: [^\n]+\nlibrary version: ${PROJECT_VERSION}")
  vetro_tool_test(unknown_option 2 ARGS --preset dvd --colour red EXPECT "unknown option '--colour'")
  vetro_tool_test(did_you_mean 2 ARGS --prest=dvd EXPECT "unknown option '--prest'; did you mean --preset\\?")
  vetro_tool_test(bad_number 2 ARGS --pack-size 12x EXPECT "--pack-size: '12x' is not a whole number")
  vetro_tool_test(bad_audio_rate 2 ARGS --audio layer2:100 EXPECT "Layer II has no 100 kbit/s; valid: 32, 48, 56")
  vetro_tool_test(bad_preset 2 ARGS --preset laserdisc EXPECT "unknown preset 'laserdisc'")
  vetro_tool_test(missing_value 2 ARGS --mux-rate EXPECT "--mux-rate needs a value")
  vetro_tool_test(not_finite 2 ARGS --video-rate inf EXPECT "--video-rate: 'inf' is infinite")
  vetro_tool_test(missing_library 2 ARGS --library no-such-dir/vetro.dll EXPECT "cannot load the library")
  vetro_tool_test(empty_library 2 ARGS --library= EXPECT "--library: an empty path")
  vetro_tool_test(directory_library 2 ARGS --library . EXPECT "--library '.': is a directory, not a library")
  vetro_tool_test(not_a_library 2 ARGS --library ../../CTestTestfile.cmake EXPECT "cannot load the library")
  vetro_tool_test(missing_export 2
    ARGS --library $<TARGET_FILE:fixture_full_norvpic>
    EXPECT "has no export vetroSettings \\(ordinal 1\\)")
endif()

