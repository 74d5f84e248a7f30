#!/usr/bin/env bash
# Builds one fuzz target with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (build-fuzz/, JUCE included) and runs it on its corpus for a while:
#   bash scripts/fuzz.sh CIBLE [SECONDES] [options of libFuzzer...]
# CIBLE is a folder of fuzz/corpus/ (etat, json); SECONDES 600 unless given. The seeds of fuzz/corpus/CIBLE
# are read, never written: what the run adds goes to build-fuzz/corpus/CIBLE, kept from run to run, and an
# input that breaks an invariant or trips a sanitizer to build-fuzz/trouvailles/CIBLE/, ending the run
# with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
cible="${1:?usage: scripts/fuzz.sh CIBLE [SECONDES] [options of libFuzzer...]}"
secondes="${2:-600}"
shift $(( $# < 2 ? $# : 2 ))
jobs="${VEXALUNE_JOBS:-$(nproc)}"
if [ ! -d "fuzz/corpus/${cible}" ]; then
  echo "no corpus for ${cible}: fuzz/corpus/ holds $(ls fuzz/corpus | tr '\n' ' ')" >&2
  exit 1
fi

# Warnings are the main build's business; clang's differ from g++'s.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVEXALUNE_FUZZ=ON -DVEXALUNE_SANITISEURS=address,undefined -DVEXALUNE_WERROR=OFF \
  -DVEXALUNE_TESTS=OFF -DVEXALUNE_OUTILS=OFF -DVEXALUNE_WINDOWS=OFF
cmake --build build-fuzz -j"${jobs}" --target "vexalune_fuzz_${cible}"

mkdir -p "build-fuzz/corpus/${cible}" "build-fuzz/trouvailles/${cible}"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# An input that takes over 10 s counts as a hang. Inputs grow to 64 KB: a saved state is about 2 KB, a
# frame rarely more.
exec "build-fuzz/fuzz/vexalune_fuzz_${cible}" -max_total_time="${secondes}" -timeout=10 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="build-fuzz/trouvailles/${cible}/" "$@" \
  "build-fuzz/corpus/${cible}" "fuzz/corpus/${cible}"
