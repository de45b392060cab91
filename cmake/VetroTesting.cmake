# Test programs: one GoogleTest executable per area, run by CTest directly
# (natively) or through the cross-compiling emulator (Wine).
function(vetro_add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vetro_test_support GTest::gtest_main GTest::gmock)
  vetro_strict(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  vetro_test_environment(${name})
endfunction()

# Wine gets a prefix of its own under the build tree, so runs do not depend
# on a home directory, and skips the Mono and Gecko installers. The prefix is
# made once, by the setup test below, before any test that runs under Wine.
function(vetro_test_environment test)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
      "WINEDEBUG=-all"
      "WINEDLLOVERRIDES=mscoree,mshtml=")
    if(NOT test STREQUAL "vetro_wine_prefix")
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED vetro_wine_prefix)
    endif()
  endif()
endfunction()

function(vetro_add_wine_prefix_setup)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  find_program(VETRO_WINESERVER wineserver)
  string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME vetro_wine_prefix
    COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${emulator}" "-DWINESERVER=${VETRO_WINESERVER}"
            -P ${PROJECT_SOURCE_DIR}/tests/support/wine_prefix.cmake)
  set_tests_properties(vetro_wine_prefix PROPERTIES FIXTURES_SETUP vetro_wine_prefix)
  vetro_test_environment(vetro_wine_prefix)
endfunction()
