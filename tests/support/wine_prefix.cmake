# Makes the Wine prefix that every test program shares, and waits until its
# server has exited, so that the tests started in parallel afterwards find a
# finished prefix instead of racing each other to create it. Then starts a
# server that stays up until 30 s after its last client: a server that quits
# 3 s after the last one, as it does by default, can be gone just as the next
# test connects ("recvmsg: Connection reset by peer").
#   EMULATOR     what runs Windows programs (wine)
#   WINESERVER   the server of that Wine, for its -w (wait) option
cmake_minimum_required(VERSION 3.25)

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
# A server left from an earlier run would keep the wait below waiting.
if(WINESERVER)
  execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
endif()
execute_process(COMMAND ${emulator} wineboot --init RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wineboot --init failed (${rc}):\n${out}${err}")
endif()
if(WINESERVER)
  execute_process(COMMAND "${WINESERVER}" -w)
  # It detaches; with no pipe of ours to hold, nothing waits for it. The
  # first program it serves starts Wine's own background processes, which
  # live as long as the server: started here, they hold no test's output.
  execute_process(COMMAND "${WINESERVER}" -p30 INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  execute_process(COMMAND ${emulator} cmd /c exit INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
endif()
if(NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
  message(FATAL_ERROR "no Wine prefix at '$ENV{WINEPREFIX}' after wineboot:\n${out}${err}")
endif()
message(STATUS "Wine prefix ready: $ENV{WINEPREFIX}")
