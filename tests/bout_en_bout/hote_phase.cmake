# Linear phase automated through the bundle, as a host plays automation (a new value before every block).
# In real time, a 4 kHz tone keeps its level (-15.01 dBFS RMS) within 1 dB in every 10 ms window while a
# bell far below it sweeps +-12 dB three times a second. Offline, two renders of the same automation, with
# random block sizes and a bell flipping between static and dynamic, give the same bits.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

foreach(cas "48000|64" "96000|512")
  string(REPLACE "|" ";" champs "${cas}")
  list(GET champs 0 frequence)
  list(GET champs 1 bloc)
  lancer_hote(sortie --frequence ${frequence} --bloc ${bloc} --signal sinus:4000:-12
              --regler "Phase=Linear Phase" --regler "Bell 1 Freq=150" --regler "Bell 1 Q=2"
              --balayer "Bell 1 Gain=-12:12:3" --fenetres 10:0.5 --jouer 1.5)
  exiger(sortie "balayage: parametre 8 \"Bell 1 Gain\" de \"-12.0\" a \"+12.0\" | 3 Hz\n")
  extraire(sortie "jouer: 1.500 s de signal en ([0-9.]+) s" duree)
  dans_intervalle("run time at ${frequence} Hz (s)" ${duree} 1.49 60)
  extraire(sortie "fenetres sortie: ([0-9]+) de" fenetres)
  dans_intervalle("windows at ${frequence} Hz" ${fenetres} 99 100)
  extraire(sortie "fenetres sortie: [^\n]*canal 0 efficace min (-?[0-9.]+) max" minimum)
  extraire(sortie "fenetres sortie: [^\n]*canal 0 efficace min -?[0-9.]+ max (-?[0-9.]+) dBFS" maximum)
  dans_intervalle("quietest window at ${frequence} Hz / ${bloc} (dBFS)" ${minimum} -16.01 -14.01)
  dans_intervalle("loudest window at ${frequence} Hz / ${bloc} (dBFS)" ${maximum} -16.01 -14.01)
endforeach()

lancer_hote(source --signal sinus:1000:-12+sinus:150:-20 --duree 1 --generer entree.wav)
set(communs --signal entree.wav --bloc 1:700 --graine 4 --regler "Phase=Linear Phase" --regler "Bell 2 Gain=12"
    --regler "Bell 2 Threshold=-60" --balayer "Bell 1 Gain=-12:12:3" --balayer "Bell 2 Dynamic=Off:On:2")
lancer_hote(premier ${communs} --rendre premier.wav)
lancer_hote(second ${communs} --rendre second.wav --comparer premier.wav second.wav)
exiger(second "balayage: parametre 28 \"Bell 2 Dynamic\" de \"Off\" a \"On\" | 2 Hz\n")
exiger(second "meme forme: oui\n")
exiger(second "ecart max: -inf dBFS\n")
