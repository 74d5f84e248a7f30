# Sanitizer builds, each in a build folder of its own (scripts/tests.sh, scripts/tsan.sh):
#   -DVEXALUNE_SANITISEURS=address,undefined   AddressSanitizer + UndefinedBehaviorSanitizer
#   -DVEXALUNE_SANITISEURS=thread              ThreadSanitizer
# and the fuzzing build (scripts/fuzz.sh, clang): -DVEXALUNE_FUZZ=ON adds libFuzzer's coverage to the above.
# Everything compiled is instrumented, JUCE's modules included. Use RelWithDebInfo: no LTO, line numbers.
set(VEXALUNE_SANITISEURS "" CACHE STRING "Sanitizers for every target (empty: none)")

if(VEXALUNE_SANITISEURS)
  set(_options -fsanitize=${VEXALUNE_SANITISEURS} -fno-omit-frame-pointer)
  if(VEXALUNE_SANITISEURS MATCHES "undefined")
    # An undefined-behaviour report stops the test instead of scrolling past.
    list(APPEND _options -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_options})
  add_link_options(-fsanitize=${VEXALUNE_SANITISEURS})
  unset(_options)
endif()

if(VEXALUNE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VEXALUNE_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
