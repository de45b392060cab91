# vetro-check --probe FILE --as FORMAT on the files of cases.md, one test
# per row of its table, against the disc tools' verdicts on the same files.
set(judge_media ${CMAKE_CURRENT_BINARY_DIR}/judge-media)
add_test(NAME vetro_judge_media
         COMMAND ${VETRO_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/file_judge/make_cases.sh ${judge_media})
set_tests_properties(vetro_judge_media PROPERTIES FIXTURES_SETUP vetro_judge_media)

file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/file_judge/cases.md rows REGEX "^\\| [a-z0-9_]+\\.mpg \\|")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/file_judge/cases.md)
foreach(row IN LISTS rows)
  # | file | how | as | tool | verdict | words | findings |
  string(REGEX MATCH "^\\|([^|]*)\\|[^|]*\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|$" _ "${row}")
  string(STRIP "${CMAKE_MATCH_1}" file)
  string(STRIP "${CMAKE_MATCH_2}" as)
  string(STRIP "${CMAKE_MATCH_4}" verdict)
  string(STRIP "${CMAKE_MATCH_5}" words)
  string(STRIP "${CMAKE_MATCH_6}" findings)
  string(REPLACE ".mpg" "" name "${file}")
  if(NOT as STREQUAL "none")
    string(APPEND name "_as_${as}")
  endif()
  add_test(NAME vetro_judge_${name}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DFILE=${judge_media}/${file}
            -DPREFIX=${media_prefix} -DAS=${as} -DVERDICT=${verdict} "-DWORDS=${words}" "-DFINDINGS=${findings}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/file_judge/judge_case.cmake)
  set_property(TEST vetro_judge_${name} APPEND PROPERTY FIXTURES_REQUIRED vetro_judge_media)
  vetro_test_environment(vetro_judge_${name})
endforeach()

# The judge on streams built in memory, and the reader's structure events.
vetro_add_gtest(vetro_file_judge_tests file_judge/file_judge_test.cpp)
target_link_libraries(vetro_file_judge_tests PRIVATE vetro_file_judge vetro_plot)
set_property(TEST vetro_file_judge_tests APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
set_property(TEST vetro_file_judge_tests APPEND PROPERTY ENVIRONMENT "VETRO_PROBE_MEDIA=${media_prefix}${probe_media}")
