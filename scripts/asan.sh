#!/usr/bin/env bash
# The unit tests built with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/), JUCE included.
# Any report fails the test that made it: undefined behaviour halts, leaks count.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VEXALUNE_JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXALUNE_SANITISEURS=address,undefined -DVEXALUNE_OUTILS=OFF
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
debut=$SECONDS
cmake --build build-asan -j"${jobs}" --target vexalune_tests
echo "== ASan + UBSan build: $((SECONDS - debut)) s"
debut=$SECONDS
cd build-asan
ctest -j"${jobs}" -L unitaires --output-on-failure --timeout 900
echo "== ASan + UBSan tests: $((SECONDS - debut)) s"
