# vetro-check on odd paths and outputs (tool/odd_paths.cmake makes each
# case). FIFOs, devices, links and names that Windows cannot hold are made
# on POSIX systems only; the quoting of such names is held in both builds
# by vetro_remedy_tests.
# NAME RC EXPECT...: the case NAME, its exit status and output.
function(vetro_odd_path_test name rc)
  cmake_parse_arguments(PARSE_ARGV 2 O "" "REJECT" "EXPECT")
  string(REPLACE ";" "@@" expect "${O_EXPECT}")
  add_test(NAME vetro_odd_path_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DDISCS=${disc_media}
            -DJUDGED=${judge_media} -DCASE=${name} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/odd-paths/${name}
            -DRC=${rc} -DEXPECT=${expect} -DREJECT=${O_REJECT}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tool/odd_paths.cmake)
  set_tests_properties(vetro_odd_path_${name} PROPERTIES TIMEOUT 90
    FIXTURES_REQUIRED "vetro_disc_media;vetro_judge_media")
  vetro_test_environment(vetro_odd_path_${name})
endfunction()

# What stands where a disc's file should be is named, and never opened.
vetro_odd_path_test(cue_folder 2
  EXPECT "^vetro-check: --probe 'folder.cue': the cue sheet names 'sub', which is a folder, not a file \\('sub'\\)\n$")
vetro_odd_path_test(vob_folder 2
  EXPECT "^vetro-check: --probe 'dvd': VTS_01_1.VOB is a folder, not a file: a disc's files are read as files\n$")
# A disc's file outside the disc is read there, and said.
vetro_odd_path_test(cue_outside 0
  EXPECT "warning: disc: the cue sheet names '../../outside.bin', outside its own folder, at '[^']*outside.bin': read there\n"
         "track 3:\naccepted\n")
vetro_odd_path_test(cue_passwd 2
  EXPECT "^vetro-check: --probe 'a/b/vcd.cue': 'a/b/../../etc/passwd' holds no raw 2352-byte CD sectors\n$")
# A warning standard error cannot take ends the run with exit 2, the
# report written; without one, a closed standard error changes nothing.
vetro_odd_path_test(stderr_closed 2 EXPECT "track 3:\naccepted\n$" REJECT "warning")
vetro_odd_path_test(stderr_closed_quiet 0 EXPECT "^accepted\n$")

if(NOT WIN32)
  vetro_odd_path_test(cue_fifo 2
    EXPECT "^vetro-check: --probe 'fifo.cue': the cue sheet names 'x.bin', which is a FIFO, not a file \\('x.bin'\\)\n$")
  vetro_odd_path_test(cue_device 2
    EXPECT "^vetro-check: --probe 'device.cue': the cue sheet names '/dev/null', which is a device, not a file")
  vetro_odd_path_test(vob_fifo 2
    EXPECT "^vetro-check: --probe 'dvd': VTS_01_1.VOB is a FIFO, not a file: a disc's files are read as files\n$")
  vetro_odd_path_test(vob_link_outside 0
    EXPECT "warning: disc: VTS_01_1.VOB lies outside the folder, at '[^']*/elsewhere.vob': read there\n"
           "title 1:\naccepted\n")
  # | ends a name in ffmpeg's concat: a join is refused for it, a file
  # alone is read by its name.
  vetro_odd_path_test(bar_in_path 0
    EXPECT "no command: title 1 of the VIDEO_TS folder a\\|b is joined from files whose path holds \\|, which ffmpeg's concat: protocol reads as the end of a name: "
           "remedy:   ffmpeg -n -i 'file:a\\|b/VIDEO_TS/VTS_01_0.VOB' ")
  # A name that is not UTF-8 is given by its bytes; one with control
  # characters gets no POSIX line, and nothing prints them raw.
  vetro_odd_path_test(not_text_name 1
    EXPECT "\"argv\": null, \"argv_bytes\": ..\"66666d706567\", \"2d6e\", \"2d69\", \"66696c653a6e6f6e757466ff2e766f62\", "
           "\"66696c653a6e6f6e757466ff2d6d656e6465642e766f62\".., \"posix\": null, \"posix_refused\": \"'file:nonutf\\\\u00ff.vob' is not UTF-8 text, which JSON cannot carry: argv_bytes has it\"")
  vetro_odd_path_test(control_name 1
    EXPECT "remedy:   \\(no POSIX line: \"file:cr\\\\u000desc\\\\u001bc.mpg\" cannot be written for a POSIX shell: it holds a control character; the argument vector:\\) ")
endif()
# A terminal on standard input is refused at once.
vetro_odd_path_test(terminal_stdin 0 EXPECT "vetro-check: --probe -: standard input is a terminal, not a stream: pipe one in" "exit 2")
vetro_odd_path_test(terminal_record 0 EXPECT "vetro-check: --record '-': standard input is a terminal" "exit 2")
