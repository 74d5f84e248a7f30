# Mistakes are reported as failures, never as success: exit code 1 for the command line, 2 for an action.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

foreach(cas
    "1|--bloc;0;--identite"
    "1|--identite;--inconnue"
    "2|--regler;Nope=1"
    "2|--regler;Phase=Lineaire"
    "2|--regler;Comp=Peut-etre"
    "2|--charger;absent.bin"
    "2|--signal;absent.wav;--rendre;x.wav"
    "1|--capture-a;1:x.png;--jouer;1"
    "1|--fenetre;1;--clic-a;1:10"
    "1|--fenetre;1;--taille-a;1:0x600"
    "1|--fenetre;0;--identite"
    "1|--theme;bleu;--fenetre;1"
    "2|--xvfb;--fenetre;0.5;--capture-a;0.2:/proc/x.png")
  string(FIND "${cas}" "|" barre)
  string(SUBSTRING "${cas}" 0 ${barre} attendu)
  math(EXPR barre "${barre} + 1")
  string(SUBSTRING "${cas}" ${barre} -1 options)
  execute_process(COMMAND ${HOTE} ${BUNDLE} --port-reseau libre ${options}
                  WORKING_DIRECTORY "${TRAVAIL}"
                  OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code TIMEOUT 60)
  if(NOT code EQUAL attendu)
    message(FATAL_ERROR "${options}: exit ${code}, expected ${attendu}\n${sortie}\n${erreurs}")
  endif()
  if(NOT erreurs MATCHES "erreur: ")
    message(FATAL_ERROR "${options}: no error message\n${sortie}\n${erreurs}")
  endif()
endforeach()

# A window with no X display to open it on.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${HOTE} ${BUNDLE} --port-reseau libre --fenetre 1
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE erreurs TIMEOUT 60)
if(NOT code EQUAL 2 OR NOT erreurs MATCHES "aucun affichage X")
  message(FATAL_ERROR "a window without a display: exit ${code}, expected 2\n${erreurs}")
endif()

# A folder that holds no plug-in.
execute_process(COMMAND ${HOTE} ${TRAVAIL} --identite RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT code EQUAL 2)
  message(FATAL_ERROR "loading a folder without a plug-in: exit ${code}, expected 2")
endif()
