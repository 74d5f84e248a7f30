# The demo's signal and setting through both bundles, in both EQ modes, with random block sizes (the
# same sequence on both sides): the Windows render is the Linux one within TOLERANCE dBFS, what two
# compilers' maths libraries leave.
include(${CMAKE_CURRENT_LIST_DIR}/windows_commun.cmake)

lancer_hote(source --signal "sinus:110:-18+sinus:2500:-24+bruit:-48" --duree 3 --generer entree.wav)
set(reglages
  --signal entree.wav --bloc 1:4096 --graine 11
  --regler "Low Cut=80" --regler "Bell 1 Freq=110" --regler "Bell 1 Gain=-6" --regler "High Shelf Gain=4"
  --regler "Comp=On" --regler "Threshold=-30" --regler "Ratio=4" --regler "Pan=-40")

foreach(mode zero lineaire)
  if(mode STREQUAL "zero")
    set(phase "Phase=Zero Latency")
  else()
    set(phase "Phase=Linear Phase")
  endif()
  lancer_hote(linux ${reglages} --regler "${phase}" --rendre linux-${mode}.wav)
  lancer_hote_windows(windows ${reglages} --regler "${phase}" --rendre windows-${mode}.wav)
  extraire(linux "rendu: [^\n]*\\| ([0-9]+ blocs de [^\n]*)" rendu)
  exiger(windows "${rendu}\n")

  # The setting does something: the output is not the input.
  lancer_hote(effet --comparer entree.wav linux-${mode}.wav)
  extraire(effet "ecart max: ([-0-9.inf]+) dBFS" effet)
  dans_intervalle("${mode}: change made by the setting (dBFS)" ${effet} -30 0)

  lancer_hote(comparaison --comparer linux-${mode}.wav windows-${mode}.wav)
  exiger(comparaison "meme forme: oui\n")
  extraire(comparaison "ecart max: ([-0-9.inf]+) dBFS" ecart)
  message(STATUS "${mode}: largest Linux/Windows difference ${ecart} dBFS")
  if(NOT ecart STREQUAL "-inf")
    dans_intervalle("${mode}: Linux/Windows difference (dBFS)" ${ecart} -1000 ${TOLERANCE})
  endif()
endforeach()
