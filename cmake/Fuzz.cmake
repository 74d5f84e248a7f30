# The libFuzzer build (fuzz/, scripts/fuzz.sh), in a build folder of its own with clang:
#   -DVEXALUNE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14
# Everything compiled, JUCE's modules included, gets coverage for the fuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; the fuzz executables link libFuzzer's main. Use RelWithDebInfo (no LTO).
option(VEXALUNE_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)

if(VEXALUNE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VEXALUNE_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
