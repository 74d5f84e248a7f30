# The saved state is one format on both systems: with every parameter moved, the same setting saves the
# same bytes on Linux and Windows, and a state saved on either loads on the other with every value.
include(${CMAKE_CURRENT_LIST_DIR}/windows_commun.cmake)

# Normalised values from 0.55 to 0.94: every switch on, every choice off its default.
set(tous)
foreach(i RANGE 0 33)
  math(EXPR centiemes "55 + (${i} * 37) % 40")
  list(APPEND tous --regler-norm "${i}=0.${centiemes}")
endforeach()

# The lines "parametre N | ..." of a listing.
function(liste_parametres variable resultat)
  string(REGEX MATCHALL "parametre [0-9]+ \\|[^\n]*" lignes "${${variable}}")
  string(REPLACE ";" "\n" lignes "${lignes}")
  set(${resultat} "${lignes}" PARENT_SCOPE)
endfunction()

lancer_hote_windows(windows ${tous} --sauver windows.bin --parametres)
lancer_hote(linux ${tous} --sauver linux.bin --parametres)
liste_parametres(windows sauveWindows)
liste_parametres(linux sauveLinux)
exiger_egal("values set from the same normalised figures" "${sauveLinux}" "${sauveWindows}")
exiger(sauveWindows "\"Pan\" | \"\" | defaut 0.5000 \"C\" | courant 0.7900 \"R 58\"")

file(SHA256 "${TRAVAIL}/windows.bin" empreinteWindows)
file(SHA256 "${TRAVAIL}/linux.bin" empreinteLinux)
if(NOT empreinteWindows STREQUAL empreinteLinux)
  message(FATAL_ERROR "the same setting saved different bytes on Linux and Windows")
endif()

# Each system loads the other's state: both then show the same instance, with every value text saved
# (the normalised figures snap to legal values on the way, as on one system alone).
lancer_hote(linux --charger windows.bin --parametres)
lancer_hote_windows(windows --charger linux.bin --parametres)
liste_parametres(linux chargeLinux)
liste_parametres(windows chargeWindows)
exiger_egal("state of one system loaded on the other" "${chargeLinux}" "${chargeWindows}")

function(textes_courants variable resultat)
  string(REGEX MATCHALL "courant [0-9.]+ \"[^\"]*\"" bruts "${${variable}}")
  string(REGEX REPLACE "courant [0-9.]+ " "" textes "${bruts}")
  set(${resultat} "${textes}" PARENT_SCOPE)
endfunction()
textes_courants(sauveWindows textesSauves)
textes_courants(chargeLinux textesCharges)
exiger_egal("value texts after the round trip" "${textesSauves}" "${textesCharges}")

# The plug-in's own bytes, as a host stores them (copied here: the Windows tool takes paths relative to
# its working folder). The first build's state loads on Windows as on Linux, and deeply nested elements
# from a damaged project leave the Windows instance as it was.
file(COPY ${CORPUS}/etat/etat-premiere-version ${CORPUS}/etat/imbrication-50000 DESTINATION ${TRAVAIL})
lancer_hote(linux --charger-composant etat-premiere-version --parametres)
lancer_hote_windows(windows --charger-composant etat-premiere-version --parametres)
liste_parametres(linux premiereLinux)
liste_parametres(windows premiereWindows)
exiger_egal("the first build's state" "${premiereLinux}" "${premiereWindows}")

lancer_hote_windows(reference --regler "Pan=-30" --parametres)
lancer_hote_windows(profond --regler "Pan=-30" --charger-composant imbrication-50000 --parametres)
liste_parametres(reference attendus)
liste_parametres(profond lus)
exiger(attendus "\"Pan\" | \"\" | defaut 0.5000 \"C\" | courant 0.3500 \"L 30\"")
if(NOT lus STREQUAL attendus)
  message(FATAL_ERROR "a deeply nested state changed the Windows settings:\n${attendus}\n---\n${lus}")
endif()
