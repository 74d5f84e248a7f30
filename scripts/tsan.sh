#!/usr/bin/env bash
# The tests of the code that runs on several threads, built with ThreadSanitizer (build-tsan/), JUCE
# included: the processor, the linear-phase engine, the instance network, the measuring thread and the
# automatic setting. A suite that starts threads or shares state with the audio thread belongs in the
# list below (GoogleTest suite names).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VEXALUNE_JOBS:-$(nproc)}"

suites=(
  # plugin/
  Processeur TraitementBloc TempsReelPhaseLineaire ModePhase LiaisonReseau EtatSauvegarde
  CompresseurDansBloc Parametres Allocation AutoReglageProcesseur
  # dsp/: the linear-phase engine's design thread
  PhaseLineaire
  # reseau/
  Chef ConnexionReseau MembreEssai PairHostile
  # analyse/: the measuring thread, the automatic setting (its analysis is called from several threads)
  FilMesure FilMesureHorloge ReglageAuto AutoReglage
  # editor/: the Auto button while the host prepares the processor on its own thread
  CapaciteCapture
)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXALUNE_SANITISEURS=thread -DVEXALUNE_OUTILS=OFF
export TSAN_OPTIONS=second_deadlock_stack=1
debut=$SECONDS
cmake --build build-tsan -j"${jobs}" --target vexalune_tests
echo "== ThreadSanitizer build: $((SECONDS - debut)) s"
debut=$SECONDS
cd build-tsan
choisis="^($(IFS='|'; echo "${suites[*]}"))\\."
# Half the cores: every test runs several busy threads, and a thread that misses its stop deadline is
# killed by JUCE, which shows up as false races.
ctest -j"$(( (jobs + 1) / 2 ))" -L unitaires -R "$choisis" --output-on-failure --timeout 900
echo "== ThreadSanitizer tests: $((SECONDS - debut)) s"
