# vetro_match_output(TEXT EXPECT REJECT): TEXT must match every regular
# expression of EXPECT (separated by @@) and must not match REJECT.
function(vetro_match_output text expect reject)
  string(REPLACE "@@" ";" patterns "${expect}")
  foreach(pattern IN LISTS patterns)
    if(NOT "${text}" MATCHES "${pattern}")
      message(FATAL_ERROR "output does not match '${pattern}'")
    endif()
  endforeach()
  if(reject AND "${text}" MATCHES "${reject}")
    message(FATAL_ERROR "output matches '${reject}'")
  endif()
endfunction()
