# Bus layouts offered through the VST3 interface: mono and stereo, input and output alike, and nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

lancer_hote(sortie --bus)
foreach(cas
    "mono -> mono: accepte"
    "stereo -> stereo: accepte"
    "mono -> stereo: refuse"
    "stereo -> mono: refuse"
    "aucune -> stereo: refuse"
    "stereo -> aucune: refuse"
    "5.1 -> 5.1: refuse")
  exiger(sortie "bus ${cas}\n")
endforeach()

# The probe leaves the plug-in able to process in stereo.
lancer_hote(apres --bus --rendre apres.wav --duree 0.1)
exiger(apres "niveau sortie: canal 0 crete -12.00 dBFS efficace -15.01 dBFS | canal 1 crete -12.00 dBFS")
