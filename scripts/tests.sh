#!/usr/bin/env bash
# Builds everything and runs every check: the sources' format, the build with warnings as errors, the
# whole test suite (the validators on the built bundle included), then the unit tests under
# AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
# Parallel jobs: every core unless VEXALUNE_JOBS says otherwise (a shared machine).
jobs="${VEXALUNE_JOBS:-$(nproc)}"

etape()
{
  local nom="$1" debut=$SECONDS
  shift
  echo "== ${nom}"
  "$@"
  echo "== ${nom}: $((SECONDS - debut)) s"
}

construire()
{
  # VEXALUNE_VALIDATEURS_REQUIS=ON (CI) makes absent validators an error; otherwise their tests are skipped.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVEXALUNE_VALIDATEURS_REQUIS="${VEXALUNE_VALIDATEURS_REQUIS:-OFF}"
  cmake --build build -j"${jobs}"
}

lancer_tests()
{
  (cd build && ctest -j"${jobs}" --output-on-failure --timeout 600)
}

etape "set-up" bash scripts/setup.sh
etape "format" bash scripts/format.sh
etape "build (warnings as errors)" construire
etape "tests and validators" lancer_tests
etape "unit tests under ASan + UBSan" bash scripts/asan.sh
