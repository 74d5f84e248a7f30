#!/usr/bin/env bash
# One fuzz target, built with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (build-fuzz/, JUCE included), then run on its seed corpus for SECONDES (600 by default).
#   bash scripts/fuzz.sh CIBLE [SECONDES]     CIBLE: json
# New inputs that reach new code go to build-fuzz/corpus/CIBLE (the seeds in fuzz/corpus/CIBLE are only
# read); an input that breaks an invariant or trips a sanitizer is saved in build-fuzz/trouvailles/CIBLE
# and ends the run with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
cible="${1:?usage: scripts/fuzz.sh CIBLE [SECONDES]}"
secondes="${2:-600}"
jobs="${VEXALUNE_JOBS:-$(nproc)}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVEXALUNE_FUZZ=ON -DVEXALUNE_SANITISEURS=address,undefined -DVEXALUNE_WERROR=OFF \
  -DVEXALUNE_TESTS=OFF -DVEXALUNE_OUTILS=OFF -DVEXALUNE_WINDOWS=OFF
cmake --build build-fuzz -j"${jobs}" --target "vexalune_fuzz_${cible}"
mkdir -p "build-fuzz/corpus/${cible}" "build-fuzz/trouvailles/${cible}"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"build-fuzz/fuzz/vexalune_fuzz_${cible}" -max_total_time="${secondes}" -print_final_stats=1 \
  -artifact_prefix="build-fuzz/trouvailles/${cible}/" "build-fuzz/corpus/${cible}" "fuzz/corpus/${cible}"
