# emulated_run(COMMAND cmd... [OPTIONS opt...] [OUT var] ERR var RC var)
# runs cmd (which names the emulator itself when there is one) with the
# further options of execute_process, and puts its standard output (unless
# the options send it elsewhere), standard error and exit status into the
# variables. Every exit of vetro-check but 0 says why, on one stream or the
# other, and Wine under WINEDEBUG=-all now and then fails to start a program
# without a word: under an emulator, an exit other than 0 with nothing
# printed is run again, twice at most, and the log says so. That holds for
# an exit the test expects too (a refusal always prints its verdict), and a
# program that really says nothing says nothing again.
function(emulated_run)
  cmake_parse_arguments(PARSE_ARGV 0 R "" "OUT;ERR;RC" "COMMAND;OPTIONS")
  set(capture "")
  if(R_OUT)
    set(capture OUTPUT_VARIABLE out)
  endif()
  set(reruns 0)
  while(TRUE)
    set(out "")
    execute_process(COMMAND ${R_COMMAND} ${R_OPTIONS} ${capture} ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT EMULATOR OR rc STREQUAL "0" OR NOT "${out}${err}" STREQUAL ""
       OR reruns EQUAL 2)
      break()
    endif()
    math(EXPR reruns "${reruns} + 1")
    message(STATUS "exit ${rc} with nothing printed: running it again")
  endwhile()
  if(R_OUT)
    set(${R_OUT} "${out}" PARENT_SCOPE)
  endif()
  set(${R_ERR} "${err}" PARENT_SCOPE)
  set(${R_RC} "${rc}" PARENT_SCOPE)
endfunction()
