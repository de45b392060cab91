# Builds msvc_consumer.c as a host built with Microsoft's toolchain would be:
# clang in MSVC mode, lld-link, vetro.lib and a kernel32 import library made
# from a .def by the same tool, no C runtime. Runs it beside vetro.dll.
#   CLANG, LLD_LINK, DLLTOOL, EMULATOR   the tools
#   INCLUDE_DIR, IMPORT_LIBRARY, DLL     the header's folder, vetro.lib, vetro.dll
#   WORK                                 a folder of its own
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
run("${CLANG}" --target=x86_64-pc-windows-msvc -ffreestanding -std=c11 -Wall -Wextra -Wpedantic -Werror -O2
    "-I${INCLUDE_DIR}" -c "${here}/msvc_consumer.c" -o msvc_consumer.obj)
run("${DLLTOOL}" -m i386:x86-64 -D KERNEL32.dll -d "${here}/kernel32.def" -l kernel32.lib)
run("${LLD_LINK}" -nologo -entry:start -subsystem:console -nodefaultlib -out:msvc_consumer.exe
    msvc_consumer.obj "${IMPORT_LIBRARY}" kernel32.lib)
file(COPY "${DLL}" DESTINATION "${WORK}")

string(REPLACE " " ";" emulator "${EMULATOR}")
run(${emulator} msvc_consumer.exe)
if(NOT run_output MATCHES "^by name: 0x0\nby ordinal: 0x8001B C001:Video \\(8000000\\) and audio \\(448000\\) [^\n]+\\(8598800\\)\n$")
  message(FATAL_ERROR "unexpected output of msvc_consumer.exe:\n${run_output}")
endif()
message(STATUS "${run_output}")
