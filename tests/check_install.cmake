# Installs the build tree into a fresh prefix, builds the consumer project
# against it (and, with PKG_CONFIG, a second consumer from pkg-config's
# flags), and runs them.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_ok)
  run(${ARGN})
  if(NOT run_output MATCHES "consumer: ok")
    message(FATAL_ERROR "unexpected output of ${ARGN}: ${run_output}")
  endif()
  message(STATUS "${run_output}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

set(configure "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build" -DCMAKE_BUILD_TYPE=Release
    "-Dvetro_DIR=${prefix}/lib/cmake/vetro" "-DCMAKE_C_FLAGS=${HOST_FLAGS}")
if(TOOLCHAIN)
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
run(${configure})
run("${CMAKE_COMMAND}" --build "${WORK}/build")

string(REPLACE " " ";" emulator "${EMULATOR}")
if(TOOLCHAIN)
  file(COPY "${prefix}/bin/vetro.dll" DESTINATION "${WORK}/build")
endif()
expect_ok(${emulator} "${WORK}/build/consumer${SUFFIX}")

if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  run("${PKG_CONFIG}" --cflags --libs vetro)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags} ${HOST_FLAGS}")
  run("${C_COMPILER}" "${SOURCE}/consumer.c" ${flags} "-Wl,-rpath,${prefix}/lib" -o "${WORK}/pc-consumer")
  expect_ok("${WORK}/pc-consumer")
endif()
