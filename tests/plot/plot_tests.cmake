# The plot library: its buckets, units and writers; its numbers against
# ffprobe's reading of the probe tests' streams.
vetro_add_gtest(vetro_plot_tests plot/plot_test.cpp plot/plot_numbers_test.cpp)
target_include_directories(vetro_plot_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/probe)
target_link_libraries(vetro_plot_tests PRIVATE vetro_plot)
set_property(TEST vetro_plot_tests APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
set_property(TEST vetro_plot_tests APPEND PROPERTY ENVIRONMENT "VETRO_PROBE_MEDIA=${media_prefix}${probe_media}")

# The files as a person sees them, from the tool: F003 and F013 on an
# ffmpeg SVCD, D001 on a DVD muxed at a third of its need.
find_program(VETRO_XMLLINT xmllint REQUIRED)
find_program(VETRO_RSVG rsvg-convert REQUIRED)
find_program(VETRO_CHROMIUM chromium)
if(NOT VETRO_CHROMIUM)
  set(VETRO_CHROMIUM "")
endif()
function(vetro_plot_files_test name file as rc tags)
  add_test(NAME vetro_plot_files_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DMEDIA=${probe_media}
            -DNAME=${file} -DAS=${as} -DRC=${rc} -DTAGS=${tags} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/plot-work/${name}
            -DXMLLINT=${VETRO_XMLLINT} -DRSVG=${VETRO_RSVG} -DCHROMIUM=${VETRO_CHROMIUM}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/plot/plot_files.cmake)
  set_property(TEST vetro_plot_files_${name} APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
  vetro_test_environment(vetro_plot_files_${name})
endfunction()
vetro_plot_files_test(svcd ffmpeg_svcd.mpg svcd 1 "F003|F013")
vetro_plot_files_test(dvd_third ffmpeg_dvd_third.mpg dvd 1 "D001")
add_test(NAME vetro_plot_names
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DMEDIA=${probe_media}
          "-DNAMES=ffmpeg_svcd.mpg|mplex_4.mpg" -DWORK=${CMAKE_CURRENT_BINARY_DIR}/plot-work/names
          -P ${CMAKE_CURRENT_SOURCE_DIR}/plot/plot_names.cmake)
set_property(TEST vetro_plot_names APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
vetro_test_environment(vetro_plot_names)

# What --plot and --csv take: a probe, a name that says SVG or HTML, a
# file; never standard output, never what is not a regular file.
vetro_tool_test(plot_needs_probe 2 ARGS --preset dvd --plot a.svg EXPECT "--plot needs --probe")
vetro_tool_test(csv_needs_probe 2 ARGS --preset dvd --csv a.csv EXPECT "--csv needs --probe")
vetro_probe_tool_test(plot_extension 2 ARGS --probe ${m}/ffmpeg_svcd.mpg --plot a.png
  EXPECT "--plot 'a.png': the name ends in .svg \\(a picture\\) or .html \\(a page\\)")
vetro_probe_tool_test(plot_standard_output 2 ARGS --probe ${m}/ffmpeg_svcd.mpg --csv -
  EXPECT "--csv: standard output holds the report; name a file")
if(WIN32)
  vetro_probe_tool_test(plot_onto_device_name 2 ARGS --probe ${m}/ffmpeg_svcd.mpg --plot NUL.svg
    EXPECT "--plot 'NUL.svg': names a device on this system, not a file")
else()
  vetro_probe_tool_test(plot_onto_fifo 2 ARGS --probe ${m}/ffmpeg_svcd.mpg --plot fifo.svg MKFIFO fifo.svg
    EXPECT "--plot 'fifo.svg': is not a regular file")
endif()
