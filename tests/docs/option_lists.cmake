# The options of vetro-check as --help lists them, as the manual page
# describes them and as the tool's guide tables them: one list, three times.
#   TOOL, EMULATOR   the program and what runs it
#   MANUAL           the manual page
#   GUIDE            the tool's guide
cmake_minimum_required(VERSION 3.25)

function(options_in text out)
  string(REGEX MATCHALL "(--?[a-z][a-z0-9-]*)" found "${text}")
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# --help: the option column, lines that start with two spaces and a dash.
execute_process(COMMAND ${EMULATOR} "${TOOL}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--help exited ${rc}")
endif()
string(REPLACE "\r" "" help "${help}")
string(REGEX MATCHALL "\n  -[^\n]*" help_lines "${help}")
set(help_column "")
foreach(line IN LISTS help_lines)
  # The column ends at the first run of two spaces after the options.
  string(REGEX REPLACE "^\n  ([^ ]+( [^ ]+)*)(  +.*)?$" "\\1" column "${line}")
  string(REGEX REPLACE " [A-Z][A-Z]*" "" column "${column}")
  string(APPEND help_column " ${column}")
endforeach()
options_in("${help_column}" from_help)

# The manual page: the line after each .TP, its dashes unescaped.
file(READ "${MANUAL}" manual)
string(REGEX MATCHALL "\\.TP\n[^\n]*" tagged "${manual}")
string(REPLACE "\\-" "-" tagged "${tagged}")
options_in("${tagged}" from_manual)

# The guide: the first cell of each row of its options table.
file(READ "${GUIDE}" guide)
string(REGEX MATCH "\n## Options\n.*" options_section "${guide}")
string(REGEX REPLACE "\n## [^O].*" "" options_section "${options_section}")
string(REGEX MATCHALL "\n\\| `[^|]*" first_cells "${options_section}")
options_in("${first_cells}" from_guide)

set(problems "")
foreach(pair IN ITEMS "help;manual" "help;guide" "manual;guide")
  list(GET pair 0 a)
  list(GET pair 1 b)
  set(only "${from_${a}}")
  list(REMOVE_ITEM only ${from_${b}})
  if(only)
    string(APPEND problems "in ${a} but not in ${b}: ${only}\n")
  endif()
endforeach()
list(LENGTH from_help count)
if(count LESS 10)
  string(APPEND problems "--help lists only ${count} options: ${from_help}\n")
endif()
if(problems)
  message(FATAL_ERROR "the option lists differ:\n${problems}")
endif()
message(STATUS "${count} options, the same in --help, the manual page and the guide")
