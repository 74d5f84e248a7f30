#!/usr/bin/env bash
# The tests of the code that runs on several threads, built with ThreadSanitizer (build-tsan/), JUCE
# included: the processor, the instance network and the measuring thread. A suite that starts threads
# or shares state with the audio thread belongs in the list below (GoogleTest suite names).
set -euo pipefail
cd "$(dirname "$0")/.."

suites=(
  # plugin/
  Processeur TraitementBloc TempsReelPhaseLineaire ModePhase LiaisonReseau EtatSauvegarde
  CompresseurDansBloc Parametres Allocation
  # reseau/
  Chef ConnexionReseau MembreEssai PairHostile
  # analyse/
  FilMesure FilMesureHorloge
)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXALUNE_SANITISEURS=thread -DVEXALUNE_OUTILS=OFF
export TSAN_OPTIONS=second_deadlock_stack=1
cmake --build build-tsan -j"$(nproc)" --target vexalune_tests
cd build-tsan
filtre="^($(IFS='|'; echo "${suites[*]}"))\\."
ctest -j"$(nproc)" -L unitaires -R "$filtre" --output-on-failure --timeout 900
