# Rendering through the bundle: fixed blocks, random blocks from 1 sample up, every transport state and
# a mono layout all give the same audio. With "Pan" at L 50 the right channel is lowered by
# 20 log10 (sqrt 2 * sin (pi / 8)) = -5.333 dB and the left one kept: a 1 kHz sine at -12 dBFS peak
# (-15.010 dBFS RMS) comes out at -15.01 and -20.34 dBFS RMS.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

lancer_hote(source --signal sinus:1000:-12 --duree 1 --generer entree.wav)
exiger(source "| 48000 echantillons | 2 canaux | 48000 Hz")

set(communs --signal entree.wav --regler Pan=-50)
lancer_hote(fixe ${communs} --bloc 512 --rendre fixe.wav)
exiger(fixe "fixe.wav | 48000 echantillons | 2 canaux | 48000 Hz | 94 blocs de 384 a 512 | transport lecture")
extraire(fixe "niveau sortie: canal 0 crete [-0-9.]+ dBFS efficace ([-0-9.]+) dBFS" gauche)
extraire(fixe "niveau sortie: [^\n]*canal 1 crete [-0-9.]+ dBFS efficace ([-0-9.]+) dBFS" droite)
dans_intervalle("left RMS" ${gauche} -15.02 -15.00)
dans_intervalle("right RMS" ${droite} -20.35 -20.33)

foreach(cas "alea|--bloc;1:4096;--graine;3" "arret|--bloc;1:700;--transport;arret" "aucun|--bloc;37;--transport;aucun")
  string(FIND "${cas}" "|" barre)
  string(SUBSTRING "${cas}" 0 ${barre} nom)
  math(EXPR barre "${barre} + 1")
  string(SUBSTRING "${cas}" ${barre} -1 options)
  lancer_hote(rendu ${communs} ${options} --rendre ${nom}.wav --comparer fixe.wav ${nom}.wav)
  exiger(rendu "${nom}.wav | 48000 echantillons | 2 canaux | 48000 Hz")
  exiger(rendu "meme forme: oui\n")
  extraire(rendu "ecart max: ([-0-9.inf]+) dBFS" ecart)
  if(NOT ecart STREQUAL "-inf")
    dans_intervalle("${nom}: difference from fixed blocks (dBFS)" ${ecart} -1000 -120)
  endif()
endforeach()

# Random sizes really vary.
lancer_hote(alea --bloc 1:4096 --graine 3 --signal entree.wav --rendre alea2.wav)
extraire(alea "blocs de ([0-9]+) a [0-9]+" plusPetit)
extraire(alea "blocs de [0-9]+ a ([0-9]+)" plusGrand)
if(NOT plusPetit LESS plusGrand)
  message(FATAL_ERROR "block sizes did not vary: ${plusPetit} to ${plusGrand}")
endif()

# Mono to mono: one channel through, untouched by the pan.
lancer_hote(mono --canaux 1 ${communs} --bloc 1:1024 --rendre mono.wav)
exiger(mono "mono.wav | 48000 echantillons | 1 canal | 48000 Hz")
extraire(mono "niveau sortie: canal 0 crete [-0-9.]+ dBFS efficace ([-0-9.]+) dBFS" seul)
dans_intervalle("mono RMS" ${seul} -15.02 -15.00)
extraire(mono "niveau sortie: ([^\n]*)" ligne)
exclure(ligne "canal 1")
