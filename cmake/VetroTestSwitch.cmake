# Decides VETRO_TESTS_ENABLED from VETRO_BUILD_TESTS and whether GoogleTest's
# sources can be had, and says so when the tests are left out.
string(TOUPPER "${VETRO_BUILD_TESTS}" vetro_tests_wanted)
set(vetro_have_googletest FALSE)
if(EXISTS "${VETRO_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
  set(vetro_have_googletest TRUE)
endif()

if(vetro_tests_wanted STREQUAL "AUTO")
  set(VETRO_TESTS_ENABLED ${vetro_have_googletest})
  if(NOT vetro_have_googletest)
    message(STATUS "vetro: the tests are off: no GoogleTest sources in '${VETRO_GOOGLETEST_SOURCE_DIR}' "
                   "(install googletest, or set VETRO_GOOGLETEST_SOURCE_DIR)")
  endif()
elseif(VETRO_BUILD_TESTS)
  if(NOT vetro_have_googletest)
    message(FATAL_ERROR "VETRO_BUILD_TESTS is ON but '${VETRO_GOOGLETEST_SOURCE_DIR}' holds no GoogleTest "
                        "sources (install googletest, or set VETRO_GOOGLETEST_SOURCE_DIR)")
  endif()
  set(VETRO_TESTS_ENABLED TRUE)
else()
  set(VETRO_TESTS_ENABLED FALSE)
  message(STATUS "vetro: the tests are off (VETRO_BUILD_TESTS=${VETRO_BUILD_TESTS})")
endif()
