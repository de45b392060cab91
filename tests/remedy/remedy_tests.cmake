# The remedies: the quoting and the plans on streams described in memory,
# and the closed loop on every fault file of the judge's table, whose
# media the judge's tests make.
vetro_add_gtest(vetro_remedy_tests remedy/shell_quote_test.cpp remedy/plan_test.cpp)
target_link_libraries(vetro_remedy_tests PRIVATE vetro_remedy)

# The line each shell is given: a name with % has none for cmd.exe, whose
# build prints the argument vector and why instead.
if(WIN32)
  set(percent_line "remedy:   \\(no cmd.exe line: 'file:50%.mpg' cannot be written for cmd.exe: it holds %, which cmd.exe expands as a variable even inside quotes; the argument vector:\\) \\[\"ffmpeg\", \"-n\", \"-i\"")
else()
  set(percent_line "remedy:   ffmpeg -n -i file:[^ ]*vob_no_nav.mpg -map 0:i:0x1E0 -map 0:i:0x80 -c:0 copy -c:1 copy -f dvd -muxrate 10080000 -packetsize 2048 'file:50%.mpg'")
endif()
vetro_tool_test(remedy_percent_name 1 ARGS --probe ${media_prefix}${judge_media}/vob_no_nav.mpg --as dvd
  --remedy-output 50%.mpg EXPECT "remedy: the whole file \\(F004\\), in one pass: stream copy" "${percent_line}")
set_property(TEST vetro_check_remedy_percent_name APPEND PROPERTY FIXTURES_REQUIRED vetro_judge_media)
vetro_tool_test(remedy_output_needs_probe 2 ARGS --preset dvd --remedy-output x.mpg
  EXPECT "--remedy-output needs --probe")
vetro_tool_test(remedy_none_for_a_sound_file 0 ARGS --probe ${media_prefix}${judge_media}/pal_dvd.mpg --as dvd
  REJECT "remedy")
set_property(TEST vetro_check_remedy_none_for_a_sound_file APPEND PROPERTY FIXTURES_REQUIRED vetro_judge_media)

# A disc's streams: a title that is whole files of a VIDEO_TS folder is
# read there; one that shares its file, or lies in an image, says what to
# take out first. (300 kB leaves every title too large for it.)
vetro_tool_test(remedy_disc_folder 0 ARGS --probe ${media_prefix}${disc_media}/dvd --as dvd --disc 300k
  EXPECT "title 1 of the VIDEO_TS folder [^ ]*dvd begins or ends inside a file: copy it out as one file first"
         "remedy:   ffmpeg -n -i file:[^ ]*VTS_02_1.VOB -target pal-dvd [^\n]* file:[^ ]*dvd-title-3-mended.mpg")
vetro_tool_test(remedy_disc_image 0 ARGS --probe ${media_prefix}${disc_media}/udf.iso --as dvd --disc 300k
  EXPECT "title 1 of the DVD-Video image \\(UDF\\) [^ ]*udf.iso lies inside the image: take its files out first \\(xorriso -osirrox on -indev [^ ]*udf.iso -extract /VIDEO_TS [^ ]*udf-VIDEO_TS, or isoinfo -x\\)")
# A Video CD's track: vcdxrip takes it out, the remedy reads what it wrote.
vetro_tool_test(remedy_cd_track 0 ARGS --probe ${media_prefix}${disc_media}/svcd.cue --disc 300k --duration 1
  EXPECT "remedy:   vcdxrip -q --cue-file=[^ ]*svcd.cue -t 1 --nofiles -o [^ ]*svcd-track-2-mended.mpg.xml"
         "remedy:   ffmpeg -n -i file:avseq01.mpg -target pal-svcd ")
# Each title of a disc, and each of several inputs, its own output.
vetro_tool_test(remedy_titles_apart 0 ARGS --probe ${media_prefix}${disc_media}/dvd --as dvd --disc 300k
  --remedy-output fixed.mpg EXPECT "file:fixed-title-3.mpg")
set_property(TEST vetro_check_remedy_disc_folder vetro_check_remedy_disc_image vetro_check_remedy_cd_track
  vetro_check_remedy_titles_apart APPEND PROPERTY FIXTURES_REQUIRED vetro_disc_media)
vetro_tool_test(remedy_inputs_apart 1 ARGS ${media_prefix}${judge_media}/vob_no_nav.mpg
  ${media_prefix}${judge_media}/mplex_9.mpg --as dvd --remedy-output fixed.mpg
  EXPECT "file:fixed-vob_no_nav.mpg" "file:fixed-mplex_9.mpg")
# Said before anything is read: no folder to write in, or the input itself.
vetro_tool_test(remedy_output_no_folder 2 ARGS --probe ${media_prefix}${judge_media}/vob_no_nav.mpg
  --remedy-output nowhere/fixed.mpg EXPECT "--remedy-output: no folder 'nowhere' to write")
vetro_tool_test(remedy_output_is_input 2 ARGS --probe ${media_prefix}${judge_media}/vob_no_nav.mpg
  --remedy-output ${media_prefix}${judge_media}/vob_no_nav.mpg EXPECT "is the input: a remedy never writes over")
# A probed file with --disc: the fit answer, by the file's own bytes.
vetro_tool_test(remedy_probe_fits_disc 0 ARGS --probe ${media_prefix}${judge_media}/pal_dvd.mpg --as dvd --disc 2M
  EXPECT "fit: stream for 0:00:02 \\(2 s\\): 364544 bytes \\(0.3 MiB\\), 178 sectors of 2048 bytes, the probed stream's own"
         "fit: fits 2M: 798 sectors left" REJECT "remedy")
set_property(TEST vetro_check_remedy_inputs_apart vetro_check_remedy_output_no_folder vetro_check_remedy_output_is_input
  vetro_check_remedy_probe_fits_disc APPEND PROPERTY FIXTURES_REQUIRED vetro_judge_media)

# Files no command mends: each clock of a joined file is its own title.
set(remedy_exceptions scr_reset.mpg scr_back.mpg)
find_program(VETRO_DVDAUTHOR dvdauthor)
find_program(VETRO_VCDIMAGER vcdimager)
find_program(VETRO_MPEG2ENC mpeg2enc)
if(NOT VETRO_FFMPEG OR NOT VETRO_DVDAUTHOR OR NOT VETRO_VCDIMAGER OR NOT VETRO_MPEG2ENC)
  message(STATUS "ffmpeg, mjpegtools, dvdauthor or vcdimager not found: the remedies' closed loop is left out")
  return()
endif()
# NAME FILE AS CHECK_AS EXCEPTION FIXTURE [TAG TAG] [CLEAN FILE] [EXTRA ARGS...]:
# TAG, a finding the file must have before it is mended; CLEAN, a clean
# output of CHECK_AS to hold the disc tool's warnings to; ARGS, more
# arguments.
function(vetro_remedy_test name file as check_as exception fixture)
  cmake_parse_arguments(PARSE_ARGV 6 R "" "TAG;CLEAN" "EXTRA")
  set(tag "${R_TAG}")
  string(REPLACE ";" "|" extra "${R_EXTRA}")
  add_test(NAME vetro_remedy_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DFILE=${file}
            -DPREFIX=${media_prefix} -DAS=${as} -DCHECK_AS=${check_as} -DEXCEPTION=${exception} -DTAG=${tag}
            -DCLEAN=${R_CLEAN} -DEXTRA=${extra}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/remedy-work/${name}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/remedy/closed_loop.cmake)
  set_property(TEST vetro_remedy_${name} APPEND PROPERTY FIXTURES_REQUIRED ${fixture})
  vetro_test_environment(vetro_remedy_${name})
endfunction()

# D001: plain MPEG muxed at a third of what its streams need, mended at
# the recommended rate.
vetro_remedy_test(dvd_third ${probe_media}/ffmpeg_dvd_third.mpg none none -1 vetro_probe_media)
vetro_remedy_test(vcd_third ${probe_media}/ffmpeg_vcd_third.mpg none none -1 vetro_probe_media)

# The faults the judge's cases leave out.
set(fault_media ${CMAKE_CURRENT_BINARY_DIR}/remedy-media)
add_test(NAME vetro_remedy_media COMMAND ${VETRO_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/remedy/make_faults.sh ${fault_media})
set_tests_properties(vetro_remedy_media PROPERTIES FIXTURES_SETUP vetro_remedy_media)
foreach(fault IN ITEMS mpeg1_dvd:dvd:F010 rate_30:dvd:F012 rate_high:dvd:F017 vbv_large:dvd:F016
                       svcd_film:svcd:F012 lines_480_25:dvd:F012 lines_240_25:dvd:F012 rate_50:dvd:F012
                       audio_3s_late:dvd:F005 ac3_640:dvd:D001 declared_over:dvd:C001
                       lpcm_9m:dvd:C001 lpcm_6ch:dvd:D001)
  string(REPLACE ":" ";" fault "${fault}")
  list(GET fault 0 file)
  list(GET fault 1 as)
  list(GET fault 2 tag)
  vetro_remedy_test(${file} ${fault_media}/${file}.mpg ${as} ${as} -1 vetro_remedy_media TAG ${tag})
endforeach()

# A title larger than the disc asked about: the judge's sound DVD, two
# seconds of 364544 bytes, for 300 kB.
vetro_remedy_test(larger_than_disc ${judge_media}/pal_dvd.mpg dvd dvd -1 vetro_judge_media EXTRA --disc 300k)

foreach(row IN LISTS rows)
  # | file | how | as | tool | verdict | words | findings |
  string(REGEX MATCH "^\\|([^|]*)\\|[^|]*\\|([^|]*)\\|[^|]*\\|[^|]*\\|[^|]*\\|([^|]*)\\|$" _ "${row}")
  string(STRIP "${CMAKE_MATCH_1}" file)
  string(STRIP "${CMAKE_MATCH_2}" as)
  string(STRIP "${CMAKE_MATCH_3}" findings)
  # F027 says how dvdauthor reads a sound file: no remedy to run.
  if(findings STREQUAL "none" OR findings STREQUAL "F027 warning")
    continue()
  endif()
  set(check_as ${as})
  if(findings MATCHES "F040")
    set(check_as dvd)
  elseif(findings MATCHES "F041")
    set(check_as vcd)
  endif()
  list(FIND remedy_exceptions ${file} exception)
  string(REPLACE ".mpg" "_as_${as}" name "${file}")
  vetro_remedy_test(${name} ${judge_media}/${file} ${as} ${check_as} ${exception} vetro_judge_media)
endforeach()

# A sample of scripts/fault-grid.sh's grid, a cell per format and kind of
# remedy: a stream copy, a rewritten flag, one stream encoded anew, all of
# them; the disc tool may warn of the result only as of a clean output.
set(grid_media ${CMAKE_CURRENT_BINARY_DIR}/grid-media)
set(grid_cells dvd:layout svcd:aspect vcd:audio_rate vcd:size+sample_rate)
add_test(NAME vetro_remedy_grid_media
  COMMAND ${VETRO_BASH} ${PROJECT_SOURCE_DIR}/scripts/fault-grid.sh --make ${grid_media} ${grid_cells})
set_tests_properties(vetro_remedy_grid_media PROPERTIES FIXTURES_SETUP vetro_grid_media)
foreach(cell IN LISTS grid_cells)
  string(REGEX MATCH "^[a-z]+" as "${cell}")
  string(REGEX REPLACE "[:+]" "_" name "${cell}")
  vetro_remedy_test(grid_${name} ${grid_media}/${name}.mpg ${as} ${as} -1 vetro_grid_media
                    CLEAN ${grid_media}/clean_${as}.mpg)
endforeach()
