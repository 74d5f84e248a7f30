# What the host tool sees of the bundle's identity: JUCE's description, the factory's own strings and
# class identifiers (whose last eight bytes are the codes Kwum and Dzop), buses, MIDI, tail and latency.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

lancer_hote(sortie --identite)
foreach(attendu
    "nom: Vexalune\n"
    "fabricant: Morvell\n"
    "version: 1.0.0\n"
    "categorie: Fx|EQ\n"
    "sdk: VST 3.8.0\n"
    "usine fabricant: Morvell\n"
    "usine courriel: \n"
    "usine unicode: oui\n"
    "classes: 2\n"
    "entrees: 2\n"
    "sorties: 2\n"
    "bus entree 0: \"Entree\" | Stereo | 2 canaux | actif par defaut\n"
    "bus sortie 0: \"Sortie\" | Stereo | 2 canaux | actif par defaut\n"
    "midi: entree non, sortie non\n"
    "queue: 0 s\n"
    "latence: 0\n")
  exiger(sortie "${attendu}")
endforeach()
exclure(sortie "bus entree 1")
exclure(sortie "bus sortie 1")

foreach(categorie "Audio Module Class" "Component Controller Class")
  extraire(sortie "classe [01]: ${categorie} \\| ([^\n]*)" classe)
  string(REGEX MATCH "[0-9A-F]+$" identifiant "${classe}")
  string(LENGTH "${identifiant}" longueur)
  if(NOT classe MATCHES "^Vexalune \\| Fx\\|EQ \\| Morvell \\| 1\\.0\\.0 \\| VST 3\\.8\\.0 \\| [0-9A-F]+4B77756D447A6F70$"
     OR NOT longueur EQUAL 32)
    message(FATAL_ERROR "${categorie}: ${classe}")
  endif()
endforeach()

extraire(sortie "usine site: ([^\n]+)" site)
if(NOT site MATCHES "^https?://")
  message(FATAL_ERROR "web address: ${site}")
endif()
