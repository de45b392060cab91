# Makes the Wine prefix that every test program shares, and waits until its
# server has exited, so that the tests started in parallel afterwards find a
# finished prefix instead of racing each other to create it.
#   EMULATOR     what runs Windows programs (wine)
#   WINESERVER   the server of that Wine, for its -w (wait) option
cmake_minimum_required(VERSION 3.25)

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} wineboot --init RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wineboot --init failed (${rc}):\n${out}${err}")
endif()
if(WINESERVER)
  execute_process(COMMAND "${WINESERVER}" -w)
endif()
if(NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
  message(FATAL_ERROR "no Wine prefix at '$ENV{WINEPREFIX}' after wineboot:\n${out}${err}")
endif()
message(STATUS "Wine prefix ready: $ENV{WINEPREFIX}")
