# Installs the build tree into a fresh prefix, builds the consumer project
# against it through CMAKE_PREFIX_PATH (and, with PKG_CONFIG, a second
# consumer from pkg-config's flags), and runs them. Then makes the CPack
# archive, unpacks it into a folder of its own, checks that it carries the
# project's documents, and (with PKG_CONFIG) builds and runs a consumer from
# the unpacked tree's vetro.pc.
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

string(REPLACE " " ";" emulator "${EMULATOR}")

# Builds consumer.c with pkg-config's flags for the tree at `prefix`.
function(build_with_pkg_config prefix name)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
  run("${PKG_CONFIG}" --cflags --libs vetro)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags} ${HOST_FLAGS}")
  run("${C_COMPILER}" "${SOURCE}/consumer.c" ${flags} "-Wl,-rpath,${prefix}/lib" -o "${WORK}/${name}")
  expect_ok("${WORK}/${name}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

set(configure "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_C_FLAGS=${HOST_FLAGS}")
if(TOOLCHAIN)
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
run(${configure})
run("${CMAKE_COMMAND}" --build "${WORK}/build")

if(TOOLCHAIN)
  file(COPY "${prefix}/bin/vetro.dll" DESTINATION "${WORK}/build")
endif()
expect_ok(${emulator} "${WORK}/build/consumer${SUFFIX}")

if(PKG_CONFIG)
  build_with_pkg_config("${prefix}" pc-consumer)
endif()

# The installed tool, with the library and its modules where they were
# installed: full validation answers out of the box.
function(expect_full_validation tree)
  if(NOT TOOL_NAME)
    return()
  endif()
  run(${emulator} "${tree}/bin/${TOOL_NAME}" --preset dvd --full)
  if(NOT run_output MATCHES "^accepted")
    message(FATAL_ERROR "vetro-check --preset dvd --full from ${tree}: ${run_output}")
  endif()
  message(STATUS "full validation from ${tree}: ${run_output}")
endfunction()
expect_full_validation("${prefix}")

# The archive a user downloads, unpacked where nothing of the build is.
run("${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}/package")
file(GLOB archives "${WORK}/package/vetro-*.tar.gz" "${WORK}/package/vetro-*.zip")
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one archive in ${WORK}/package, found: ${archives}")
endif()
file(MAKE_DIRECTORY "${WORK}/unpacked")
run("${CMAKE_COMMAND}" -E chdir "${WORK}/unpacked" "${CMAKE_COMMAND}" -E tar xf "${archives}")
file(GLOB unpacked "${WORK}/unpacked/vetro-*")
foreach(document IN ITEMS README.md LICENSE CHANGELOG.md docs/vetro-check.md)
  if(NOT EXISTS "${unpacked}/share/doc/vetro/${document}")
    message(FATAL_ERROR "the archive ${archives} has no share/doc/vetro/${document}")
  endif()
endforeach()
string(REPLACE "|" ";" archive_files "${ARCHIVE_FILES}")
foreach(file IN LISTS archive_files)
  if(NOT EXISTS "${unpacked}/${file}")
    message(FATAL_ERROR "the archive ${archives} has no ${file}")
  endif()
endforeach()
if(PKG_CONFIG)
  build_with_pkg_config("${unpacked}" unpacked-consumer)
endif()
expect_full_validation("${unpacked}")
message(STATUS "archive ok: ${archives}")
