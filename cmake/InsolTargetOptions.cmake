# The same warnings and floating-point rules for every target of the project.
#
# -ffp-contract=off: every operation is rounded to double as written (no fused multiply-add).
# Nothing here may relax floating-point semantics: no fast-math, no host-specific tuning.
option(INSOL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(INSOL_FUZZ "Build the fuzz targets for libFuzzer (clang), with the sanitizers" OFF)
option(INSOL_WERROR "Treat compiler warnings as errors" OFF)

function(insol_target_options target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -ffp-contract=off)
  if(INSOL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(INSOL_FUZZ)
    target_compile_options(${target} PRIVATE
      -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all)
  elseif(INSOL_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all)
  endif()
endfunction()
