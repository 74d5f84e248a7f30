# The state a host saves, round-tripped through the tool: a fresh instance that loads it shows the
# saved values (and the latency that goes with them), and a load replaces values changed since.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

set(reglages
  --regler "Low Cut=200" --regler "Comp=On" --regler "Instrument=Bass" --regler "Phase=Linear Phase"
  --regler "Pan=-30" --regler-norm "Bell 2 Gain=0.25")

# Lines "parametre N | ..." of a listing, in order.
function(liste_parametres variable resultat)
  string(REGEX MATCHALL "parametre [0-9]+ \\|[^\n]*" lignes "${${variable}}")
  set(${resultat} "${lignes}" PARENT_SCOPE)
endfunction()

lancer_hote(avant ${reglages} --sauver etat.bin --parametres)
liste_parametres(avant sauves)
foreach(attendu
    "\"Low Cut\" | \"\" | defaut 0.0000 \"Off\" | courant 0.5716 \"200 Hz\""
    "\"Comp\" | \"\" | defaut 0.0000 \"Off\" | courant 1.0000 \"On\""
    "\"Instrument\" | \"\" | defaut 0.0000 \"Auto\" | courant 0.4167 \"Bass\""
    "\"Phase\" | \"\" | defaut 0.0000 \"Zero Latency\" | courant 1.0000 \"Linear Phase\""
    "\"Pan\" | \"\" | defaut 0.5000 \"C\" | courant 0.3500 \"L 30\""
    "\"Bell 2 Gain\" | \"dB\" | defaut 0.5000 \"0.0\" | courant 0.2500 \"-7.5\"")
  exiger(avant "${attendu}")
endforeach()

lancer_hote(apres --charger etat.bin --parametres --latence)
liste_parametres(apres charges)
if(NOT charges STREQUAL sauves)
  message(FATAL_ERROR "loaded state differs from the saved one:\n${sauves}\n---\n${charges}")
endif()
exiger(apres "\nlatence: 8192\n")

# Values changed before the load go back to what the state holds, defaults included.
lancer_hote(remplace --regler "Low Cut=500" --regler "Volume=-12" --regler "Phase=Zero Latency"
            --charger etat.bin --parametres)
liste_parametres(remplace recharges)
if(NOT recharges STREQUAL sauves)
  message(FATAL_ERROR "load over changed values differs from the saved state:\n${sauves}\n---\n${recharges}")
endif()

# Every parameter changed: a fresh instance that loads the state shows all 34 values again.
# Normalised values from 0.55 to 0.94 turn every switch on and move every choice off its default.
set(tous)
foreach(i RANGE 0 33)
  math(EXPR centiemes "55 + (${i} * 37) % 40")
  list(APPEND tous --regler-norm "${i}=0.${centiemes}")
endforeach()

# The value texts of a listing, in order (the normalised figure snaps to legal values on the way).
function(textes_courants variable resultat)
  string(REGEX MATCHALL "courant [0-9.]+ \"[^\"]*\"" bruts "${${variable}}")
  set(textes)
  foreach(b ${bruts})
    string(REGEX REPLACE "courant [0-9.]+ " "" t "${b}")
    list(APPEND textes "${t}")
  endforeach()
  set(${resultat} "${textes}" PARENT_SCOPE)
endfunction()

lancer_hote(tous_avant ${tous} --sauver tous.bin --parametres)
textes_courants(tous_avant tous_sauves)
lancer_hote(defaut --parametres)
textes_courants(defaut defauts)
set(differents 0)
foreach(i RANGE 0 33)
  list(GET tous_sauves ${i} a)
  list(GET defauts ${i} b)
  if(NOT a STREQUAL b)
    math(EXPR differents "${differents} + 1")
  endif()
endforeach()
if(NOT differents EQUAL 34)
  message(FATAL_ERROR "only ${differents} of 34 parameters moved away from their defaults:\n${tous_sauves}")
endif()
lancer_hote(tous_apres --charger tous.bin --parametres)
textes_courants(tous_apres tous_charges)
if(NOT tous_charges STREQUAL tous_sauves)
  message(FATAL_ERROR "every-parameter state did not come back:\n${tous_sauves}\n---\n${tous_charges}")
endif()

# The plug-in's own bytes, as a host stores them: its first build's state with every parameter moved loads
# every value as this build saved them.
lancer_hote(premiere --charger-composant ${CORPUS}/etat/etat-premiere-version --parametres)
textes_courants(premiere textes_premiere)
if(NOT textes_premiere STREQUAL tous_sauves)
  message(FATAL_ERROR "the first build's state did not load its values:\n${tous_sauves}\n---\n${textes_premiere}")
endif()

# Deeply nested elements from a damaged project are refused and leave the settings as they were, also on a
# 512 KiB stack (where JUCE's recursive reader overflowed on 4000 levels).
set(choisis --regler "Low Cut=200" --regler "Pan=-30")
lancer_hote(reference ${choisis} --parametres)
liste_parametres(reference attendus)
foreach(pile "" 512)
  set(PILE_KIO ${pile})
  foreach(graine imbrication-4000 imbrication-50000)
    lancer_hote(profond ${choisis} --charger-composant ${CORPUS}/etat/${graine} --parametres)
    exiger(profond "etat charge: ")
    liste_parametres(profond lus)
    if(NOT lus STREQUAL attendus)
      message(FATAL_ERROR "${graine} (stack ${pile} KiB) changed the settings:\n${attendus}\n---\n${lus}")
    endif()
  endforeach()
endforeach()
unset(PILE_KIO)
