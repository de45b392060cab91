# The remedies: the quoting and the plans on streams described in memory,
# and the closed loop on every fault file of the judge's table, whose
# media the judge's tests make.
vetro_add_gtest(vetro_remedy_tests remedy/shell_quote_test.cpp remedy/plan_test.cpp)
target_link_libraries(vetro_remedy_tests PRIVATE vetro_remedy)

# Files no command mends: each clock of a joined file is its own title.
set(remedy_exceptions scr_reset.mpg scr_back.mpg)
find_program(VETRO_DVDAUTHOR dvdauthor)
find_program(VETRO_VCDIMAGER vcdimager)
find_program(VETRO_MPEG2ENC mpeg2enc)
if(NOT VETRO_FFMPEG OR NOT VETRO_DVDAUTHOR OR NOT VETRO_VCDIMAGER OR NOT VETRO_MPEG2ENC)
  message(STATUS "ffmpeg, mjpegtools, dvdauthor or vcdimager not found: the remedies' closed loop is left out")
  return()
endif()
# NAME FILE AS CHECK_AS EXCEPTION FIXTURE
function(vetro_remedy_test name file as check_as exception fixture)
  add_test(NAME vetro_remedy_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DFILE=${file}
            -DPREFIX=${media_prefix} -DAS=${as} -DCHECK_AS=${check_as} -DEXCEPTION=${exception}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/remedy-work/${name}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/remedy/closed_loop.cmake)
  set_property(TEST vetro_remedy_${name} APPEND PROPERTY FIXTURES_REQUIRED ${fixture})
  vetro_test_environment(vetro_remedy_${name})
endfunction()

# D001: plain MPEG muxed at a third of what its streams need, mended at
# the recommended rate.
vetro_remedy_test(dvd_third ${probe_media}/ffmpeg_dvd_third.mpg none none -1 vetro_probe_media)
vetro_remedy_test(vcd_third ${probe_media}/ffmpeg_vcd_third.mpg none none -1 vetro_probe_media)

foreach(row IN LISTS rows)
  # | file | how | as | tool | verdict | words | findings |
  string(REGEX MATCH "^\\|([^|]*)\\|[^|]*\\|([^|]*)\\|[^|]*\\|[^|]*\\|[^|]*\\|([^|]*)\\|$" _ "${row}")
  string(STRIP "${CMAKE_MATCH_1}" file)
  string(STRIP "${CMAKE_MATCH_2}" as)
  string(STRIP "${CMAKE_MATCH_3}" findings)
  if(findings STREQUAL "none")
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
