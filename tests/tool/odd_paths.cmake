# vetro-check on what people's systems hold besides plain files: a FIFO,
# a device or a folder where a disc's file should be, a link or a cue
# sheet that leads out of the disc, a path with |, names that are not text
# or hold control characters, a closed standard error, a terminal on
# standard input. The case makes what it needs in WORK, runs the tool once
# there and holds its exit status and output (both streams) to the test's.
#   TOOL, EMULATOR   the program and what runs it
#   DISCS, JUDGED    the disc media and the file judge's media
#   CASE, WORK       which case, and its own folder, emptied first
#   RC               the exit status expected
#   EXPECT           regular expressions the output must match, separated by @@
#   REJECT           a regular expression the output must not match
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/emulated_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/match_output.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(ASCII 13 cr)
string(ASCII 27 esc)
string(ASCII 255 not_text)

# The VCD's cue sheet, written at SHEET, naming NAME for its image.
function(sheet_naming sheet name)
  file(READ "${DISCS}/vcd.cue" text)
  string(REPLACE "\"vcd.bin\"" "\"${name}\"" text "${text}")
  file(WRITE "${WORK}/${sheet}" "${text}")
endfunction()

# The DVD of one title in two cells, as the folder FOLDER.
function(dvd_folder folder)
  file(COPY "${DISCS}/two_files/VIDEO_TS" DESTINATION "${WORK}/${folder}")
endfunction()

set(close_stderr OFF)
if(CASE STREQUAL "cue_fifo")
  sheet_naming(fifo.cue x.bin)
  execute_process(COMMAND mkfifo "${WORK}/x.bin" COMMAND_ERROR_IS_FATAL ANY)
  set(args --probe fifo.cue)
elseif(CASE STREQUAL "cue_folder")
  sheet_naming(folder.cue sub)
  file(MAKE_DIRECTORY "${WORK}/sub")
  set(args --probe folder.cue)
elseif(CASE STREQUAL "cue_device")
  sheet_naming(device.cue /dev/null)
  set(args --probe device.cue)
elseif(CASE MATCHES "^(cue_outside|stderr_closed)$")
  sheet_naming(sheets/deep/vcd.cue ../../outside.bin)
  file(COPY_FILE "${DISCS}/vcd.bin" "${WORK}/outside.bin")
  set(args --probe sheets/deep/vcd.cue)
  if(CASE STREQUAL "stderr_closed")
    set(close_stderr ON)
  endif()
elseif(CASE STREQUAL "cue_passwd")
  sheet_naming(a/b/vcd.cue ../../etc/passwd)
  file(WRITE "${WORK}/etc/passwd" "root:x:0:0:root:/root:/bin/sh\n")
  set(args --probe a/b/vcd.cue)
elseif(CASE MATCHES "^vob_(fifo|folder|link_outside)$")
  dvd_folder(dvd)
  set(vob "${WORK}/dvd/VIDEO_TS/VTS_01_1.VOB")
  file(RENAME "${vob}" "${WORK}/elsewhere.vob")
  if(CASE STREQUAL "vob_fifo")
    execute_process(COMMAND mkfifo "${vob}" COMMAND_ERROR_IS_FATAL ANY)
  elseif(CASE STREQUAL "vob_folder")
    file(MAKE_DIRECTORY "${vob}")
  else()
    file(CREATE_LINK ../../elsewhere.vob "${vob}" SYMBOLIC)
  endif()
  set(args --probe dvd)
elseif(CASE STREQUAL "bar_in_path")
  # The title's VOB split at a sector boundary, as a VOB may be, so that
  # ffmpeg would have to join the two; its menu's VOB stays one file.
  dvd_folder("a|b")
  set(vob "${WORK}/a|b/VIDEO_TS/VTS_01_1.VOB")
  execute_process(COMMAND dd "if=${vob}" "of=${WORK}/a|b/VIDEO_TS/VTS_01_2.VOB" bs=2048 skip=100 status=none
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND truncate -s 204800 "${vob}" COMMAND_ERROR_IS_FATAL ANY)
  # 300 kB for a second of the job's rates leaves both streams too large
  # for the disc, so each has a remedy.
  set(args --probe "a|b" --disc 300k --duration 1)
elseif(CASE STREQUAL "not_text_name")
  file(COPY_FILE "${JUDGED}/vob_no_nav.mpg" "${WORK}/nonutf${not_text}.vob")
  set(args --json --probe "nonutf${not_text}.vob" --as dvd)
elseif(CASE STREQUAL "control_name")
  # A carriage return, and the escape that resets a terminal.
  file(COPY_FILE "${JUDGED}/vob_no_nav.mpg" "${WORK}/cr${cr}esc${esc}c.mpg")
  set(args --probe "cr${cr}esc${esc}c.mpg" --as dvd)
  set(REJECT "[${cr}${esc}]")
elseif(CASE STREQUAL "stderr_closed_quiet")
  set(args --preset dvd)
  set(close_stderr ON)
elseif(NOT CASE MATCHES "^terminal_")
  message(FATAL_ERROR "no case '${CASE}'")
endif()

set(command ${EMULATOR} "${TOOL}" ${args})
if(close_stderr)
  set(command sh -c "exec \"$@\" 2>&-" sh ${command})
elseif(CASE MATCHES "^terminal_")
  # A terminal of its own on standard input alone; the tool's exit status is said
  # after it, since script's own is not the tool's (a newline, not a
  # semicolon, which would split the list).
  set(reads --probe)
  if(CASE STREQUAL "terminal_record")
    set(reads --record)
  endif()
  set(command timeout 20 script -qec "${EMULATOR} '${TOOL}' ${reads} - >/dev/null\necho exit $?" /dev/null)
endif()
emulated_run(COMMAND ${command} OPTIONS WORKING_DIRECTORY "${WORK}" TIMEOUT 60 OUT out ERR err RC rc)
if(CASE MATCHES "^terminal_")
  # Wine draws its console's text with cursor moves, a space as "erase,
  # one right": the text as it reads.
  string(REPLACE "${esc}[K${esc}[1C" " " out "${out}")
  string(REGEX REPLACE "${esc}\\[[?0-9;]*[A-Za-z]" "" out "${out}")
endif()
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}")
endif()
vetro_match_output("${out}${err}" "${EXPECT}" "${REJECT}")
