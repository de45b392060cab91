# Strict warnings and exact floating point for the project's own targets.
function(vetro_strict target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    # The rules' double arithmetic must not be fused or reassociated.
    -ffp-contract=off)
endfunction()
