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
# on a home directory, and skips the Mono and Gecko installers.
function(vetro_test_environment test)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
      "WINEDEBUG=-all"
      "WINEDLLOVERRIDES=mscoree,mshtml=")
  endif()
endfunction()
